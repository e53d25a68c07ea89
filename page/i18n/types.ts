export type LangId = 'en' | 'ru';

export type TranslationParams = Record<string, string | number>;

export type TranslationValue = string | ((params: TranslationParams) => string);

export type Translator = (key: string, params?: TranslationParams) => string;
