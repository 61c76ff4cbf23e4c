/*
 * Checks that an exception thrown from a slot is reported in a message box and does not end the
 * event loop. Each case throws from a button's clicked slot, fired by a zero-delay timer; a second
 * timer then quits the loop, so after becomes true only if the loop kept running past the throw.
 */
#include "app/velkoran_application.h"

#include "platform/exceptions.h"
#include "platform/scripted_prompts.h"
#include "tests/support/qt_printers.h"
#include "tests/unit/app/test_application.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <stdexcept>

namespace velkoran {
namespace {

TEST(VelkoranApplication, ExceptionInASlotIsReportedAndTheEventLoopGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        QStringList shown;
    };
    // A framework message gains a final period, a thrown object that is no exception shows a fixed
    // text, and EAbort shows nothing.
    const Case cases[] = {
        {"framework exception",
         [] { throw EConvertError("'12a' is not a valid integer value"); },
         {"'12a' is not a valid integer value."}},
        {"standard exception", [] { throw std::runtime_error("falhou!"); }, {"falhou!"}},
        {"any other object", [] { throw 42; }, {"Unknown exception."}},
        {"silent abort", [] { throw EAbort("Operation aborted"); }, {}},
    };
    VelkoranApplication& application = testApplication();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts(
            [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
        ScopedPrompts installed(prompts);
        QPushButton button;
        QObject::connect(&button, &QPushButton::clicked, c.raise);
        bool after = false;
        QTimer::singleShot(0, &button, [&button] { button.click(); });
        QTimer::singleShot(0, &application, [&] {
            after = true;
            application.quit();
        });
        application.exec();

        EXPECT_TRUE(after);
        EXPECT_EQ(prompts.texts(), c.shown);
        for (const PromptRecord& record : prompts.records()) {
            EXPECT_EQ(record.caption, "VELKORAN - PedidosK");
            EXPECT_EQ(record.buttons, unsigned(MB_OK | MB_ICONSTOP));
        }
    }
}

}  // namespace
}  // namespace velkoran
