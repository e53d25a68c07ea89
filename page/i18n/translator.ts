// The translation tables, the lookup and the stored language.
import { enDictionary } from './en';
import { ruDictionary } from './ru';
import type { LangId, TranslationValue, Translator } from './types';

export const LANGUAGES: readonly { id: LangId; label: string }[] = [
  { id: 'en', label: 'English' },
  { id: 'ru', label: 'Русский' },
];

export const dictionaries: Record<LangId, Record<string, TranslationValue>> = {
  en: enDictionary,
  ru: ruDictionary,
};

export const langStorageKey = 'oradel.lang';

function isLangId(value: unknown): value is LangId {
  return value === 'en' || value === 'ru';
}

export function makeTranslator(lang: string): Translator {
  const table = isLangId(lang) ? dictionaries[lang] : dictionaries.en;
  const english = dictionaries.en;
  return (key, params) => {
    const value = Object.hasOwn(table, key) ? table[key] : Object.hasOwn(english, key) ? english[key] : undefined;
    if (value === undefined) return key;
    return typeof value === 'function' ? value(params ?? {}) : value;
  };
}

export function initialLang(): LangId {
  try {
    const stored = localStorage.getItem(langStorageKey);
    return isLangId(stored) ? stored : 'en';
  } catch {
    return 'en';
  }
}
