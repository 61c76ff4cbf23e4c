/*
 * Routes the program's free prompt calls to one installed Prompts object, kept in a function-local
 * pointer that ScopedPrompts replaces for a scope and then restores. Each free call first fetches
 * the installed object, which throws std::logic_error when none is set, and only then runs the
 * before-prompt step, so the step never runs for a prompt that cannot be shown. The result helpers
 * turn button sets and MessageBox flags into the answers a prompt can give.
 */
#include "platform/prompts.h"

#include <stdexcept>
#include <utility>

namespace velkoran {

namespace {

Prompts*& installed() {
    static Prompts* prompts = nullptr;
    return prompts;
}

std::function<void()>& beforePrompt() {
    static std::function<void()> step;
    return step;
}

Prompts& promptsAfterPreparing() {
    Prompts& shown = prompts();
    if (beforePrompt()) {
        beforePrompt()();
    }
    return shown;
}

}  // namespace

// The table is walked in its own order, so mbCancel | mbYes gives {mrYes, mrCancel}; mbHelp has no
// entry and adds no result.
std::vector<int> dialogResults(MsgDlgButtons buttons) {
    static const std::pair<MsgDlgBtn, int> kResults[] = {
        {mbYes, mrYes},          {mbNo, mrNo},       {mbOK, mrOk},
        {mbCancel, mrCancel},    {mbAbort, mrAbort}, {mbRetry, mrRetry},
        {mbIgnore, mrIgnore},    {mbAll, mrAll},     {mbNoToAll, mrNoToAll},
        {mbYesToAll, mrYesToAll}};
    std::vector<int> results;
    for (const auto& [button, result] : kResults) {
        if (buttons & button) {
            results.push_back(result);
        }
    }
    return results;
}

std::vector<int> messageBoxResults(unsigned flags) {
    // Only the low four bits choose the button set; an unlisted set such as 0x6 falls to the
    // default and offers OK alone.
    switch (flags & kMessageBoxButtonMask) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {IDOK};
    }
}

Prompts& prompts() {
    if (!installed()) {
        throw std::logic_error("no prompts are installed");
    }
    return *installed();
}

// Saving the previous pointer lets scopes nest, provided they end in the reverse order of their
// creation.
ScopedPrompts::ScopedPrompts(Prompts& prompts) : previous_(installed()) {
    installed() = &prompts;
}
ScopedPrompts::~ScopedPrompts() {
    installed() = previous_;
}

void SetBeforePrompt(std::function<void()> step) {
    beforePrompt() = std::move(step);
}

void ShowMessage(const QString& text) {
    promptsAfterPreparing().ShowMessage(text);
}

int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) {
    return promptsAfterPreparing().MessageDlg(text, type, buttons);
}

int MessageBox(const QString& text, const QString& caption, unsigned flags) {
    return promptsAfterPreparing().MessageBox(text, caption, flags);
}

}  // namespace velkoran
