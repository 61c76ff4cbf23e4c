// Feeds arbitrary bytes to the library's start as its "ZivovaDuv.ini" in the data folder: each
// verdict on a line of the program's section is one line of the library's log, and the
// options the settings leave come back whole from their saved image.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/base/options/site_settings.h"
#include "tests/support/temporary_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zivovaduv;
    // The data folder of the run, gone when it ends.
    static const velkoran::testing::TemporaryHome dataHome("XDG_DATA_HOME");
    std::filesystem::create_directories(dataHome.Path() / "ZivovaDuv");
    std::ofstream(dataHome.Path() / "ZivovaDuv" / kZivovaDuvIniFile,
                  std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    const std::vector<TSiteSettingVerdict> verdicts =
        ApplySiteSettingsFile(options, kZivovaDuvIniFile, "/opt/velkoran/velkoran");
    for (const TSiteSettingVerdict& verdict : verdicts) {
        const std::string line =
            SiteSettingLogText(kZivovaDuvIniFile, "/opt/velkoran/velkoran", verdict);
        const char* expected = verdict.Setting.Name.empty() ? " cannot be read: "
                               : verdict.Taken              ? " taken: "
                                                            : " refused, ";
        if (line.find_first_of("\r\n") != std::string::npos ||
            line.find(expected) == std::string::npos ||
            (!verdict.Taken && verdict.Reason.empty())) {
            std::abort();
        }
    }
    std::vector<std::uint8_t> saved;
    options.SaveToStream(saved);
    TZivovaDuvModuleOptions reloaded("/opt/velkoran/velkoran", false);
    if (reloaded.LoadFromStream(saved, kZivovaDuvDataVersion) != saved.size()) {
        std::abort();
    }
    std::vector<std::uint8_t> again;
    reloaded.SaveToStream(again);
    if (again != saved) {
        std::abort();
    }
    return 0;
}
