/*
 * Helpers for the login end-to-end tests: they press keys on the login panel, query and update the
 * central database through DM5's SQLConnection5 and the interface database through DM2's
 * SQLConnection1, fill the shown order so it can be closed, and read work-folder files. NextCase
 * restarts the program through TearDown and SetUp and records how many prompt texts exist, and
 * Messages returns only those shown after that point.
 */
#include "tests/e2e/login/login_fixture.h"

#include "data/modules/tdm2.h"
#include "data/modules/tdm5.h"
#include "ui/form1/tform1.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

namespace velkoran::testing {

namespace {

// Values are bound in order to the "?" marks; failures are non-fatal expectations, so a bad query
// gives an invalid QVariant, as does a query with no row.
QVariant FirstValue(TSQLConnection& connection, const QString& sql,
                    const std::vector<QVariant>& values) {
    QSqlQuery query(connection.Database());
    EXPECT_TRUE(query.prepare(sql)) << sql.toStdString();
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    EXPECT_TRUE(query.exec()) << sql.toStdString();
    return query.next() ? query.value(0) : QVariant();
}

}  // namespace

void LoginTest::StartAtLoginPanel() {
    Start();
    ShowAndActivate();
    // On failure this returns from this helper only, not from the calling test.
    ASSERT_TRUE(program_->form1->login.PainelLogin->isVisible());
}

void LoginTest::PressKey(QWidget* widget, Qt::Key key) {
    QTest::keyClick(widget, key);
    // Handling events here lets the key's effects, such as focus moving, finish before the next
    // step.
    QCoreApplication::processEvents();
}

void LoginTest::TypeLogin(const QString& name, const QString& password) {
    LoginPanel& panel = program_->form1->login;
    panel.EditNome->setFocus();
    panel.EditNome->setText(name);
    PressKey(panel.EditNome, Qt::Key_Return);
    panel.EditSenhaU->setText(password);
    PressKey(panel.EditSenhaU, Qt::Key_Return);
}

QVariant LoginTest::Central(const QString& sql, const std::vector<QVariant>& values) const {
    return FirstValue(DM5->SQLConnection5, sql, values);
}

QVariant LoginTest::Interface(const QString& sql, const std::vector<QVariant>& values) const {
    return FirstValue(DM2->SQLConnection1, sql, values);
}

void LoginTest::UpdateCentral(const QString& sql, const std::vector<QVariant>& values) const {
    DM5->SQLConnection5.ExecuteValues(sql, values);
}

void LoginTest::UpdateInterface(const QString& sql, const std::vector<QVariant>& values) const {
    DM2->SQLConnection1.ExecuteValues(sql, values);
}

QString LoginTest::Station(const char* column, const QString& station) const {
    // The column name is written into the SQL text and only the station is bound; Station("X",
    // "01") runs select X from ESTACOES where ESTACAO = ? with "01".
    return Central(QStringLiteral("select %1 from ESTACOES where ESTACAO = ?")
                       .arg(QLatin1String(column)),
                   {station})
        .toString();
}

void LoginTest::FillCloseableOrder() {
    DM2->ITENS.Post();
    TClientDataSet& order = DM2->PEDIDOS;
    order.Edit();
    order.FieldByName("NOME").SetAsString("UBS VILA NOVA");
    order.FieldByName("PACIENTE").SetAsString("Joao Pereira");
    order.FieldByName("CRM").SetAsString("123456");
    order.FieldByName("CONSELHOPROFISSIONAL").SetAsString("CRM");
    order.FieldByName("UFCONSELHO").SetAsString("SP");
    order.FieldByName("MEDICO").SetAsString("DR. CARLOS ALBERTO LIMA");
    order.Post();
}

void LoginTest::AddWorkAreaOrder(const QString& station, int number, const QString& seller,
                                 const QString& type, const QString& vetf,
                                 const QVariant& imported) {
    UpdateInterface(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, VENDEDOR, TIPOPEDIDO, "
                                   "VETF, IMPORTADO) values (?, ?, ?, ?, ?, ?)"),
                    {station, number, seller, type, vetf, imported});
}

QByteArray LoginTest::WorkFile(const QString& station, const QString& name) const {
    // Station "01" and name "a.txt" give the path "Interfac01/a.txt".
    return FileBytes(QStringLiteral("Interfac") + station + QLatin1Char('/') + name);
}

void LoginTest::NextCase() {
    TearDown();
    SetUp();
    // The count is taken after SetUp, so Messages returns only texts added after this point.
    shownBefore_ = prompts_.texts().size();
}

QStringList LoginTest::Messages() const {
    // Before any NextCase, shownBefore_ is 0, so every text shown is returned.
    return prompts_.texts().mid(shownBefore_);
}

}  // namespace velkoran::testing
