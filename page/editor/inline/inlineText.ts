// Small text tests the block views use to choose a look.

export function isImageOnly(content: string): boolean {
  const t = content.trim();
  if (t === '') return false;
  return /^!\[[^\]]*\]\([^)]+\)$/.test(t) || /^<img\s[^>]*>$/i.test(t);
}

export function isFootnoteDef(text: string): boolean {
  return /^\s*\[\^[^\]\s]+\]:\s/.test(text);
}

export function isDefDesc(text: string): boolean {
  return /^\s*:\s+\S/.test(text);
}

export function stripDefMarker(text: string): string {
  return text.replace(/^\s*:\s*/, '');
}
