#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace velkoran {

// Kinds of MessageDlg, which give the dialog its caption and icon.
enum class MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of MessageDlg, combined with "|".
using MsgDlgButtons = unsigned;
enum MsgDlgBtn : MsgDlgButtons {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};

// Results of MessageDlg.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// Flags of Application.MessageBox: one button set, one icon, one default button.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};
constexpr unsigned kMessageBoxButtonMask = 0xF;
constexpr unsigned kMessageBoxIconMask = 0xF0;
constexpr unsigned kMessageBoxDefaultMask = 0xF00;

// Results of Application.MessageBox.
enum MessageBoxResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// The results a MessageDlg with these buttons can give, in button order.
std::vector<int> dialogResults(MsgDlgButtons buttons);

// The results a MessageBox with these flags can give, in button order.
std::vector<int> messageBoxResults(unsigned flags);

// Every message and question of the program goes through one of these, so that tests can
// script the user's answers and read the exact texts.
class Prompts {
  public:
    virtual ~Prompts() = default;
    virtual void ShowMessage(const QString& text) = 0;
    virtual int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) = 0;
    virtual int MessageBox(const QString& text, const QString& caption, unsigned flags) = 0;
};

// The installed prompts; std::logic_error when there are none.
Prompts& prompts();

// Installs prompts for the life of a scope, then puts the previous ones back.
class ScopedPrompts {
  public:
    explicit ScopedPrompts(Prompts& prompts);
    ~ScopedPrompts();
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;

  private:
    Prompts* previous_;
};

// Runs before every message and question of the free calls below: what waits for the clerk's
// answer holds nothing open on the databases meanwhile.
void SetBeforePrompt(std::function<void()> step);

// The framework's calls, through the installed prompts.
void ShowMessage(const QString& text);
int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons);
int MessageBox(const QString& text, const QString& caption, unsigned flags);

}  // namespace velkoran
