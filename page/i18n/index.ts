export { enDictionary, type TranslationKey } from './en';
export { ruDictionary } from './ru';
export { ruBlocksWord } from './ruBlocksWord';
export { dictionaries, initialLang, langStorageKey, LANGUAGES, makeTranslator } from './translator';
export { I18nProvider, useI18n, useLang, useT, type I18nContextValue } from './I18nProvider';
export type { LangId, TranslationParams, TranslationValue, Translator } from './types';
