#include "app/handle_exception.h"

#include "exception/processing/dispatch.h"
#include "exception/processing/library_state.h"
#include "platform/exceptions.h"
#include "platform/prompts.h"

#include <QGuiApplication>
#include <cstdio>

namespace velkoran {

namespace {

QString messageOf(std::exception_ptr exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

bool isAbort(std::exception_ptr exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const EAbort&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

QString exceptionDisplayMessage(std::exception_ptr exception) {
    QString message = messageOf(exception);
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        message += QLatin1Char('.');
    }
    return message;
}

namespace {

void ShowStopBox(std::exception_ptr exception) {
    const QString message = exceptionDisplayMessage(exception);
    try {
        MessageBox(message, QGuiApplication::applicationDisplayName(), MB_OK | MB_ICONSTOP);
    } catch (...) {
        // Without a way to show it, the report at least reaches the terminal.
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

// The exception library reports it first, before anything here throws it again (which
// would make that throw the last one the library saw). True when the library leaves the
// exception to the program, as it does while inactive.
bool ReportThroughLibrary() {
    return ExceptionManager(nullptr, 0, 1, zivovaduv::RunningModuleHandle());
}

}  // namespace

void HandleException(std::exception_ptr exception) {
    if (!exception || !ReportThroughLibrary() || isAbort(exception)) {
        return;
    }
    ShowStopBox(exception);
}

void HandleStepException(std::exception_ptr exception) {
    if (!exception) {
        return;
    }
    ReportThroughLibrary();
    if (!isAbort(exception)) {
        ShowStopBox(exception);
    }
}

}  // namespace velkoran
