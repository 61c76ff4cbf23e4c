/*
 * Formats sizes, versions, priorities, folders and numbers as report text, and reads a module's
 * description and version. GetFileVersionInfoText first looks for a version section in the ELF
 * file. Only when that section is absent does it fall back to the version suffix of the resolved
 * file name. GetApplicationVersion applies the same reading to the running program.
 */
#include "exception/capture/modules/module_texts.h"

#include <sched.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "exception/base/debuginfo/elf_section.h"
#include "exception/base/utils/library_text.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"

namespace zivovaduv {

std::string SizeToKbText(std::uint64_t bytes) {
    if (bytes == 0) {
        return std::string();
    }
    std::uint64_t kb = bytes / 1024;
    const std::uint64_t rest = bytes % 1024;
    // Ties round to even. 1536 bytes gives 1 with remainder 512, and since 1 is odd it becomes 2
    // Kb; 2560 gives 2 with remainder 512 and stays 2 Kb; 1537 has remainder 513 and gives 2 Kb.
    if (rest > 512 || (rest == 512 && kb % 2 == 1)) {
        ++kb;
    }
    return std::to_string(kb) + " Kb";
}

std::string VersionToMask(std::string_view version) {
    const std::size_t first = version.find('.');
    // The second search is skipped when there is no first dot. For "6.4.2", first is 1 and second
    // is 3, so the result is "6.4." plus "x", which is "6.4.x".
    const std::size_t second =
        first == std::string_view::npos ? first : version.find('.', first + 1);
    if (second == std::string_view::npos) {
        return std::string(version);
    }
    return std::string(version.substr(0, second + 1)) + "x";
}

std::string PriorityClassToText(std::uint32_t priorityClass) {
    switch (priorityClass) {
        case kIdlePriorityClass:
            return "Low";
        case kBelowNormalPriorityClass:
            return "Below-Normal";
        case kNormalPriorityClass:
            return "Normal";
        case kAboveNormalPriorityClass:
            return "Above-Normal";
        case kHighPriorityClass:
            return "High";
        case kRealtimePriorityClass:
            return "Real-Time";
        default:
            return std::string();
    }
}

std::uint32_t PriorityClassFromNice(int policy, int nice) {
    if (policy == SCHED_FIFO || policy == SCHED_RR) {
        return kRealtimePriorityClass;
    }
    if (nice <= -10) {
        return kHighPriorityClass;
    }
    if (nice < 0) {
        return kAboveNormalPriorityClass;
    }
    if (nice == 0) {
        return kNormalPriorityClass;
    }
    return nice < 10 ? kBelowNormalPriorityClass : kIdlePriorityClass;
}

std::string ExtractFolder(std::string_view fileName) {
    const std::size_t slash = fileName.rfind('/');
    if (slash == std::string_view::npos) {
        return std::string();
    }
    // A slash at position 0 keeps the root: "/x" gives "/" instead of an empty folder, while
    // "/usr/lib/x.so" gives "/usr/lib".
    return std::string(fileName.substr(0, slash == 0 ? 1 : slash));
}

std::string IntToStrOrUnknown(std::int64_t value) {
    return value == 0 ? "??" : std::to_string(value);
}

void GetFileVersionInfoText(const std::string& fileName, std::string& description,
                            std::string& version) {
    description.clear();
    version.clear();
    // A section that is present wins even when it lacks both lines; both outputs then stay empty
    // and the name fallback is skipped.
    if (const auto resource = ReadElfSection(fileName, kVersionResourceSection)) {
        const std::string text = SystemText(std::string(resource->begin(), resource->end()));
        for (const std::string& line : SplitString(text, "\r\n")) {
            const std::size_t equals = line.find('=');
            const std::string name = line.substr(0, equals);
            // A line without "=" takes its whole text as the name and gets an empty value, so it
            // matches neither key unless the whole line equals one.
            const std::string value =
                equals == std::string::npos ? std::string() : Trim(line.substr(equals + 1));
            if (name == "FileVersion" && value != "0.0.0.0") {
                version = value;
            } else if (name == "FileDescription") {
                description = value;
            }
        }
        return;
    }
    // realpath allocates its result with malloc, so it is released with free; when realpath fails,
    // the name as given is used.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(fileName.c_str(), nullptr),
                                                     &std::free);
    const std::string name = ExtractFileName(real ? std::string(real.get()) : fileName);
    const std::size_t so = name.find(".so.");
    if (so != std::string::npos) {
        // Takes everything after the first ".so."; a name without it leaves the version empty.
        version = name.substr(so + 4);
    }
}

std::string GetApplicationVersion() {
    std::string description;
    std::string version;
    GetFileVersionInfoText(GetExecutableFileName(), description, version);
    return version;
}

}  // namespace zivovaduv
