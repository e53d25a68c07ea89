// Holds the current language at the root of the page and hands out the translator.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { initialLang, langStorageKey, makeTranslator } from './translator';
import type { LangId, Translator } from './types';

export interface I18nContextValue {
  lang: LangId;
  setLang: (lang: LangId) => void;
  t: Translator;
}

const I18nContext = createContext<I18nContextValue | null>(null);

function showLanguage(lang: LangId): void {
  try {
    document.documentElement.lang = lang;
  } catch {
    // Without a document element there is nothing to label.
  }
}

export function I18nProvider({ children }: { children?: ReactNode }) {
  const [lang, setLangState] = useState<LangId>(initialLang);

  useEffect(() => showLanguage(lang), [lang]);

  const setLang = useCallback((next: LangId) => {
    setLangState(next);
    try {
      localStorage.setItem(langStorageKey, next);
    } catch {
      // The choice then lasts for this page only.
    }
    showLanguage(next);
  }, []);

  const t = useMemo(() => makeTranslator(lang), [lang]);
  const value = useMemo(() => ({ lang, setLang, t }), [lang, setLang, t]);
  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useI18n(): I18nContextValue {
  const value = useContext(I18nContext);
  if (!value) throw new Error('useI18n must be used within <I18nProvider>');
  return value;
}

export function useT(): Translator {
  return useI18n().t;
}

export function useLang(): Pick<I18nContextValue, 'lang' | 'setLang'> {
  const { lang, setLang } = useI18n();
  return { lang, setLang };
}
