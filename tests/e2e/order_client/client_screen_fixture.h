#pragma once

#include "tests/e2e/login/login_fixture.h"

#include <QTimer>
#include <functional>

class QWidget;

namespace velkoran {

class TForm1;
class TForm3;

namespace testing {

// MARIA logged in over her work-area order 01.4 (a "Pedido" that may be closed), with the
// health units of the demo: "UBS JARDIM AMERICA" ((11) 3333-1000) and "UBS VILA NOVA"
// ((11) 3333-2000).
class ClientScreenTest : public LoginTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the settings, adds the order and logs in; the order is current.
    void LogInOverOrder(const std::vector<std::pair<const char*, const char*>>& settings = {},
                        const char* vetf = "");

    TForm1& Form() { return *program_->form1; }
    // The order's column as the screen holds it now, and as stored.
    QString Order(const char* column) const;
    QString Stored(const char* column) const;
    void AddUnit(int code, const char* name, const char* phone);

    // The focus moves as the clerk moves it: to the control, or on with Enter.
    static void Focus(QWidget* control);
    static void PressEnter(QWidget* control);
    // Types the text over the field's (an edit or an editable combo), and leaves it with Enter.
    static void TypeOver(QWidget* field, const QString& text);
    static void TypeAndLeave(QWidget* field, const QString& text);

    // Acts on the health-unit dialog once it shows and has looked the name up; a dialog the
    // action leaves open is closed with "Voltar".
    void WhenDialogShows(std::function<void(TForm3&)> action);
    bool dialogShown_ = false;

    // Counts in codeRequests_ the times the supervisor's code is asked for.
    void WatchCodeRequests();
    int codeRequests_ = 0;

  private:
    QTimer dialogPoll_;
    std::function<void(TForm3&)> dialogAction_;
};

}  // namespace testing
}  // namespace velkoran
