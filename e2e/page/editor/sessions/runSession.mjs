// Runs one generated session in an engine (real Chromium or the real window)
// and checks every step: the screen against a fresh render of the store, what
// a typed or deleted selection leaves, the written markdown read back, and at
// the end undo to the start and redo to the end. A failure carries the steps
// taken so far as one case of the typing table.

const REPLACING = new Set(['Backspace', 'Delete', 'Control+KeyX']);
const PLAIN = /^[A-Za-z0-9 ]+$/;
// Typed text that must show where it was typed: letters, digits, spaces and punctuation that is no markup.
const SHOWN_AS_TYPED = /^[A-Za-z0-9 ',.?，。、]+$/;

const graphemes = new Intl.Segmenter('en', { granularity: 'grapheme' });
const words = new Intl.Segmenter('en', { granularity: 'word' });

// Where the characters as seen begin and end in a text: every grapheme cluster boundary.
function boundaries(text) {
  return [...[...graphemes.segment(text)].map((s) => s.index), text.length];
}

// The shown characters a key takes from a collapsed caret at `at`: one character as
// seen, or for a word delete the white space and then one word (a run of punctuation
// or an emoji counts as one); an image goes alone, never in a word.
function removedBy(press, text, at) {
  const forward = press.endsWith('Delete');
  if (forward ? at >= text.length : at <= 0) return null;
  if (!press.startsWith('Control+')) {
    const b = boundaries(text);
    return forward ? [at, b.find((x) => x > at)] : [b.findLast((x) => x < at), at];
  }
  const segs = [...words.segment(text)].filter((s) => (forward ? s.index + s.segment.length > at : s.index < at));
  if (!forward) segs.reverse();
  let edge = at;
  for (const s of segs) {
    edge = forward ? s.index + s.segment.length : s.index;
    if (!/^\s+$/.test(s.segment)) break;
  }
  let [from, to] = forward ? [at, edge] : [edge, at];
  const inside = text.slice(from, to);
  if (inside.includes('\uFFFC') && inside !== '\uFFFC') {
    if (forward) to = at + Math.max(1, inside.indexOf('\uFFFC'));
    else from += inside.lastIndexOf('\uFFFC') + 1;
  }
  return [from, to];
}

/** The step with its numbers fitted to what is on screen now. */
function resolve(step, snap) {
  const rows = snap.texts.length;
  const at = ([r, c], fallbackRow) => {
    const row = r === 'same' ? fallbackRow : r % rows;
    return [row, c % (snap.texts[row].length + 1)];
  };
  // A place beside hidden markup of the row, where there is any.
  const edge = ([r, c]) => {
    const row = r % rows;
    const edges = snap.edges[row];
    return edges.length ? [row, edges[c % edges.length]] : at([r, c]);
  };
  // A place beside a character of more than one unit, where the row has any.
  if (step.wide) {
    const [r, c] = step.click;
    const row = r % rows;
    const text = snap.texts[row];
    const b = boundaries(text);
    const places = b.filter((x, i) => (i > 0 && x - b[i - 1] > 1) || (i + 1 < b.length && b[i + 1] - x > 1));
    return { click: places.length ? [row, places[c % places.length]] : at([r, c]) };
  }
  if (step.edge) {
    if (step.click) return { click: edge(step.click) };
    if (step.dblclick) return { dblclick: edge(step.dblclick) };
    const from = edge(step.drag[0]);
    return { drag: [from, at([from[0], step.drag[1][1]])] };
  }
  if (step.click) return { click: at(step.click) };
  if (step.dblclick) return { dblclick: at(step.dblclick) };
  if (step.drag) {
    const from = at(step.drag[0]);
    const to = step.drag[1] === 'same' ? at([0, step.drag[0][1] * 7 + 3], from[0]) : at(step.drag[1]);
    return { drag: [from, to] };
  }
  if (step.copyTo) return { copyTo: at(step.copyTo) };
  if (step.menu) {
    const [kind, r, type] = step.menu;
    const row = r % rows;
    // A table's grip menu has no "Turn into"; its + menu still has.
    return { menu: [snap.types[row] === 'table' ? 'add' : kind, row, type] };
  }
  return step;
}

// What a step over a selection in one row must leave in that row: [visible text, typed].
function expectedReplace(step, before) {
  const sel = before.selection;
  // A table's row shows no one text; its cells are checked against a fresh render only.
  // Beside a selection drawn across rows, the key goes to that one.
  if (!sel || sel.start === sel.end || before.types[sel.row] === 'table' || before.across) return null;
  let typed;
  if (step.type !== undefined && !step.home && PLAIN.test(step.type)) typed = step.type;
  else if (step.press && REPLACING.has(step.press)) typed = '';
  else return null;
  const text = before.texts[sel.row];
  // A block holding only images takes no typing, nor a deletion by keys: it shows its image again.
  if (/^[\uFFFC\s]*$/.test(text)) return null;
  return { row: sel.row, text: text.slice(0, sel.start) + typed + text.slice(sel.end), caret: sel.start + typed.length, typed };
}

function checkReplace(want, before, after) {
  // A block shown rendered before the edit shows its source afterwards; compare what it renders to.
  const shown = before.raw[want.row] ? after.texts[want.row] : after.rendered[want.row];
  if (shown !== want.text) return `the row shows ${JSON.stringify(shown)}, expected ${JSON.stringify(want.text)} (the selection replaced)`;
  const caret = after.selection;
  if (!caret || caret.row !== want.row || caret.start !== caret.end) return `the caret is not in row ${want.row} after the edit: ${JSON.stringify(caret)}`;
  if (before.raw[want.row] && caret.start !== want.caret) return `the caret is at ${caret.start}, expected ${want.caret}`;
  // On a face rendered before, the source may hold a closing marker inside the typed text: its shown text must not.
  const [text, at] = before.raw[want.row] ? [after.texts[want.row], caret.start] : [after.rendered[want.row], after.caretShown];
  if (want.typed && !text.slice(0, at).endsWith(want.typed)) {
    return `the caret is not right after the typed ${JSON.stringify(want.typed)}: ${JSON.stringify(text)} at ${at}`;
  }
  return null;
}

// Plain text typed at a collapsed caret shows inserted there: on a rendered face
// (its first key only, see typedParts) among the shown characters, on the source
// face among the source's.
function checkTypedAt(step, before, after) {
  const sel = before.selection;
  // Beside a selection drawn across rows the engine may keep a caret; the key goes to the selection.
  if (step.type === undefined || step.home || !SHOWN_AS_TYPED.test(step.type) || !sel || sel.start !== sel.end || before.across) return null;
  const row = sel.row;
  if (!FACE_TYPES.has(before.types[row]) || after.types.length !== before.types.length || after.types[row] !== before.types[row]) return null;
  const [text, shown] = before.raw[row] ? [before.texts[row], after.texts[row]] : [before.rendered[row], after.rendered[row]];
  // A block holding only images takes no typing.
  if ((!before.raw[row] && before.texts[row] !== text) || /^[\uFFFC\s]*$/.test(text)) return null;
  // A caret read inside a character as seen (a click between a letter and its mark) types beside the character.
  const b = boundaries(text);
  const places = b.includes(sel.start) ? [sel.start] : [b.findLast((x) => x < sel.start), b.find((x) => x > sel.start)];
  const wants = places.map((at) => text.slice(0, at) + step.type + text.slice(at));
  const want = wants[0];
  return wants.includes(shown) ? null : `typing ${JSON.stringify(step.type)} at ${sel.start} of ${JSON.stringify(text)} shows ${JSON.stringify(shown)}, expected ${JSON.stringify(want)}`;
}

/**
 * A typed step on a rendered face, or over a selection across rows, as its
 * first key and the rest: the first key's edit shows the block's source, whose
 * markers the rest are typed among.
 */
function typedParts(step, before) {
  const row = before.selection?.row;
  if (step.type === undefined || step.home) return [step];
  if (!before.across && (row === undefined || before.raw[row])) return [step];
  const [first] = graphemes.segment(step.type);
  if (!first || first.segment.length === step.type.length) return [step];
  return [{ type: first.segment }, { type: step.type.slice(first.segment.length) }];
}

const FORMATTING = new Set(['Control+KeyB', 'Control+KeyI']);
const FACE_TYPES = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'ul', 'ol', 'todo', 'quote', 'callout']);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Bold and italic change how text looks, never what it says nor where it links.
function checkFormatting(step, before, after) {
  if (!step.press || !FORMATTING.has(step.press)) return null;
  if (!same(after.rendered, before.rendered)) return `${step.press} changed the shown text ${JSON.stringify(before.rendered)} to ${JSON.stringify(after.rendered)}`;
  if (!same(after.addresses, before.addresses)) return `${step.press} changed the links and images ${JSON.stringify(before.addresses)} to ${JSON.stringify(after.addresses)}`;
  return null;
}

// A collapsed Backspace or Delete on a rendered face takes one character as seen
// (an image only through its question, so it may stay), never a marker; with Ctrl,
// one word as seen. On the source face a word delete takes a word of what the source shows.
const DELETES = new Set(['Backspace', 'Delete', 'Control+Backspace', 'Control+Delete']);
function checkCollapsedDelete(step, before, after) {
  const sel = before.selection;
  if (!step.press || !DELETES.has(step.press) || !sel || sel.start !== sel.end || before.across) return null;
  const row = sel.row;
  const word = step.press.startsWith('Control+');
  const raw = before.raw[row];
  if ((raw && !word) || !FACE_TYPES.has(before.types[row]) || after.types.length !== before.types.length) return null;
  const text = raw ? before.rendered[row] : before.texts[row];
  const at = raw ? before.caretShown : sel.start;
  if (at === null || (!raw && text !== before.rendered[row])) return null;
  // A block holding only images takes no deletion by keys, the white space beside them included.
  if (/^[\uFFFC\s]*$/.test(text)) return null;
  const range = removedBy(step.press, text, at);
  if (!range) return null;
  const [from, to] = range;
  const want = text.slice(0, from) + text.slice(to);
  const shown = after.rendered[row];
  if (shown !== want && !(text.slice(from, to) === '\uFFFC' && shown === text)) {
    return `${step.press} at ${sel.start} of ${JSON.stringify(text)} shows ${JSON.stringify(shown)}, expected ${JSON.stringify(want)}`;
  }
  const kept = after.addresses[row];
  const missing = before.addresses[row].filter((a) => !kept.includes(a));
  if (kept.some((a) => !before.addresses[row].includes(a)) || missing.length > 1) {
    return `${step.press} changed the links and images ${JSON.stringify(before.addresses[row])} to ${JSON.stringify(kept)}`;
  }
  return null;
}

// An edit made on a rendered face leaves no half of a link's or an image's markup shown as text.
function checkNoHalfMarkup(before, after) {
  const sel = before.selection;
  if (!sel || before.raw[sel.row] || after.types.length !== before.types.length) return null;
  const shown = after.rendered[sel.row];
  if (shown.includes('](') && !before.rendered[sel.row].includes('](')) return `the row shows half of a link's or image's markup: ${JSON.stringify(shown)}`;
  return null;
}

const hasSelection = (snap) => (!!snap.selection && snap.selection.start !== snap.selection.end) || !!snap.cross;

/**
 * The clipboard rounds, as plain steps taken one by one: a cut pasted back at
 * once leaves the file as it was; a copy pasted elsewhere brings its markdown
 * into the file. Answers [steps taken, the last snapshot, what is wrong or null].
 */
async function clipboardRound(engine, step, before) {
  if (step.cutBack) {
    const steps = [{ press: 'Control+KeyX' }, { press: 'Control+KeyV' }];
    await engine.run(steps[0]);
    const cut = await engine.snapshot();
    const clip = await engine.clipboard();
    await engine.run(steps[1]);
    const after = await engine.snapshot();
    // The file as it reads back: an empty to-do or bullet item is written as a marker the reader takes for text.
    const same = after.markdown === before.markdown
      || (await engine.readAndWritten(after.markdown)) === (await engine.readAndWritten(before.markdown));
    if (!hasSelection(before) || cut.markdown === before.markdown || same) return [steps, after, null];
    // Ends on the two sides of a toggle's edge stay apart: the paste goes in at the caret, inside.
    if (acrossEdge(before)) return [steps, after, checkApartCut(before, cut) ?? (await pastedWrong(engine, clip, cut, after))];
    return [steps, after, `a cut pasted back in place leaves ${JSON.stringify(after.markdown)}, it was ${JSON.stringify(before.markdown)} (the cut left ${JSON.stringify(cut.markdown)})`];
  }
  const steps = [{ press: 'Control+KeyC' }, { click: step.copyTo }, { press: 'Control+KeyV' }];
  await engine.run(steps[0]);
  const clip = await engine.clipboard();
  await engine.run(steps[1]);
  const placed = await engine.snapshot();
  await engine.run(steps[2]);
  const after = await engine.snapshot();
  return [steps, after, hasSelection(before) ? await pastedWrong(engine, clip, placed, after) : null];
}

// A selection from inside a toggle to outside it (or into one from outside).
function acrossEdge(snap) {
  if (!snap.across) return false;
  const [f, l] = [snap.across.first[0], snap.across.last[0]];
  const d = snap.depths;
  return d[f] !== d[l] || Math.min(...d.slice(f, l + 1)) < d[f];
}

// What the rows show after a selection across rows is replaced by `typed`:
// exactly the selected text goes. The first row keeps what is before it, then
// the typed text; ends in one list join, ends on the two sides of a toggle's
// edge stay apart (a toggle holding the last keeps its place with an empty
// title); rows between go; every row kept keeps its depth. As [shown text,
// depth] per row, or null where the rows give no such rule.
function acrossReplaced(before, typed) {
  const { first: [f, u1] } = before.across;
  let [l, u2] = before.across.last;
  // A selection ending at the start of a text row after another takes only the
  // line break before it: that row stays as it is.
  if (u2 === 0 && l > f && FACE_TYPES.has(before.types[l]) && FACE_TYPES.has(before.types[l - 1])) {
    l--;
    u2 = before.texts[l].length;
  }
  // Offsets of a row showing its source count its markers: checked through a fresh render only.
  if (before.raw[f] || before.raw[l] || !FACE_TYPES.has(before.types[f]) || !FACE_TYPES.has(before.types[l])) return null;
  // A block left holding only images takes no typing.
  const head = before.texts[f].slice(0, u1);
  if (typed !== '' && head.includes('\uFFFC') && /^[\uFFFC\s]*$/.test(head)) return null;
  const d = before.depths;
  const apart = acrossEdge({ ...before, across: { first: [f, u1], last: [l, u2] } });
  const holdsLast = (k) => d[k] < d[l] && d.slice(k + 1, l).every((x) => x > d[k]);
  const want = [];
  before.texts.forEach((text, k) => {
    if (k < f || k > l) want.push([text, d[k]]);
    else if (k === f) want.push([text.slice(0, u1) + typed + (apart ? '' : before.texts[l].slice(u2)), d[k]]);
    else if (k === l && apart) want.push([text.slice(u2), d[k]]);
    else if (apart && holdsLast(k)) want.push(['', d[k]]);
  });
  return want;
}

function checkAcrossReplaced(what, want, after) {
  const got = after.rendered.map((text, k) => [text, after.depths[k]]);
  return !want || same(want, got) ? null : `${what} leaves the rows ${JSON.stringify(got)}, expected ${JSON.stringify(want)} ([shown text, depth])`;
}

const checkApartCut = (before, cut) => checkAcrossReplaced("a cut across a toggle's edge", acrossReplaced(before, ''), cut);

// Plain text, Backspace or Delete over a selection across rows replaces it.
function checkTypedOverAcross(step, before, after) {
  if (!before.across) return null;
  let typed;
  if (step.type !== undefined && !step.home && PLAIN.test(step.type)) typed = step.type;
  else if (step.press === 'Backspace' || step.press === 'Delete') typed = '';
  else return null;
  return checkAcrossReplaced(`${JSON.stringify(step.type ?? step.press)} over a selection across rows`, acrossReplaced(before, typed), after);
}

/** What is wrong with a paste of `clip` at the caret of `placed` that gave `after`, or null. */
async function pastedWrong(engine, clip, placed, after) {
  const row = placed.selection?.row;
  // A table cell holds one line, a block of images no text: a paste there is checked by the fresh render only.
  const into = row === undefined || ['table', 'code'].includes(placed.types[row]) || /^[\uFFFC\s]*$/.test(placed.texts[row]) ? null : placed.types[row];
  if (!into || after.markdown === placed.markdown) return null;
  // One line goes in as it is; of several, the first and the last join the text
  // around the caret, and those between come as a file holding them all reads
  // them (a toggle or code block opened on the first line holds the next ones).
  const lines = clip.split('\n');
  // A copy holds the file's own text of untouched blocks, so the first and
  // the last line may stand for several lines of the writer's form.
  let middle = [];
  if (lines.length > 2) {
    const all = (await engine.readAndWritten(clip)).split('\n');
    const first = (await engine.readAndWritten(lines[0])).split('\n').length;
    const last = (await engine.readAndWritten(lines[lines.length - 1])).split('\n').length;
    middle = all.slice(first, all.length - last);
  }
  const want = lines.length === 1 ? [clip] : middle.filter((line) => line.trim() !== '');
  const held = after.markdown.split('\n');
  let missing = want.find((line) => (lines.length === 1 ? !after.markdown.includes(line) : !held.includes(line)));
  // One line inside text of the same marks may go in without its redundant markers: it shows as copied.
  if (missing !== undefined && lines.length === 1 && placed.caretShown !== null) {
    const line = await engine.shownLine(clip);
    const at = placed.caretShown;
    const seen = placed.rendered[row].slice(0, at) + line.text + placed.rendered[row].slice(at);
    if (after.rendered[row] === seen && line.addresses.every((a) => after.addresses[row].includes(a))) missing = undefined;
  }
  return missing !== undefined
    ? `a copy of ${JSON.stringify(clip)} pasted into row ${row} does not bring ${JSON.stringify(missing)}: ${JSON.stringify(after.markdown)}`
    : null;
}

/** The session's steps as one case of the typing table (the markdown it ended with as `md`). */
export function asCase(session, steps, md) {
  return { name: `session seed ${session.seed}`, seed: session.markdown, steps, md };
}

/**
 * engine: { load(markdown), snapshot(), run(step), clipboard(), undoAll(first), redoAll(last) }.
 * Answers { ok: true } or { ok: false, message, case }.
 */
export async function runSession(engine, session) {
  const taken = [];
  await engine.load(session.markdown);
  let before = await engine.snapshot();
  const first = before.markdown;
  const fail = (message, snap) => ({ ok: false, message: `seed ${session.seed}, step ${taken.length}: ${message}`, case: asCase(session, taken, snap.markdown) });
  if (before.problems.length) return fail(before.problems.join('\n'), before);
  const queue = [...session.steps];
  while (queue.length) {
    const raw = queue.shift();
    const resolved = resolve(raw, before);
    const [step, ...rest] = typedParts(resolved, before);
    queue.unshift(...rest);
    let after;
    if (step.cutBack || step.copyTo) {
      let steps;
      let wrong;
      try {
        [steps, after, wrong] = await clipboardRound(engine, step, before);
      } catch (e) {
        return fail(`the step could not be taken: ${e.message}`, await engine.snapshot());
      }
      taken.push(...steps);
      if (after.problems.length) return fail(after.problems.join('\n'), after);
      if (wrong) return fail(wrong, after);
      before = after;
      continue;
    }
    taken.push(step);
    try {
      await engine.run(step);
    } catch (e) {
      return fail(`the step could not be taken: ${e.message}`, await engine.snapshot());
    }
    after = await engine.snapshot();
    if (after.problems.length) return fail(after.problems.join('\n'), after);
    const want = expectedReplace(step, before);
    const wrong = (want && checkReplace(want, before, after))
      || checkTypedOverAcross(step, before, after)
      || checkTypedAt(step, before, after)
      || checkFormatting(step, before, after)
      || checkCollapsedDelete(step, before, after)
      || checkNoHalfMarkup(before, after);
    if (wrong) return fail(wrong, after);
    before = after;
  }
  const last = before.markdown;
  const back = await engine.undoAll(first);
  if (back !== first) return fail(`undo to the start gives ${JSON.stringify(back)}, the start was ${JSON.stringify(first)}`, before);
  const forward = await engine.redoAll(last);
  if (forward !== last) return fail(`redo to the end gives ${JSON.stringify(forward)}, the end was ${JSON.stringify(last)}`, before);
  return { ok: true };
}
