/*
 * Runs the viewer process. RunViewerProgram reads the channel descriptor, starts a Qt application
 * that stays up when windows close, and creates a TViewerSession that watches the socket through a
 * notifier. Each time the socket is readable, the session drains every waiting packet. Progress
 * packets drive a TSendProgressDialogWindow that the session owns; other packets go to a reader
 * that assembles either clipboard text or a show request. A show request is passed to
 * RunViewerRequest, and the outcome is sent back; meanwhile Alive packets go out on a timer, and
 * the custom button asks the program and waits for its reply.
 */
#include "exception/report/viewer/viewer_session.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>

#include "exception/report/viewer/detailed_dialog.h"
#include "exception/report/viewer/error_report_dialog.h"
#include "exception/report/viewer/viewer_text.h"
#include "exception/report/viewer_channel/viewer_arguments.h"

namespace zivovaduv {

namespace {

// The hook is optional; an empty one is skipped, so callers may pass a default-constructed hook.
void Shown(const TDialogShownHook& onDialogShown, QWidget* dialog) {
    if (onDialogShown) {
        onDialogShown(dialog);
    }
}

// A message box never grows past the screen: a long text shows its first lines, and the
// whole of it is behind the box's details button. The text is shown as it is, never read as
// markup (a mail server's reply holds "<address>").
void SetBoxText(QMessageBox& box, const QString& text) {
    // Example: a text of 30 short lines shows its first 20 plus "\n..."; a text of 3 lines and
    // 1500 characters keeps its 3 lines but is cut to 1200 characters. Either way the full text
    // goes into the details.
    constexpr qsizetype kShownLines = 20;
    constexpr qsizetype kShownCharacters = 1200;
    box.setTextFormat(Qt::PlainText);
    const QStringList lines = text.split('\n');
    if (lines.size() <= kShownLines && text.size() <= kShownCharacters) {
        box.setText(text);
        return;
    }
    box.setText(lines.mid(0, kShownLines).join('\n').left(kShownCharacters) + "\n...");
    box.setDetailedText(text);
}

TViewerOutcome ShowMessageBox(const TViewerShowRequest& request,
                              const TDialogShownHook& onDialogShown) {
    // The caption is customised text 3 of the request, and the only button is OK.
    QMessageBox box(QMessageBox::Critical, RequestText(request, 3), QString(), QMessageBox::Ok);
    SetBoxText(box, FromLibraryText(request.Text(kFieldMessage)));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.button(QMessageBox::Ok)->setObjectName("ctl2");
    TViewerOutcome outcome;
    Shown(onDialogShown, &box);
    box.exec();
    // The outcome reports the box as painted with WorkingType 0. Send and screenshot choices are
    // copied unchanged from the request, because this box offers no way to change them.
    outcome.Head.Painted = 1;
    outcome.Head.WorkingType = 0;
    outcome.Head.SendChosen = request.Head.SendChosen;
    outcome.Head.AttachScreenshot = request.Head.AttachScreenshot;
    return outcome;
}

// The library's own message boxes; their buttons are named: OK "ctl2", yes "ctl6", no "ctl7".
TViewerOutcome ShowLibraryMessageBox(const TViewerShowRequest& request,
                                     const TDialogShownHook& onDialogShown) {
    // BoxKind 0 asks a yes/no question, 1 gives an information box with OK, and any other value
    // gives a critical box with OK.
    const bool ask = request.Head.BoxKind == 0;
    QMessageBox box(request.Head.BoxKind == 1 ? QMessageBox::Information : QMessageBox::Critical,
                    FromLibraryText(request.Text(kFieldCaption)), QString(),
                    ask ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    SetBoxText(box, FromLibraryText(request.Text(kFieldMessage)));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (ask) {
        box.button(QMessageBox::Yes)->setObjectName("ctl6");
        box.button(QMessageBox::No)->setObjectName("ctl7");
    } else {
        box.button(QMessageBox::Ok)->setObjectName("ctl2");
    }
    Shown(onDialogShown, &box);
    const int pressed = box.exec();
    TViewerOutcome outcome;
    outcome.Head.Painted = 1;
    // Yes or OK gives Answer 1; any other result of exec gives 0.
    outcome.Head.Answer = pressed == QMessageBox::Yes || pressed == QMessageBox::Ok ? 1 : 0;
    return outcome;
}

}  // namespace

TViewerOutcome RunViewerRequest(const TViewerShowRequest& request,
                                const std::function<bool()>& onCustomButton,
                                const TDialogShownHook& onDialogShown) {
    // The beep comes before the dialog is built, so it sounds as the window appears rather than
    // after it closes.
    if (request.Head.Beep != 0) {
        QApplication::beep();
    }
    // DialogKind picks the request dialog and the library box first; only the exception dialog
    // goes on to choose by WorkingType.
    if (request.Head.DialogKind == static_cast<std::uint8_t>(TViewerDialogKind::Request)) {
        TRequestDialog dialog(request);
        Shown(onDialogShown, &dialog);
        dialog.exec();
        return dialog.Outcome();
    }
    if (request.Head.DialogKind == static_cast<std::uint8_t>(TViewerDialogKind::MessageBox)) {
        return ShowLibraryMessageBox(request, onDialogShown);
    }
    switch (request.Head.WorkingType) {
        case 1:
            return ShowMessageBox(request, onDialogShown);
        case 2: {
            TErrorReportDialog dialog(request, onCustomButton);
            Shown(onDialogShown, &dialog);
            dialog.exec();
            return dialog.Outcome();
        }
        case 3: {
            TDetailedDialog dialog(request, onCustomButton);
            Shown(onDialogShown, &dialog);
            dialog.exec();
            return dialog.Outcome();
        }
        // An unknown WorkingType shows nothing but still reports Painted. As a result,
        // ShowExceptionDialog does not fall back to the message box for it.
        default: {
            TViewerOutcome outcome;
            outcome.Head.Painted = 1;
            return outcome;
        }
    }
}

TViewerSession::TViewerSession(int socket, TDialogShownHook onDialogShown)
    : socket_(socket), onDialogShown_(std::move(onDialogShown)) {
    // The notifier is a child of the session, so it lives exactly as long as the session. It fires
    // whenever the socket has data or has closed.
    auto* notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TViewerSession::ReadPackets);
}

void TViewerSession::ReadPackets() {
    TViewerPacket packet;
    // Zero wait: reading stops at the first Timeout, which means nothing more is queued. Results
    // other than Ok, Closed and Timeout are skipped, and reading goes on.
    for (;;) {
        const TViewerReceive received = ReceiveViewerPacket(socket_, packet, 0);
        if (received == TViewerReceive::Closed) {
            // The program is gone or done with the viewer.
            QApplication::exit(0);
            return;
        }
        if (received == TViewerReceive::Timeout) {
            return;
        }
        if (received == TViewerReceive::Ok) {
            Handle(packet);
        }
    }
}

void TViewerSession::Handle(const TViewerPacket& packet) {
    const auto kind = static_cast<TViewerPacketKind>(packet.Head.Kind);
    switch (kind) {
        case TViewerPacketKind::ProgressShow:
            // A new ProgressShow replaces any window already open; the unique_ptr destroys the old
            // one. The packet's Field carries the show flag, and its data carries the caption.
            progress_ = std::make_unique<TSendProgressDialogWindow>(
                FromLibraryText(std::string_view(packet.Data, packet.Head.Length)));
            progress_->Show(static_cast<std::uint8_t>(packet.Head.Field));
            return;
        case TViewerPacketKind::ProgressStatus:
            // Status and position packets that arrive with no window open are dropped.
            if (progress_) {
                progress_->SetStatusText(std::string(packet.Data, packet.Head.Length));
            }
            return;
        case TViewerPacketKind::ProgressPosition:
            if (progress_) {
                progress_->SetPosition(static_cast<int>(packet.Head.Field));
            }
            return;
        case TViewerPacketKind::ProgressClose:
            progress_.reset();
            return;
        default:
            break;
    }
    // Feed returns false until a whole message has been assembled from its packets.
    if (!reader_.Feed(packet)) {
        return;
    }
    // A completed message is either clipboard text or a show request. Clipboard text is handled
    // first and answers nothing.
    if (reader_.ClipboardText) {
        QGuiApplication::clipboard()->setText(FromLibraryText(*reader_.ClipboardText));
        reader_.ClipboardText.reset();
        return;
    }
    if (!reader_.Request) {
        return;
    }
    // The request is moved out and reset, so the reader starts empty for the next message.
    const TViewerShowRequest request = std::move(*reader_.Request);
    reader_.Request.reset();
    // While the dialog waits for the user, the program hears that the viewer is alive: a
    // viewer that stops answering is then told apart from a person still reading.
    QTimer alive;
    // The timer lives on this stack frame. It fires only because the dialog's exec runs a nested
    // event loop, and it is stopped before the outcome is sent.
    alive.setInterval(kViewerAlivePeriodMs);
    QObject::connect(&alive, &QTimer::timeout,
                     [this] { SendViewerPacket(socket_, TViewerPacketKind::Alive, 0); });
    alive.start();
    const TViewerOutcome outcome = RunViewerRequest(
        request, [this] { return AskCustomButton(); }, onDialogShown_);
    alive.stop();
    // An outcome is sent for every request shown, including the unknown-type case.
    SendOutcome(socket_, outcome);
}

// Called from inside the dialog, so the dialog waits here for up to 60 s per receive. Packets
// other than CustomButtonReply are discarded while waiting. A failed send, a closed channel or a
// timeout all count as "do not close".
bool TViewerSession::AskCustomButton() {
    if (!SendViewerPacket(socket_, TViewerPacketKind::CustomButton, 0)) {
        return false;
    }
    TViewerPacket packet;
    for (;;) {
        const TViewerReceive received = ReceiveViewerPacket(socket_, packet, 60000);
        if (received == TViewerReceive::Closed || received == TViewerReceive::Timeout) {
            return false;
        }
        if (received == TViewerReceive::Ok &&
            packet.Head.Kind == static_cast<std::uint16_t>(TViewerPacketKind::CustomButtonReply)) {
            // A nonzero Field means the program's handler wants the dialog closed.
            return packet.Head.Field != 0;
        }
    }
}

}  // namespace zivovaduv

namespace zivovaduv {

// Returns 2 before any QApplication exists when "--channel" is missing. Otherwise it returns what
// exec returns, which is 0 once the channel closes.
int RunViewerProgram(int argc, char* argv[], TDialogShownHook onDialogShown) {
    const int socket = ViewerChannelArgument(argc, argv);
    if (socket < 0) {
        return 2;
    }
    QApplication application(argc, argv);
    // Without this, closing the last dialog or the progress window would end the event loop while
    // the channel is still open.
    application.setQuitOnLastWindowClosed(false);
    TViewerSession session(socket, std::move(onDialogShown));
    return application.exec();
}

}  // namespace zivovaduv
