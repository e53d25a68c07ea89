import { act, cleanup, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  dictionaries,
  enDictionary,
  I18nProvider,
  initialLang,
  LANGUAGES,
  langStorageKey,
  makeTranslator,
  ruBlocksWord,
  ruDictionary,
  useLang,
  useT,
} from '.';

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('tables', () => {
  it('hold 177 keys in 22 groups, the same in both languages and order', () => {
    const keys = Object.keys(enDictionary);
    expect(keys).toHaveLength(177);
    expect(new Set(keys.map((k) => k.split('.')[0])).size).toBe(22);
    expect(Object.keys(ruDictionary)).toEqual(keys);
    expect(keys.filter((k) => typeof enDictionary[k as keyof typeof enDictionary] === 'function')).toHaveLength(16);
    expect(Object.values(ruDictionary).every((v) => (typeof v === 'string' ? v !== '' : true))).toBe(true);
    expect(LANGUAGES).toEqual([
      { id: 'en', label: 'English' },
      { id: 'ru', label: 'Русский' },
    ]);
    expect(dictionaries.ru).toBe(ruDictionary);
  });

  it.each<[string, string, Record<string, string | number> | undefined, string, string]>([
    ['percent', 'update.downloading', { percent: 42 }, 'Downloading 42%', 'Загрузка 42%'],
    [
      'version',
      'update.announce',
      { version: '1.2' },
      'Update 1.2 available - click to install',
      'Доступно обновление 1.2 - нажмите, чтобы установить',
    ],
    ['one image', 'editor.imageAdded', { count: 1 }, 'Image added', 'Картинка добавлена'],
    [
      'tool',
      'terminal.promptNotSent',
      { tool: 'Codex' },
      '[prompt not sent: Codex ended before it could read it]',
      '[запрос не отправлен: Codex завершился, не успев его прочитать]',
    ],
    ['images', 'editor.imageAdded', { count: 3 }, '3 images added', 'Добавлено картинок: 3'],
    [
      'selection',
      'terminal.insertSelection',
      { text: 'x' },
      'Insert selection into prompt:\n\nx',
      'Вставить выделение в prompt:\n\nx',
    ],
    ['file name', 'prompt.fromFile', { name: 'a.md' }, 'From file "a.md"', 'Из файла "a.md"'],
    [
      'multi-line placeholder',
      'markdown.placeholder',
      undefined,
      '# Heading\n\nParagraph text...',
      '# Заголовок\n\nТекст параграфа...',
    ],
    [
      'line break after prompt',
      'prompt.explain',
      undefined,
      'Explain this fragment in simple words.\n',
      'Объясни этот фрагмент простыми словами.\n',
    ],
    ['built key', 'block.h3', undefined, 'Heading 3', 'Заголовок 3'],
    ['grave accent', 'app.terminalTooltip', undefined, 'Terminal (Ctrl+`)', 'Терминал (Ctrl+`)'],
    ['unknown key', 'no.such.key', undefined, 'no.such.key', 'no.such.key'],
  ])('translates %s', (_name, key, params, en, ru) => {
    expect(makeTranslator('en')(key, params)).toBe(en);
    expect(makeTranslator('ru')(key, params)).toBe(ru);
  });

  it('falls back to English for other languages and calls functions without params', () => {
    expect(makeTranslator('de')('common.save')).toBe('Save');
    expect(makeTranslator('en')('statusbar.blocks')).toBe('undefined blocks');
    expect(makeTranslator('en')('constructor')).toBe('constructor');
  });

  it.each<[number, string, string]>([
    [0, '0 blocks', '0 блоков'],
    [1, '1 block', '1 блок'],
    [2, '2 blocks', '2 блока'],
    [5, '5 blocks', '5 блоков'],
    [21, '21 blocks', '21 блок'],
  ])('statusbar.blocks for %i', (count, en, ru) => {
    expect(makeTranslator('en')('statusbar.blocks', { count })).toBe(en);
    expect(makeTranslator('ru')('statusbar.blocks', { count })).toBe(ru);
  });

  it.each<[number, string]>([
    [0, 'блоков'],
    [1, 'блок'],
    [2, 'блока'],
    [4, 'блока'],
    [5, 'блоков'],
    [11, 'блоков'],
    [12, 'блоков'],
    [14, 'блоков'],
    [21, 'блок'],
    [22, 'блока'],
    [101, 'блок'],
    [111, 'блоков'],
    [112, 'блоков'],
  ])('ruBlocksWord(%i) = %s', (n, word) => expect(ruBlocksWord(n)).toBe(word));
});

describe('starting language', () => {
  it.each<[string | null, string]>([
    [null, 'en'],
    ['ru', 'ru'],
    ['en', 'en'],
    ['RU', 'en'],
    ['de', 'en'],
    ['', 'en'],
  ])('stored %j starts %s', (stored, lang) => {
    if (stored !== null) localStorage.setItem(langStorageKey, stored);
    expect(initialLang()).toBe(lang);
  });

  it('starts in English when storage cannot be read', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(initialLang()).toBe('en');
  });
});

function Label() {
  const t = useT();
  const { setLang } = useLang();
  return <button onClick={() => setLang('ru')}>{t('common.save')}</button>;
}

describe('I18nProvider', () => {
  it('labels the page, switches every text and stores the choice', () => {
    document.documentElement.lang = '';
    render(
      <I18nProvider>
        <Label />
      </I18nProvider>,
    );
    expect(document.documentElement.lang).toBe('en');
    act(() => screen.getByRole('button').click());
    expect(screen.getByRole('button').textContent).toBe('Сохранить');
    expect(localStorage.getItem(langStorageKey)).toBe('ru');
    expect(document.documentElement.lang).toBe('ru');
  });

  it('keeps the chosen language when storage cannot be written', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    render(
      <I18nProvider>
        <Label />
      </I18nProvider>,
    );
    act(() => screen.getByRole('button').click());
    expect(screen.getByRole('button').textContent).toBe('Сохранить');
  });

  it('keeps setLang the same operation across changes', () => {
    const { result } = renderHook(() => useLang(), { wrapper: I18nProvider });
    const first = result.current.setLang;
    act(() => result.current.setLang('ru'));
    expect(result.current.lang).toBe('ru');
    expect(result.current.setLang).toBe(first);
  });

  it('refuses use outside a provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useT())).toThrow('useI18n must be used within <I18nProvider>');
  });
});
