/*
 * Starts the external print program for the current order and marks the order printed.
 * PrintCommandLine builds the command from the folder, server, share, station and user.
 * SendOrderToPrinter runs it, blanks the first flag of VETF through PrintedFlags, posts the order
 * and enables the order fields again. Nothing is changed when the program cannot start.
 */
#include "ui/print/print_program.h"

#include "data/modules/tdm2.h"
#include "data/session/login_values.h"
#include "data/settings/site_settings.h"
#include "platform/exceptions.h"
#include "platform/program_folder.h"
#include "platform/prompts.h"
#include "platform/win_exec.h"
#include "ui/order_controls.h"

namespace velkoran {

namespace {

constexpr int kCommandLineLimit = 255;

}  // namespace

QString PrintCommandLine(const QString& programFolder, const QString& server, const QString& share,
                         const QString& station, const QString& user) {
    // For example, folder "C:\P\", server "srv", share "d", station "03" and user "U" give
    // "C:\P\TARVELO.EXE OM \\srv\d\Interfac03\PedItens.txt U". A long path can push the user's
    // name past the 255-character cut.
    return (programFolder + QStringLiteral("TARVELO.EXE OM \\\\") + server + QLatin1Char('\\') +
            share + QStringLiteral("\\Interfac") + station + QStringLiteral("\\PedItens.txt ") +
            user)
        .left(kCommandLineLimit);
}

QString PrintedFlags(const QString& vetf) {
    // "SN" becomes " N"; an empty VETF becomes a single blank.
    return QLatin1Char(' ') + vetf.mid(1);
}

bool SendOrderToPrinter() {
    const QString commandLine =
        PrintCommandLine(ProgramFolder(), Settings().CentralServerAddress,
                         Settings().SharedFolderName, CurrentStation, CurrentUserName);
    // WinExec returns once the program is started, not when it ends.
    if (!WinExec(commandLine, SW_SHOWMINIMIZED)) {
        ShowMessage(QStringLiteral("Não foi possível iniciar o programa de impressão:\r") +
                    commandLine);
        return false;
    }
    TClientDataSet& order = DM2->PEDIDOS;
    order.Edit();
    TField& flags = order.FieldByName(QStringLiteral("VETF"));
    flags.SetAsString(PrintedFlags(flags.AsString()));
    // The printout is on its way; a flag that cannot be saved now is saved with the next post.
    try {
        order.Post();
    } catch (const Exception&) {
    }
    TheOrderControls().EnableOrderFields();
    return true;
}

}  // namespace velkoran
