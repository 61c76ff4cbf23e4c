// One copy of the program at a station, for tests of several stations at once.
//
//   login_station <program folder> <name> <password> [yes|no]...
//
// Starts the program from the program folder (its settings file names the server) and reports
// "READY" once its window is up. At the first line on standard input it logs the user in on
// the login panel with the answers given to its questions, and reports, one line each:
//   PROMPT <text>     every message and question, in order (CR shown as "|")
//   STATION <code>    the station taken, empty when none
//   OPEN <0|1>        whether the main window is still open
// Then, while the window is open, each line "orders <n> <tag>" takes n orders one after the
// other, as "&Abrir Pedido" does, each with one item described by the tag, and reports
// "ORDER <number>" for each and "DONE" after them. Any other line closes the window, and
// "CLOSED" follows.
#include "app/startup/program_startup.h"
#include "app/velkoran_application.h"
#include "data/modules/tdm2.h"
#include "data/session/login_values.h"
#include "platform/program_folder.h"
#include "platform/scripted_prompts.h"
#include "ui/form1/open_order.h"
#include "ui/form1/tform1.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <iostream>
#include <string>

using namespace velkoran;

namespace {

void Report(const char* key, const QString& value) {
    std::printf("%s %s\n", key, qPrintable(QString(value).replace(QLatin1Char('\r'), '|')));
    std::fflush(stdout);
}

QString ReadLine() {
    std::string line;
    std::getline(std::cin, line);
    return QString::fromStdString(line);
}

void WaitForLine() {
    ReadLine();
}

// A new order as "&Abrir Pedido" starts it, and its first item; the item's post saves both.
int TakeOrderWithOneItem(TForm1& form, const QString& tag) {
    OpenNewOrder(form);
    TClientDataSet& items = DM2->ITENS;
    items.Append();
    items.FieldByName(QStringLiteral("CODPROD")).SetAsString(QStringLiteral("7891000000011"));
    items.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(tag);
    items.Post();
    QCoreApplication::processEvents();
    return DM2->PEDIDOS.FieldByName(QStringLiteral("NPEDIDO")).AsInteger();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: login_station <folder> <name> <password> [yes|no]...\n");
        return 2;
    }
    VelkoranApplication application(argc, argv);
    ScriptedPrompts prompts([](const QString& problem) { Report("UNEXPECTED", problem); });
    for (int i = 4; i < argc; ++i) {
        prompts.answer(QByteArray(argv[i]) == "yes" ? mrYes : mrNo);
    }
    ScopedPrompts installed(prompts);
    setProgramFolder(QString::fromLocal8Bit(argv[1]) + QLatin1Char('/'));

    const std::unique_ptr<Program> program = StartProgram(application);
    if (!program || !program->form1) {
        return 3;
    }
    TForm1& form = *program->form1;
    form.show();
    form.activateWindow();
    const QDeadlineTimer deadline(10000);
    while (!form.isActiveWindow() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    for (const PromptRecord& record : prompts.records()) {
        Report("PROMPT", record.text);
    }
    Report("READY", {});
    WaitForLine();
    const std::size_t shown = prompts.records().size();
    form.login.EditNome->setText(QString::fromLocal8Bit(argv[2]));
    form.login.EditSenhaU->setText(QString::fromLocal8Bit(argv[3]));
    form.login.BotOkSenha->click();
    QCoreApplication::processEvents();

    for (std::size_t i = shown; i < prompts.records().size(); ++i) {
        Report("PROMPT", prompts.records()[i].text);
    }
    Report("STATION", CurrentStation);
    Report("OPEN", form.isVisible() ? QStringLiteral("1") : QStringLiteral("0"));
    while (form.isVisible()) {
        const QStringList command = ReadLine().split(QLatin1Char(' '));
        if (command.size() != 3 || command[0] != QLatin1String("orders")) {
            form.close();
            Report("CLOSED", {});
            break;
        }
        for (int i = 0; i < command[1].toInt(); ++i) {
            Report("ORDER", QString::number(TakeOrderWithOneItem(form, command[2])));
        }
        Report("DONE", {});
    }
    return 0;
}
