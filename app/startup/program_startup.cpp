#include "app/startup/program_startup.h"

#include "app/handle_exception.h"
#include "app/login/login.h"
#include "app/settings/settings_loader.h"
#include "app/shutdown/form_close.h"
#include "app/startup/form_activate.h"
#include "app/startup/form_create.h"
#include "app/startup/form_show.h"
#include "app/startup/program_halt.h"
#include "app/startup/termination_request.h"
#include "app/velkoran_application.h"
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/modules/tdm3.h"
#include "data/modules/tdm4.h"
#include "data/modules/tdm5.h"
#include "data/settings/site_settings.h"
#include "framework/embedded_engine.h"
#include "framework/sql_connection.h"
#include "platform/named_mutex.h"
#include "platform/program_folder.h"
#include "ui/form1/items_grid.h"
#include "ui/form1/login_panel_handlers.h"
#include "ui/form1/order_screen_view.h"
#include "ui/form1/prescriber_fields.h"
#include "ui/form1/tform1.h"
#include "ui/form3/tform3.h"

#include <QFontDatabase>

#include <thread>

namespace velkoran {

namespace {

// The embedded databases live in the folder "data" of the program folder, unless the folder
// was already given (tests give their own).
void PlaceEmbeddedDatabases() {
    if (TSQLConnection::DataFolder().isEmpty()) {
        TSQLConnection::SetDataFolder(ProgramFolder() + QStringLiteral("data"));
    }
}

DatabaseServers SettingsServers() {
    return {Settings().CentralServerAddress, Settings().BackupServerAddress};
}

// The databases the login panel reads are attached while the rest of the program is made; a
// connection to a server is left to its first use, where a failure costs no second wait.
void AttachAhead(TSQLConnection& connection) {
    if (connection.Target().embedded) {
        connection.OpenInBackground();
    }
}

// Creates one part of the program; an error is reported and leaves the part missing, so that
// the parts after it are still created.
template <typename Part, typename Create>
std::unique_ptr<Part> CreateReported(Create create) {
    try {
        return create();
    } catch (const std::exception&) {
        HandleStepException(std::current_exception());
        return nullptr;
    }
}

template <typename Module>
std::unique_ptr<Module> CreateModule() {
    return CreateReported<Module>([] { return std::make_unique<Module>(SettingsServers()); });
}

// The window exists whatever its creation handler meets; an error there is reported, as
// errors of event handlers are.
std::unique_ptr<TForm1> CreateForm1() {
    auto form = std::make_unique<TForm1>();
    TForm1* created = form.get();
    // A show handler that stops half-way leaves no login panel: the clerk is told why and the
    // program ends, rather than leaving a window that can do nothing.
    created->OnShow = [created] {
        try {
            FormShow(*created);
        } catch (const std::exception&) {
            HandleStepException(std::current_exception());
            Halt(kFatalStartStatus);
        }
    };
    created->OnActivate = [] { FormActivate(); };
    // What the clerk is typing into the items grid belongs to the order that closing saves.
    created->OnClose = [created] {
        try {
            CommitTypedItemValue(*created);
        } catch (const std::exception&) {
            // A value that is no quantity is reported; the window closes all the same.
            HandleStepException(std::current_exception());
        }
        FormClose();
    };
    ConnectLoginPanel(*created, [created] { Login(*created); });
    try {
        FormCreate(*created);
    } catch (const std::exception&) {
        HandleStepException(std::current_exception());
    }
    return form;
}

}  // namespace

Program::Program() = default;

Program::~Program() {
    form3.reset();
    screen.reset();
    form1.reset();
    Form3 = nullptr;
    Form1 = nullptr;
    dm3.reset();
    dm2.reset();
    dm.reset();
    dm4.reset();
    dm5.reset();
}

std::unique_ptr<Program> StartProgram(VelkoranApplication& application) {
    CreateNamedMutex(QStringLiteral("InstanciaIniciada"));
    application.setApplicationDisplayName(QStringLiteral("VELKORAN - PedidosK"));
    PlaceEmbeddedDatabases();
    auto program = std::make_unique<Program>();
    try {
        // The first module reads the settings that every module's connection follows.
        program->dm5 = CreateReported<TDM5>([] {
            UseSettings(LoadSettingsFile());
            return std::make_unique<TDM5>(SettingsServers());
        });
    } catch (const SettingsFileFatal&) {
        return nullptr;
    }
    if (program->dm5) {
        AttachAhead(program->dm5->SQLConnection5);
    }
    program->dm4 = CreateModule<TDM4>();
    program->dm = CreateModule<TDM>();
    program->dm2 = CreateModule<TDM2>();
    if (program->dm2) {
        AttachAhead(program->dm2->SQLConnection1);
    }
    program->dm3 = CreateModule<TDM3>();
    program->form1 = CreateForm1();
    Form1 = program->form1.get();
    program->screen = std::make_unique<OrderScreenView>(*program->form1);
    program->form3 = std::make_unique<TForm3>();
    Form3 = program->form3.get();
    if (program->dm && program->dm2)
        BindPrescriberFields(*program->form1, *program->dm, *program->dm2);
    return program;
}

int RunProgram(VelkoranApplication& application) {
    // The system's fonts are listed while the data modules are made: the window's first text
    // then finds them ready. Fonts are made per thread, so only the list is shared.
    const std::jthread fontList([] { QFontDatabase::families(); });
    // Before anything calls into the database client: several copies of the program on one
    // machine share the embedded databases.
    PlaceEmbeddedDatabases();
    PrepareEmbeddedEngine(TSQLConnection::DataFolder() + QStringLiteral("/firebird"));
    // Asked to end, the program closes its main window as a clerk would, which frees the
    // station; a request during start-up is served once the event loop runs.
    RouteTerminationSignals(application);
    const std::unique_ptr<Program> program = StartProgram(application);
    if (!program) {
        return kFatalStartStatus;
    }
    // Shown, the main window is also the active window, as it is on Windows: its activation
    // handler prepares what the login and the order screen need, with or without a window
    // manager to activate it.
    program->form1->show();
    program->form1->activateWindow();
    return application.exec();
}

}  // namespace velkoran
