/*
 * Records every prompt the program shows and answers it from a queue of scripted answers. Each
 * Prompts override turns its arguments into a PromptRecord and the list of results that prompt can
 * give, then hands both to respond. respond picks the result, reports any mismatch to the
 * unexpected-prompt handler and appends the record, which records() and texts() then expose in the
 * order the prompts came.
 */
#include "platform/scripted_prompts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velkoran {

namespace {

void abortOnUnexpected(const QString& problem) {
    std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
    std::abort();
}

}  // namespace

ScriptedPrompts::ScriptedPrompts(UnexpectedHandler onUnexpected)
    : onUnexpected_(onUnexpected ? std::move(onUnexpected) : abortOnUnexpected) {}

void ScriptedPrompts::answer(int result, std::optional<QString> expectedText) {
    answers_.push_back({result, std::move(expectedText)});
}

QStringList ScriptedPrompts::texts() const {
    QStringList texts;
    for (const PromptRecord& record : records_) {
        texts.append(record.text);
    }
    return texts;
}

void ScriptedPrompts::ShowMessage(const QString& text) {
    respond({PromptRecord::Kind::ShowMessage, text, {}, MsgDlgType::mtCustom, mbOK}, {mrOk});
}

int ScriptedPrompts::MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) {
    return respond({PromptRecord::Kind::MessageDlg, text, {}, type, buttons},
                   dialogResults(buttons));
}

int ScriptedPrompts::MessageBox(const QString& text, const QString& caption, unsigned flags) {
    return respond({PromptRecord::Kind::MessageBox, text, caption, MsgDlgType::mtCustom, flags},
                   messageBoxResults(flags));
}

// A prompt offering one result or none takes it without touching the script. Any other takes the
// front answer and removes it even when it is then rejected, so one wrong answer does not shift
// the later ones onto other questions.
int ScriptedPrompts::respond(PromptRecord record, const std::vector<int>& offered) {
    if (offered.size() <= 1) {
        record.result = offered.empty() ? mrNone : offered.front();
    } else if (answers_.empty()) {
        onUnexpected_(QStringLiteral("unexpected question: \"%1\"").arg(record.text));
    } else {
        const Answer answer = answers_.front();
        answers_.pop_front();
        // The text is checked before the button, so an answer whose text and button both fail
        // reports only the text.
        if (answer.expectedText && *answer.expectedText != record.text) {
            onUnexpected_(QStringLiteral("question \"%1\" where \"%2\" was expected")
                              .arg(record.text, *answer.expectedText));
        } else if (std::find(offered.begin(), offered.end(), answer.result) == offered.end()) {
            onUnexpected_(QStringLiteral("answer %1 is not a button of \"%2\"")
                              .arg(answer.result)
                              .arg(record.text));
        } else {
            record.result = answer.result;
        }
    }
    // The record is kept in every case, with result 0 (mrNone) when the handler returned instead
    // of aborting.
    records_.push_back(record);
    return record.result;
}

}  // namespace velkoran
