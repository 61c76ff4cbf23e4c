#include "exception/capture/modules/processes_list.h"

#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "exception/base/utils/paths.h"
#include "exception/capture/modules/module_texts.h"

namespace zivovaduv {

namespace {

std::string ProcFile(std::uint32_t processId, const char* name) {
    return "/proc/" + std::to_string(processId) + "/" + name;
}

// The fields of /proc/PID/stat after the command name (which may hold blanks), numbered as
// proc(5) numbers them from field 3 on; none when the process has ended. On a busy machine a
// process may end between the opening of its file and the reading, which then fails: that
// must not fail the report that lists it.
std::vector<std::string> StatFields(std::uint32_t processId) {
    const std::optional<std::string> text = ReadWholeFile(ProcFile(processId, "stat"));
    std::vector<std::string> fields;
    const std::size_t close = text ? text->rfind(')') : std::string::npos;
    if (close == std::string::npos) {
        return fields;
    }
    std::istringstream rest(text->substr(close + 1));
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    return fields;
}

}  // namespace

void TZivovaDuvProcessesList::SortByID() {
    std::sort(items_.begin(), items_.end(),
              [](const auto& a, const auto& b) { return a.ProcessID < b.ProcessID; });
}

bool ReadProcessInfo(std::uint32_t processId, TZivovaDuvProcessInfo& info) {
    char path[4096];
    const ssize_t length = readlink(ProcFile(processId, "exe").c_str(), path, sizeof path - 1);
    if (length <= 0) {
        return false;
    }
    info = TZivovaDuvProcessInfo();
    info.ProcessID = processId;
    info.FileName.assign(path, static_cast<std::size_t>(length));
    GetFileVersionInfoText(info.FileName, info.Description, info.Version);
    // Fields 19 nice, 20 number of threads, 24 resident pages, 41 scheduling policy.
    const std::vector<std::string> fields = StatFields(processId);
    const auto field = [&fields](std::size_t number) -> long long {
        return number - 3 < fields.size() ? std::atoll(fields[number - 3].c_str()) : 0;
    };
    if (fields.size() >= 39) {
        info.PriorityClass =
            PriorityClassFromNice(static_cast<int>(field(41)), static_cast<int>(field(19)));
        info.Threads = static_cast<std::uint32_t>(field(20));
        info.Memory = static_cast<std::uint64_t>(field(24)) *
                      static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    }
    return true;
}

std::unique_ptr<TZivovaDuvProcessesList> CreateProcessesList() {
    auto list = std::make_unique<TZivovaDuvProcessesList>();
    DIR* folder = opendir("/proc");
    if (folder == nullptr) {
        return list;
    }
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') {
            continue;
        }
        TZivovaDuvProcessInfo info;
        if (ReadProcessInfo(static_cast<std::uint32_t>(id), info)) {
            list->Add(std::move(info));
        }
    }
    closedir(folder);
    list->SortByID();
    return list;
}

}  // namespace zivovaduv
