/*
 * Answers, from another thread, whether the Qt main thread still runs its event loop with a main
 * window. Probe queues one call onto the application's thread and waits up to a timeout; the call
 * records whether a main window exists and wakes the waiter. The shared TState is captured by
 * value in the queued call and the aboutToQuit handler, so those can run after the probe is gone.
 * Quitting ends all waiting once the loop has finished.
 */
#include "exception/qt/freeze_probe_qt.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWindow>
#include <condition_variable>
#include <mutex>

namespace zivovaduv {

struct TQtFreezeProbe::TState {
    std::mutex Lock;
    std::condition_variable Answered;
    bool Outstanding = false;
    bool HadMainWindow = false;
    // The event loop has ended: the program is closing and queued calls no longer run.
    bool Quitting = false;
};

namespace {

// A visible, non-empty top-level window that belongs to no other window and is no tool
// window, popup or tip. Runs on the main thread.
bool HasMainWindow() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowType type = window->type();
        if (window->isVisible() && !window->geometry().isEmpty() &&
            window->transientParent() == nullptr && (type == Qt::Window || type == Qt::Dialog)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TQtFreezeProbe::TQtFreezeProbe(QCoreApplication* application)
    : application_(application), state_(std::make_shared<TState>()) {
    QObject::connect(application, &QCoreApplication::aboutToQuit, [state = state_] {
        {
            std::lock_guard lock(state->Lock);
            state->Quitting = true;
        }
        state->Answered.notify_all();
    });
}

TQtFreezeProbe::~TQtFreezeProbe() = default;

bool TQtFreezeProbe::FindMainWindow(std::chrono::milliseconds timeout) {
    return Probe(timeout) == TProbeAnswer::Alive;
}

TProbeAnswer TQtFreezeProbe::Probe(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->Lock);
    if (state_->Quitting) {
        return TProbeAnswer::NoWindow;
    }
    // While an earlier call is still queued, for example after a timed-out probe, no second one is
    // added; this wait is answered by that same call.
    if (!state_->Outstanding) {
        state_->Outstanding = true;
        QMetaObject::invokeMethod(
            application_,
            [state = state_] {
                const bool hasWindow = HasMainWindow();
                {
                    std::lock_guard answered(state->Lock);
                    state->Outstanding = false;
                    state->HadMainWindow = hasWindow;
                }
                state->Answered.notify_all();
            },
            Qt::QueuedConnection);
    }
    // False only when the timeout passes with the call unanswered and the loop not quitting.
    if (!state_->Answered.wait_for(lock, timeout,
                                   [this] { return !state_->Outstanding || state_->Quitting; })) {
        return TProbeAnswer::NoAnswer;
    }
    // A quit during the wait reports NoWindow, whatever the last answer was.
    return state_->HadMainWindow && !state_->Quitting ? TProbeAnswer::Alive
                                                      : TProbeAnswer::NoWindow;
}

}  // namespace zivovaduv
