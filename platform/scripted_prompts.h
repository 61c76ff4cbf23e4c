#pragma once

#include "platform/prompts.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace velkoran {

// One prompt as the program showed it.
struct PromptRecord {
    enum class Kind { ShowMessage, MessageDlg, MessageBox };
    Kind kind;
    QString text;
    QString caption;                         // MessageBox only
    MsgDlgType type = MsgDlgType::mtCustom;  // MessageDlg only
    unsigned buttons = 0;                    // MessageDlg buttons or MessageBox flags
    int result = 0;
};

// Prompts for tests. Every prompt is recorded with its exact text. A prompt with one button
// needs no script and gives that button's result. A question (two buttons or more) takes the
// next scripted answer, which must be one of its buttons and, when the script gives a text,
// must come with exactly that text. A question without an answer left, or that does not fit
// its answer, goes to the unexpected-prompt handler and gives mrNone.
class ScriptedPrompts : public Prompts {
  public:
    using UnexpectedHandler = std::function<void(const QString& problem)>;

    // The default handler writes the problem to standard error and aborts, so that no test
    // can pass over a question it did not script.
    explicit ScriptedPrompts(UnexpectedHandler onUnexpected = {});

    // Queues the answer to the next question, optionally with the text it must have.
    void answer(int result, std::optional<QString> expectedText = std::nullopt);

    const std::vector<PromptRecord>& records() const { return records_; }
    QStringList texts() const;
    std::size_t pendingAnswers() const { return answers_.size(); }

    void ShowMessage(const QString& text) override;
    int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) override;
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;

  private:
    struct Answer {
        int result;
        std::optional<QString> expectedText;
    };

    int respond(PromptRecord record, const std::vector<int>& offered);

    UnexpectedHandler onUnexpected_;
    std::deque<Answer> answers_;
    std::vector<PromptRecord> records_;
};

}  // namespace velkoran
