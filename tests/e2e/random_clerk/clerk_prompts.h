#pragma once

#include "platform/prompts.h"

#include <QStringList>
#include <cstdint>

namespace velkoran::testing {

// The clerk at the program's messages: each is read, and each question is answered with one of
// its buttons as the current action's answer bits say, two bits a question.
class ClerkPrompts : public Prompts {
  public:
    // A new action: its answers, and no message seen yet.
    void StartAction(std::uint32_t answers);
    // The messages and questions of the current action, with the answers given ("text -> 6").
    const QStringList& Seen() const { return seen_; }
    // Something else the program put before the clerk (a dialog), told like a message.
    void Note(const QString& text) { seen_ << text; }

    void ShowMessage(const QString& text) override;
    int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) override;
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;

  private:
    int Choose(const QString& text, const std::vector<int>& offered);

    std::uint32_t answers_ = 0;
    int asked_ = 0;
    QStringList seen_;
};

}  // namespace velkoran::testing
