/*
 * Test fixture for the order client screen, built on the login fixture. SetUp makes the station's
 * work folder and wires a 10 ms poll timer. WhenDialogShows arms that timer, so it must be called
 * before the step that opens the health-unit dialog. Once the dialog is visible, the stored action
 * runs on it, and "Voltar" closes it if the action left it open. LogInOverOrder sets things up in
 * order: settings, login panel, show counter, work-area order 01.4, then login. TearDown stops the
 * poll before the base fixture tears the program down.
 */
#include "tests/e2e/order_client/client_screen_fixture.h"

#include "data/modules/tdm2.h"
#include "ui/edit_lock/password_panel.h"
#include "ui/form1/tform1.h"
#include "ui/form3/tform3.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace velkoran::testing {

namespace {

// Counts the showings of a widget.
class ShowCounter : public QObject {
  public:
    // The watched widget becomes this object's parent, so the counter is deleted with it; the int
    // it increments is held by reference and must outlive it.
    ShowCounter(QWidget* watched, int& count) : QObject(watched), count_(count) {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only Show events count, so a hide followed by a new showing counts again; the event is
        // still passed on to the widget.
        if (event->type() == QEvent::Show)
            ++count_;
        return QObject::eventFilter(watched, event);
    }

  private:
    int& count_;
};

}  // namespace

void ClientScreenTest::SetUp() {
    LoginTest::SetUp();
    // The station's work folder, where a saved order leaves its unit and prescriber.
    ASSERT_TRUE(QDir().mkpath(ProgramPath("Interfac01")));
    dialogPoll_.setInterval(10);
    QObject::connect(&dialogPoll_, &QTimer::timeout, [this] {
        if (Form3 == nullptr || !Form3->isVisible())
            return;
        // Stopping on the first visible showing runs the action once for each WhenDialogShows
        // call.
        dialogPoll_.stop();
        dialogShown_ = true;
        // After the activation look-up, which the showing queued.
        QTimer::singleShot(0, Form3, [this] {
            dialogAction_(*Form3);
            if (Form3->isVisible())
                Form3->FechPedidos->click();
        });
    });
}

void ClientScreenTest::TearDown() {
    dialogPoll_.stop();
    LoginTest::TearDown();
    // Removes units that AddUnit inserted with codes above 2; rows with lower codes stay.
    ExecuteCentral(QStringLiteral("delete from CLIENTES where CODIGO > 2"));
}

void ClientScreenTest::LogInOverOrder(
    const std::vector<std::pair<const char*, const char*>>& settings, const char* vetf) {
    WriteSettings(settings);
    StartAtLoginPanel();
    // Watching before TypeLogin counts code requests made during the login too; each call adds
    // another counter.
    WatchCodeRequests();
    AddWorkAreaOrder("01", 4, "MARIA", "Pedido", vetf, "R");
    TypeLogin("maria", "1234");
    ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    ASSERT_EQ(Order("NPEDIDO"), "4");
}

void ClientScreenTest::WatchCodeRequests() {
    new ShowCounter(Form().password, codeRequests_);
}

QString ClientScreenTest::Order(const char* column) const {
    return DM2->PEDIDOS.FieldByName(QLatin1String(column)).AsString();
}

QString ClientScreenTest::Stored(const char* column) const {
    return Interface(QStringLiteral("select %1 from PEDIDOS where ESTACAO = '01' and NPEDIDO = 4")
                         .arg(QLatin1String(column)))
        .toString();
}

void ClientScreenTest::AddUnit(int code, const char* name, const char* phone) {
    UpdateCentral(QStringLiteral("insert into CLIENTES (ESTACAO, CODIGO, NOME, FONE, ENDERECO, "
                                 "CEP, COMPLEMENTO, CIDADE, ESTADO, TIPO) values ('01', ?, ?, ?, "
                                 "?, '01000-000', 'BLOCO B', 'SAO PAULO', 'SP', 5)"),
                  {code, name, phone, QStringLiteral("RUA %1").arg(code)});
}

void ClientScreenTest::Focus(QWidget* control) {
    control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

void ClientScreenTest::PressEnter(QWidget* control) {
    QTest::keyClick(control, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void ClientScreenTest::TypeOver(QWidget* field, const QString& text) {
    Focus(field);
    auto* combo = qobject_cast<QComboBox*>(field);
    QLineEdit* line = combo != nullptr ? combo->lineEdit() : qobject_cast<QLineEdit*>(field);
    // Selecting all first makes the typed keys replace the old text rather than append to it.
    line->selectAll();
    QTest::keyClicks(field, text);
}

void ClientScreenTest::TypeAndLeave(QWidget* field, const QString& text) {
    TypeOver(field, text);
    PressEnter(field);
}

void ClientScreenTest::WhenDialogShows(std::function<void(TForm3&)> action) {
    dialogAction_ = std::move(action);
    // Cleared on each arming, so a test sees only this dialog's showing.
    dialogShown_ = false;
    dialogPoll_.start();
}

}  // namespace velkoran::testing
