#include "ui/message_box_prompts.h"

#include "ui/modal_run.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <initializer_list>
#include <optional>
#include <vector>

namespace velkoran {

namespace {

struct Button {
    QString caption;
    int result;
};

QString applicationTitle() {
    return QGuiApplication::applicationDisplayName();
}

// Shows the box and gives the result of the button pressed; closing the box without a
// button gives the result of the escape button, else `closed`.
int runBox(const QString& text, const QString& caption, QMessageBox::Icon icon,
           const std::vector<Button>& buttons, std::size_t defaultIndex,
           std::optional<std::size_t> escapeIndex, int closed) {
    QMessageBox box(icon, caption, messageBoxDisplayText(text));
    box.setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> pushButtons;
    for (const Button& button : buttons) {
        pushButtons.push_back(box.addButton(button.caption, QMessageBox::AcceptRole));
    }
    if (defaultIndex < pushButtons.size()) {
        box.setDefaultButton(pushButtons[defaultIndex]);
    }
    if (escapeIndex) {
        box.setEscapeButton(pushButtons[*escapeIndex]);
    }
    RunModal(box);
    for (std::size_t i = 0; i < pushButtons.size(); ++i) {
        if (box.clickedButton() == pushButtons[i]) {
            return buttons[i].result;
        }
    }
    return closed;
}

// The first of the results that has a button.
std::optional<std::size_t> firstOf(const std::vector<Button>& buttons,
                                   std::initializer_list<int> results) {
    for (int result : results) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].result == result) {
                return i;
            }
        }
    }
    return std::nullopt;
}

// Captions by result, in the screen's language: the framework's for MessageDlg (mrOk to
// mrYesToAll) and those of the system's Portuguese Windows for MessageBox (IDOK to IDNO).
QString dialogButtonCaption(int result) {
    static const char* const kCaptions[] = {
        "",     "OK",   "Cancelar", "&Anular",         "&Repetir",       "&Ignorar",
        "&Sim", "&Não", "&Todos",   "N&ão para todos", "Sim para &todos"};
    return QString::fromUtf8(kCaptions[result]);
}

QString messageBoxButtonCaption(int result) {
    static const char* const kCaptions[] = {"",         "OK",       "Cancelar", "&Anular",
                                            "&Repetir", "&Ignorar", "&Sim",     "&Não"};
    return QString::fromUtf8(kCaptions[result]);
}

}  // namespace

QString messageBoxDisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void MessageBoxPrompts::ShowMessage(const QString& text) {
    runBox(text, applicationTitle(), QMessageBox::NoIcon, {{QStringLiteral("OK"), mrOk}}, 0, 0,
           mrOk);
}

int MessageBoxPrompts::MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) {
    static const std::pair<QString, QMessageBox::Icon> kKinds[] = {
        {QStringLiteral("Aviso"), QMessageBox::Warning},
        {QStringLiteral("Erro"), QMessageBox::Critical},
        {QStringLiteral("Informação"), QMessageBox::Information},
        {QStringLiteral("Confirmação"), QMessageBox::Question},
        {QString(), QMessageBox::NoIcon}};
    const auto& [caption, icon] = kKinds[static_cast<int>(type)];
    std::vector<Button> shown;
    for (int result : dialogResults(buttons)) {
        shown.push_back({dialogButtonCaption(result), result});
    }
    // The framework's defaults: OK, else Yes, else the first button; Esc is Cancel, else No,
    // else OK.
    const auto defaultIndex = firstOf(shown, {mrOk, mrYes});
    const auto escapeIndex = firstOf(shown, {mrCancel, mrNo, mrOk});
    return runBox(text, caption.isEmpty() ? applicationTitle() : caption, icon, shown,
                  defaultIndex.value_or(0), escapeIndex, mrCancel);
}

int MessageBoxPrompts::MessageBox(const QString& text, const QString& caption, unsigned flags) {
    std::vector<Button> shown;
    for (int result : messageBoxResults(flags)) {
        shown.push_back({messageBoxButtonCaption(result), result});
    }
    static const QMessageBox::Icon kIcons[] = {QMessageBox::NoIcon, QMessageBox::Critical,
                                               QMessageBox::Question, QMessageBox::Warning,
                                               QMessageBox::Information};
    const unsigned iconIndex = (flags & kMessageBoxIconMask) >> 4;
    const QMessageBox::Icon icon = iconIndex < 5 ? kIcons[iconIndex] : QMessageBox::NoIcon;
    const std::size_t defaultIndex = (flags & kMessageBoxDefaultMask) >> 8;
    // Windows lets Esc close a box only through its Cancel button or a lone OK.
    auto escapeIndex = firstOf(shown, {IDCANCEL});
    if (!escapeIndex && shown.size() == 1) {
        escapeIndex = 0;
    }
    return runBox(text, caption, icon, shown, defaultIndex, escapeIndex, IDCANCEL);
}

}  // namespace velkoran
