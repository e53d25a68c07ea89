// A message to the maker's support service: e-mail and text, sent once.
import { memo, type MouseEvent, useState } from 'react';
import { commands } from '../host/commands';
import { useT } from '../i18n';
import './support.css';

/** Rejects when the command fails or cannot be called (outside the host). */
export async function sendSupport(email: string, message: string): Promise<void> {
  await commands.supportSend(email, message);
}

export function canSend(email: string, message: string, sending: boolean): boolean {
  return email.trim().length > 3 && message.trim() !== '' && !sending;
}

interface Props {
  open: boolean;
  onClose(): void;
  onSend(email: string, message: string): Promise<void>;
}

// Stays mounted while closed: the texts and a late send's outcome wait for the next opening.
export const SupportDialog = memo(function SupportDialog({ open, onClose, onSend }: Props) {
  const t = useT();
  const [emailText, setEmailText] = useState('');
  const [messageText, setMessageText] = useState('');
  const [sending, setSending] = useState(false);
  const [sent, setSent] = useState(false);
  const [errorText, setErrorText] = useState<string | null>(null);

  const handleClose = () => {
    setSent(false);
    setErrorText(null);
    onClose();
  };

  const handleSend = () => {
    if (!canSend(emailText, messageText, sending)) return;
    setSending(true);
    setErrorText(null);
    onSend(emailText.trim(), messageText.trim())
      .then(
        () => setSent(true),
        () => setErrorText(t('support.sendFailed')),
      )
      .finally(() => setSending(false));
  };

  if (!open) return null;
  const stop = (e: MouseEvent) => e.stopPropagation();
  return (
    <div className="update-dialog" onClick={handleClose}>
      <div className="update-dialog__inner" role="dialog" onClick={stop}>
        <div className="update-dialog__title">{t('common.support')}</div>
        {sent ? (
          <>
            <p>{t('support.sent')}</p>
            <div className="update-dialog__actions">
              <button type="button" className="btn btn--sm" onClick={handleClose}>
                {t('common.close')}
              </button>
            </div>
          </>
        ) : (
          <>
            <label className="support-field">
              <span>{t('support.emailLabel')}</span>
              <input
                type="email"
                value={emailText}
                placeholder="you@example.com"
                onChange={(e) => setEmailText(e.target.value)}
              />
            </label>
            <label className="support-field">
              <span>{t('support.messageLabel')}</span>
              <textarea
                rows={5}
                value={messageText}
                placeholder={t('support.messagePlaceholder')}
                onChange={(e) => setMessageText(e.target.value)}
              />
            </label>
            {errorText !== null && <p className="support-error">{errorText}</p>}
            <div className="update-dialog__actions">
              <button type="button" className="btn btn--sm" onClick={handleClose}>
                {t('common.cancel')}
              </button>
              <button
                type="button"
                className="btn btn--sm btn--primary"
                disabled={!canSend(emailText, messageText, sending)}
                onClick={handleSend}
              >
                {sending ? t('support.sending') : t('support.send')}
              </button>
            </div>
          </>
        )}
      </div>
    </div>
  );
});
