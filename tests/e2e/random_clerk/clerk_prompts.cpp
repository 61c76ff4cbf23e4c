/*
 * Acts as the clerk answering the program's messages during one action, and logs each message or
 * question with the answer it was given. StartAction must be called before each action: it sets
 * the answer bits and clears the log.
 */
#include "tests/e2e/random_clerk/clerk_prompts.h"

namespace velkoran::testing {

void ClerkPrompts::StartAction(std::uint32_t answers) {
    answers_ = answers;
    asked_ = 0;
    seen_.clear();
}

int ClerkPrompts::Choose(const QString& text, const std::vector<int>& offered) {
    if (offered.empty()) {
        seen_ << text;
        return mrNone;
    }
    // Each question takes the next two bits, wrapping after 16 questions; e.g. answers 0b1110 give
    // 2 then 3, which with two buttons pick buttons 0 and 1.
    const int bits = int((answers_ >> ((2 * asked_) % 32)) & 3u);
    ++asked_;
    const int answer = offered[std::size_t(bits) % offered.size()];
    seen_ << (offered.size() > 1 ? text + QStringLiteral(" -> ") + QString::number(answer) : text);
    return answer;
}

void ClerkPrompts::ShowMessage(const QString& text) {
    seen_ << text;
}

int ClerkPrompts::MessageDlg(const QString& text, MsgDlgType, MsgDlgButtons buttons) {
    return Choose(text, dialogResults(buttons));
}

int ClerkPrompts::MessageBox(const QString& text, const QString&, unsigned flags) {
    return Choose(text, messageBoxResults(flags));
}

}  // namespace velkoran::testing
