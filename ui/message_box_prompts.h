#pragma once

#include "platform/prompts.h"

#include <QString>

namespace velkoran {

// The program's prompts as Qt message boxes. The text is shown as plain text, with CR LF and a
// bare CR as line breaks as Windows shows them; the caller's text itself is never changed.
// Both speak the screen's language: MessageDlg has the framework's captions and buttons in
// Portuguese ("&Sim", "&Não", "Confirmação" ...), as MessageBox has the buttons of the
// system's Portuguese Windows ("&Sim", "&Não", "Cancelar").
class MessageBoxPrompts : public Prompts {
  public:
    void ShowMessage(const QString& text) override;
    int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) override;
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
};

// The text as the box shows it.
QString messageBoxDisplayText(const QString& text);

}  // namespace velkoran
