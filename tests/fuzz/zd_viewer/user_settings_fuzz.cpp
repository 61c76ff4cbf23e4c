// Feeds arbitrary bytes to the report viewer as the user's "ZivovaDuv.ini": the detailed
// dialog's place and size, its list columns and the remembered e-mail address read from it
// whatever it holds, and what was read is read again the same once the viewer saved it (an
// address's stray carriage return saved as a blank).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QRect>

#include "exception/base/utils/ini_file.h"
#include "exception/report/sysinfo/user_settings.h"
#include "exception/report/viewer/dialog_geometry.h"
#include "tests/support/temporary_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zivovaduv;
    // The configuration folder of the run, gone when it ends.
    static const velkoran::testing::TemporaryHome configHome("XDG_CONFIG_HOME");
    const std::string file = UserSettingsFile();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    // A screen of 1280 by 1024 under a panel, and a caption as the dialog has.
    const QRect work(0, 24, 1280, 1000);
    const TDialogCoordinates coordinates = LoadDialogCoordinates(work, 22);
    const int width = ReadColumnWidth("Col4", 200);
    const std::string email = ReadUserEmail();

    SaveDialogCoordinates(coordinates);
    WriteColumnWidth("Col4", width);
    WriteUserEmail(email);
    const TDialogCoordinates again = LoadDialogCoordinates(work, 22);
    if (again.Window != coordinates.Window || again.WindowsState != coordinates.WindowsState ||
        ReadColumnWidth("Col4", 200) != width || ReadUserEmail() != OneLine(email)) {
        std::abort();
    }
    return 0;
}
