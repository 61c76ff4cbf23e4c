// Writes the stored-data block of a linked program or shared object from its DWARF data.
// The build adds the block to the file as its "ELDATA" section, which strip keeps.
//
//   velkoran-debugdata PROGRAM BLOCK [--pass-phrase TEXT] [--hide-pass-phrase]
//                      [--options IMAGE | --site-settings FILE] [--leak-options BITS]
//
// --site-settings stores the library's default options with the settings of FILE's section
// named after the program set over them (the same names the library's "ZivovaDuv.ini" takes).
// --leak-options stores what the leak catcher does in a program that links it (1 catch,
// 2 fold owned blocks, 8 group equal leaks, 16 report overruns and double frees).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "exception/base/debugdata/stored_data_writer.h"
#include "exception/base/options/module_options.h"
#include "exception/base/options/site_settings.h"
#include "tools/debugdata/dwarf_model.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + fileName);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's modification time as a date-time: days since 30 December 1899.
double FileDateTime(const std::string& fileName) {
    struct stat status {};
    if (stat(fileName.c_str(), &status) != 0) {
        return 0;
    }
    constexpr double kUnixEpochDays = 25569.0;
    return kUnixEpochDays + static_cast<double>(status.st_mtime) / 86400.0;
}

std::vector<std::uint8_t> SiteOptionsImage(const std::string& settingsFile,
                                           const std::string& program) {
    if (access(settingsFile.c_str(), R_OK) != 0) {
        throw std::runtime_error("cannot open " + settingsFile);
    }
    zivovaduv::TZivovaDuvModuleOptions options("", false);
    // A setting the library would refuse at run time fails the build instead of shipping.
    for (const zivovaduv::TSiteSettingVerdict& verdict :
         zivovaduv::ApplySiteSettingsFile(options, settingsFile, program)) {
        if (!verdict.Taken) {
            throw std::runtime_error(zivovaduv::SiteSettingLogText(settingsFile, program, verdict));
        }
    }
    std::vector<std::uint8_t> image;
    options.SaveToStream(image);
    return image;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: velkoran-debugdata PROGRAM BLOCK [--pass-phrase TEXT] "
                 "[--hide-pass-phrase] [--options IMAGE | --site-settings FILE] "
                 "[--leak-options BITS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    const std::string program = argv[1];
    const std::string output = argv[2];
    zivovaduv::TStoredBlockSettings settings;
    settings.PassPhrase = "ZivovaDuv";
    try {
        for (int i = 3; i < argc; ++i) {
            const std::string argument = argv[i];
            if (argument == "--pass-phrase" && i + 1 < argc) {
                settings.PassPhrase = argv[++i];
            } else if (argument == "--hide-pass-phrase") {
                settings.StorePassPhrase = false;
            } else if (argument == "--options" && i + 1 < argc) {
                settings.OptionsImage = ReadFile(argv[++i]);
            } else if (argument == "--site-settings" && i + 1 < argc) {
                settings.OptionsImage = SiteOptionsImage(argv[++i], program);
            } else if (argument == "--leak-options" && i + 1 < argc) {
                const unsigned long bits = std::stoul(argv[++i]);
                if (bits > 255) {
                    return Usage();
                }
                settings.LeakOptions = static_cast<std::uint8_t>(bits);
            } else {
                return Usage();
            }
        }
        settings.LinkTime = FileDateTime(program);
        const std::vector<std::uint8_t> block =
            zivovaduv::BuildStoredDataBlock(zivovaduv::ReadDwarfModel(program), settings);
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size()));
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + output);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velkoran-debugdata: %s\n", error.what());
        return 1;
    }
    return 0;
}
