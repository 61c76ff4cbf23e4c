/*
 * Collects the report's computer values: machine name, memory, disk, uptime, processor, display,
 * video card and default printer. Each getter runs inside ProtectedGetter and yields an empty text
 * when its source is unreadable. Sources are sysinfo, statvfs on the executable's folder, /proc
 * and /sys files, a short X11 connection of its own, and the CUPS client library loaded with
 * dlopen. Numbers are widened to 64 bits before they are multiplied and then passed to the shared
 * formatters.
 */
#include "exception/report/sysinfo/computer_info.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "exception/base/utils/library_text.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/report/sysinfo/protected_getter.h"
#include "exception/report/sysinfo/system_formats.h"
#include "exception/report/sysinfo/system_sources.h"

namespace zivovaduv {

namespace {

// Measures the file system holding the executable's folder; an empty folder or a failing statvfs
// gives nothing.
std::optional<struct statvfs> ProgramFileSystem() {
    struct statvfs info {};
    const std::string folder = ExtractFilePath(GetExecutableFileName());
    if (folder.empty() || statvfs(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

struct TScreenFacts {
    int Width;
    int Height;
    int Depth;
    int WidthMillimetres;
};

// A short connection of its own, so the program's display connection is never touched
// from the reporting thread.
std::optional<TScreenFacts> ScreenFacts() {
    // Without a DISPLAY value no connection is tried.
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') {
        return std::nullopt;
    }
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        return std::nullopt;
    }
    const int screen = DefaultScreen(display);
    const TScreenFacts facts{DisplayWidth(display, screen), DisplayHeight(display, screen),
                             DefaultDepth(display, screen), DisplayWidthMM(display, screen)};
    // The connection is closed before returning, so none stays open between calls.
    XCloseDisplay(display);
    return facts;
}

// The print system's client library, looked up at run time: a machine without it simply
// has no printer to report.
struct TCupsOption {
    char* Name;
    char* Value;
};
// These layouts are read through pointers returned by the loaded library, so they must match its
// own destination and option structures field for field.
struct TCupsDest {
    char* Name;
    char* Instance;
    int IsDefault;
    int NumOptions;
    TCupsOption* Options;
};
using TCupsGetNamedDest = TCupsDest* (*)(void* http, const char* name, const char* instance);
using TCupsGetOption = const char* (*)(const char* name, int numOptions, TCupsOption* options);
using TCupsFreeDests = void (*)(int numDests, TCupsDest* dests);

}  // namespace

std::string GetComputerNameText() {
    return ProtectedGetter([] { return SystemText(GetComputerName()); });
}

std::string GetTotalMemoryText() {
    return ProtectedGetter([] {
        struct sysinfo info {};
        // Widened to 64 bits before multiplying by mem_unit, so large memory does not overflow.
        return sysinfo(&info) == 0
                   ? FormatMemorySize(static_cast<std::uint64_t>(info.totalram) * info.mem_unit)
                   : std::string();
    });
}

std::string GetFreeMemoryText() {
    return ProtectedGetter([] {
        if (const auto meminfo = ReadSystemSource("/proc/meminfo")) {
            if (const auto available = FindKeyValue(*meminfo, "MemAvailable", ':')) {
                // MemAvailable is given in kB, so 2048 becomes 2097152 bytes; without it the code
                // falls back to sysinfo's freeram.
                return FormatMemorySize(std::strtoull(available->c_str(), nullptr, 10) * 1024);
            }
        }
        struct sysinfo info {};
        return sysinfo(&info) == 0
                   ? FormatMemorySize(static_cast<std::uint64_t>(info.freeram) * info.mem_unit)
                   : std::string();
    });
}

std::string GetTotalDiskText() {
    return ProtectedGetter([] {
        const auto info = ProgramFileSystem();
        // Total size is blocks times fragment size, for the program's file system.
        return info ? FormatDiskSize(static_cast<std::uint64_t>(info->f_blocks) * info->f_frsize)
                    : std::string();
    });
}

std::string GetFreeDiskText() {
    return ProtectedGetter([] {
        const auto info = ProgramFileSystem();
        // f_bavail counts only the blocks available to unprivileged users, so this can be less
        // than the truly free space.
        return info ? FormatDiskSize(static_cast<std::uint64_t>(info->f_bavail) * info->f_frsize)
                    : std::string();
    });
}

std::string GetSystemUpTimeText() {
    return ProtectedGetter([] {
        struct sysinfo info {};
        // Uptime seconds become days for TimeSpanToText, as in the application's uptime.
        return sysinfo(&info) == 0 ? TimeSpanToText(static_cast<double>(info.uptime) / 86400.0)
                                   : std::string();
    });
}

std::string GetProcessorText() {
    return ProtectedGetter([] {
        const std::string cpuinfo = ReadSystemSource("/proc/cpuinfo").value_or("");
        // The model name comes first, then vendor with family, model and stepping ("?" for each
        // missing one), and only then "Unknown processor".
        const std::string model = FindKeyValue(cpuinfo, "model name", ':').value_or("");
        if (!model.empty()) {
            return SystemText(model);
        }
        const std::string vendor = FindKeyValue(cpuinfo, "vendor_id", ':').value_or("");
        if (!vendor.empty()) {
            return vendor + " - Family " + FindKeyValue(cpuinfo, "cpu family", ':').value_or("?") +
                   " Model " + FindKeyValue(cpuinfo, "model", ':').value_or("?") + " Stepping " +
                   FindKeyValue(cpuinfo, "stepping", ':').value_or("?");
        }
        return std::string("Unknown processor");
    });
}

std::string GetDisplayModeText() {
    return ProtectedGetter([] {
        const auto screen = ScreenFacts();
        return screen ? FormatDisplayMode(screen->Width, screen->Height, screen->Depth)
                      : std::string();
    });
}

std::string GetDisplayDPIText() {
    return ProtectedGetter([] {
        const auto screen = ScreenFacts();
        // A width of 0 mm or less is rejected to avoid dividing by zero.
        if (!screen || screen->WidthMillimetres <= 0) {
            return std::string();
        }
        // Pixels per inch from the width: 1920 pixels over 508 mm gives 1920 × 25.4 / 508 = 96.
        return std::to_string(
            std::lround(screen->Width * 25.4 / static_cast<double>(screen->WidthMillimetres)));
    });
}

std::string GetVideoCardText() {
    return ProtectedGetter([] {
        // Only the first DRM card, card0, is examined.
        const auto uevent = ReadSystemSource("/sys/class/drm/card0/device/uevent");
        if (!uevent) {
            return std::string();
        }
        const std::string device = FindKeyValue(*uevent, "PCI_ID", '=').value_or("");
        const std::string driver = FindKeyValue(*uevent, "DRIVER", '=').value_or("");
        // For example "PCI 1002:687F (driver amdgpu - RAM 8192 MB)"; without a PCI_ID the text
        // starts with "card0".
        std::string text =
            (device.empty() ? std::string("card0") : "PCI " + device) + " (driver " + driver;
        if (const auto vram = ReadSystemSource("/sys/class/drm/card0/device/mem_info_vram_total")) {
            text += " - RAM " +
                    std::to_string(std::strtoull(vram->c_str(), nullptr, 10) / 1048576) + " MB";
        }
        return SystemText(text + ")");
    });
}

std::string GetPrinterText() {
    return ProtectedGetter([] {
        // Loaded once and never unloaded: the library keeps per-thread data whose
        // destructors must stay callable for the life of the process.
        static void* const library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return std::string();
        }
        const auto getNamedDest =
            reinterpret_cast<TCupsGetNamedDest>(dlsym(library, "cupsGetNamedDest"));
        const auto getOption = reinterpret_cast<TCupsGetOption>(dlsym(library, "cupsGetOption"));
        const auto freeDests = reinterpret_cast<TCupsFreeDests>(dlsym(library, "cupsFreeDests"));
        std::string text;
        // All three functions must be found; otherwise the text stays empty.
        if (getNamedDest != nullptr && getOption != nullptr && freeDests != nullptr) {
            // A null name asks CUPS for the default destination; the result is freed with
            // freeDests as one destination.
            if (TCupsDest* dest = getNamedDest(nullptr, nullptr, nullptr)) {
                const char* model =
                    getOption("printer-make-and-model", dest->NumOptions, dest->Options);
                text = std::string(dest->Name != nullptr ? dest->Name : "") + " (driver " +
                       (model != nullptr ? model : "") + ")";
                freeDests(1, dest);
            }
        }
        return SystemText(text);
    });
}

}  // namespace zivovaduv
