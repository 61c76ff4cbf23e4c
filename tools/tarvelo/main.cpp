// Stand-in for the print program the order screen starts:
//
//   TARVELO.EXE OM \\server\share\InterfacNN\PedItens.txt User Name
//
// It takes the print file through the share (whose root is this program's folder, as for the
// order screen) and hands it to the system's default printer queue with lp. Without a
// default printer, or when lp fails, the printout is kept as a copy in the folder "Impressos"
// next to the program. Every job is logged to "Impressos/TARVELO.log": the time, the
// arguments as received and where the printout went.
#include "platform/program_folder.h"
#include "platform/share_path.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace {

using namespace velkoran;

QString outputFolder() {
    return ProgramFolder() + QStringLiteral("Impressos");
}

void logJob(const QStringList& arguments, const QString& outcome) {
    QDir().mkpath(outputFolder());
    QFile log(outputFolder() + QStringLiteral("/TARVELO.log"));
    if (!log.open(QIODevice::Append)) {
        return;
    }
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                         QLatin1Char('\t') + arguments.join(QLatin1Char('\t')) +
                         QStringLiteral("\t-> ") + outcome + QLatin1Char('\n');
    log.write(line.toUtf8());
}

bool hasDefaultPrinter() {
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    if (!lpstat.waitForFinished(10000) || lpstat.exitStatus() != QProcess::NormalExit ||
        lpstat.exitCode() != 0) {
        return false;
    }
    return lpstat.readAllStandardOutput().contains("system default destination:");
}

bool sendToPrinter(const QString& file, const QString& user) {
    QProcess lp;
    lp.start(QStringLiteral("lp"),
             {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("Pedido ") + user, file});
    return lp.waitForFinished(-1) && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
}

// A copy named by the time and the process, so jobs never overwrite one another.
QString keepCopy(const QString& file) {
    QDir().mkpath(outputFolder());
    const QString name =
        QStringLiteral("PedItens-%1-%2.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")))
            .arg(getpid());
    return QFile::copy(file, outputFolder() + QLatin1Char('/') + name) ? name : QString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2 || arguments[0] != QStringLiteral("OM")) {
        logJob(arguments, QStringLiteral("refused: expected OM and the print file"));
        return 2;
    }
    const QString file = localPathOfShare(arguments[1]);
    if (file.isEmpty() || !QFile::exists(file)) {
        logJob(arguments, QStringLiteral("print file not found"));
        return 1;
    }
    const QString user = arguments.mid(2).join(QLatin1Char(' '));
    if (hasDefaultPrinter() && sendToPrinter(file, user)) {
        logJob(arguments, QStringLiteral("lp"));
        return 0;
    }
    const QString copy = keepCopy(file);
    if (copy.isEmpty()) {
        logJob(arguments, QStringLiteral("copy failed"));
        return 1;
    }
    logJob(arguments, copy);
    return 0;
}
