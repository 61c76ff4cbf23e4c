/*
 * Checks how a taxpayer number is judged by its length and digits, and what happens when the
 * health-unit form meets a wrong one. The first test calls TaxpayerProblem directly, once for the
 * order's own unit and once for a new unit. RegisterProgramTest points ARGV_RECORDER_FOLDER at a
 * temporary folder, so the client-register program writes the arguments it was started with to
 * argv.txt there, and the test reads them back. The last test sends key presses to the new unit's
 * number editor, then leaves it.
 */
#include "tests/integration/health_unit/health_unit_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

namespace velkoran::testing {
namespace {

const QString kCpfWrong = "CPF inválido. Favor corrigir.";
const QString kCnpjWrong = "CNPJ inválido. Favor corrigir.";
const QString kToRegister =
    "CNPJ/CPF inválido. Favor corrigir. A correção do CPF/CNPJ deve ser feita diretamente na "
    "tela principal do Cadastro de Clientes. Por isso ela será aberta agora.";

// Expected message for the same number on the order's unit (second argument true) and on a new
// unit (false); an empty text means the number passes.
struct TaxpayerCase {
    const char* number;
    QString onOrderUnit;
    QString onNewUnit;
};

// An empty number passes; 11 characters are a CPF, 14 a CNPJ; any other length sends the
// order's unit to the client register and is only refused on a new unit.
TEST(TaxpayerProblem, ChecksByLength) {
    const TaxpayerCase cases[] = {
        {"", "", ""},
        {"52998224725", "", ""},
        {"52998224724", kCpfWrong, kCpfWrong},
        {"5299822472A", kCpfWrong, kCpfWrong},
        {"11222333000181", "", ""},
        {"11222333000182", kCnpjWrong, kCnpjWrong},
        {"123456789012", kToRegister, kCnpjWrong},
        {"123", kToRegister, kCnpjWrong},
    };
    for (const TaxpayerCase& c : cases) {
        bool opens = true;
        EXPECT_EQ(TaxpayerProblem(c.number, true, &opens), c.onOrderUnit) << c.number;
        EXPECT_EQ(opens, c.onOrderUnit == kToRegister) << c.number;
        EXPECT_EQ(TaxpayerProblem(c.number, false, &opens), c.onNewUnit) << c.number;
        EXPECT_FALSE(opens) << c.number;
    }
}

class RegisterProgramTest : public HealthUnitTest {
  protected:
    // folder_ is built before this body runs, so its path is valid here, and the variable is set
    // before any test body can start the program.
    RegisterProgramTest() { qputenv("ARGV_RECORDER_FOLDER", QFile::encodeName(folder_.path())); }
    ~RegisterProgramTest() override {
        // Opening for writing creates an empty release file in the folder before the variable is
        // removed.
        QFile release(folder_.path() + "/release");
        release.open(QIODevice::WriteOnly);
        qunsetenv("ARGV_RECORDER_FOLDER");
    }

    // The arguments the stand-in received after its own name, waiting up to ten seconds.
    QStringList RecordedArguments() const {
        QFile file(folder_.path() + "/argv.txt");
        // Polls up to 1000 times at 10 ms, which gives the ten seconds.
        for (int i = 0; i < 1000 && !file.exists(); ++i)
            QThread::msleep(10);
        // If the file never appeared, the returned marker makes the comparison fail with a
        // readable value.
        if (!file.open(QIODevice::ReadOnly))
            return {"(not started)"};
        // Empty lines are skipped, so a trailing newline adds no entry, and the first three
        // recorded lines are dropped.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts).mid(3);
    }

    QTemporaryDir folder_;
};

TEST_F(RegisterProgramTest, AWrongLengthOnTheOrdersUnitOpensTheRegisterWithItsNameAndPhone) {
    // A 12-character number fits neither length, so leaving the editor takes the path that opens
    // the register.
    Execute(schema::kCentral, "update CLIENTES set CPF = '123456789012' where CODIGO = 1");
    SetOrderName("POSTO VILA NOVA", "5555-0101");
    form_->Verifica_Cliente();
    ASSERT_EQ(form_->DBEdit1->text(), "123456789012");
    form_->DBEdit1Exit();
    EXPECT_EQ(prompts_.texts(), QStringList{kToRegister});
    EXPECT_EQ(RecordedArguments(), (QStringList{"POSTO VILA NOVA", "5555-0101"}));
}

TEST_F(RegisterProgramTest, ACorrectNumberOpensNothing) {
    SetOrderName("POSTO VILA NOVA", "5555-0101");
    form_->Verifica_Cliente();
    ASSERT_EQ(form_->DBEdit1->text(), "11222333000181");
    form_->DBEdit1Exit();
    EXPECT_TRUE(prompts_.texts().isEmpty());
    // Checked at once, without waiting, because nothing should have been started.
    EXPECT_FALSE(QFile::exists(folder_.path() + "/argv.txt"));
}

// A name with quotes and backslashes reaches the program as it is.
TEST_F(RegisterProgramTest, TheButtonHandsOverTheNameUnchanged) {
    SetOrderName("UBS \"SAO\\ JOAO\\", "5555 0101");
    form_->BotCadastroClick();
    EXPECT_EQ(RecordedArguments(), (QStringList{"UBS \"SAO\\ JOAO\\", "5555 0101"}));
}

TEST_F(RegisterProgramTest, AProgramThatCannotStartIsReported) {
    // With the executable gone the start fails, and only the message's text up to the carriage
    // return is compared.
    QFile::remove(ProgramPath("CADCLIEN.EXE"));
    SetOrderName("POSTO VILA NOVA", "5555-0101");
    form_->BotCadastroClick();
    ASSERT_EQ(prompts_.texts().size(), 1);
    EXPECT_TRUE(prompts_.texts()[0].startsWith(
        "Não foi possível iniciar o programa de cadastro de clientes:\r"));
}

TEST_F(HealthUnitTest, ANewUnitsNumberTakesDigitsAndBlanksOnly) {
    SetOrderName("UBS NOVA");
    form_->FormActivate();
    form_->BotCliInsertClick();
    QLineEdit* number = form_->DBEdit4;
    // Letters and dashes are refused and blanks kept, so the five keys leave "1 2".
    for (const char* key : {"1", "a", " ", "-", "2"}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
        QApplication::sendEvent(number, &press);
    }
    EXPECT_EQ(number->text(), "1 2");
    // setText bypasses the key filter; three characters on a new unit give the CNPJ message, as in
    // the length table.
    number->setText("123");
    form_->DBEdit4Exit();
    EXPECT_EQ(prompts_.texts(), QStringList{kCnpjWrong});
}

}  // namespace
}  // namespace velkoran::testing
