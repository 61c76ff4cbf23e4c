// The window and control a Qt program tells the library about when an exception is raised.
#include "exception/qt/gui_adapter_qt.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <thread>

#include "tests/support/widget_application.h"

namespace zivovaduv {
namespace {

// Q_OBJECT gives the window its own meta-object, so its class name, "TOrderWindow", is what the
// snapshot reports as the form class. The moc include at the end of the file builds it.
class TOrderWindow : public QWidget {
    Q_OBJECT
};

class QtGuiAdapter : public ::testing::Test {
  protected:
    void SetUp() override {
        window.setWindowTitle(QStringLiteral("VELKORAN - Usuário: \"MARIA\""));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(patient);
        layout->addWidget(password);
        patient->setText(QStringLiteral("JOSÉ DA SILVA"));
        password->setEchoMode(QLineEdit::Password);
        password->setText(QStringLiteral("1234"));
        window.show();
        QApplication::setActiveWindow(&window);
        // Processing events lets the show and activation take effect before any test takes a
        // snapshot.
        QApplication::processEvents();
    }

    QApplication& application = velkoran::testing::WidgetApplication();
    TOrderWindow window;
    // Both line edits are parented to the window, which deletes them. They are built after window
    // because they are declared after it.
    QLineEdit* patient = new QLineEdit(&window);
    QLineEdit* password = new QLineEdit(&window);
    TQtGuiAdapter adapter;
};

TEST_F(QtGuiAdapter, NamesTheActiveWindowAndTheFocusedControlWithItsText) {
    patient->setFocus();
    QApplication::processEvents();
    RecordFocusSnapshot();
    const TZivovaDuvFocusSnapshot focus = RecordedFocus();
    EXPECT_EQ(focus.FormClass, "TOrderWindow");
    // The expected text is single-byte, so each accented letter of the Qt strings comes out as one
    // byte.
    EXPECT_EQ(focus.FormText, "VELKORAN - Usu\xE1rio: \"MARIA\"");
    EXPECT_EQ(focus.ControlClass, "QLineEdit");
    EXPECT_EQ(focus.ControlText, "JOS\xC9 DA SILVA");
    ASSERT_TRUE(focus.ControlRect.has_value());
    // The rectangle's width, Right minus Left, must equal the focused widget's width.
    EXPECT_EQ(focus.ControlRect->Right - focus.ControlRect->Left, patient->width());
}

TEST_F(QtGuiAdapter, APasswordIsNeverReportedAsTyped) {
    password->setFocus();
    QApplication::processEvents();
    RecordFocusSnapshot();
    // Each of the four typed characters becomes one asterisk.
    EXPECT_EQ(RecordedFocus().ControlText, "****");
}

TEST_F(QtGuiAdapter, AnotherThreadFindsNoFocus) {
    patient->setFocus();
    QApplication::processEvents();
    // A snapshot taken off the GUI thread must find no window and no control. The result is read
    // only after the join.
    std::thread([] { RecordFocusSnapshot(); }).join();
    EXPECT_EQ(RecordedFocus().FormClass, "");
    EXPECT_EQ(RecordedFocus().ControlClass, "");
}

}  // namespace
}  // namespace zivovaduv

#include "gui_adapter_qt_test.moc"
