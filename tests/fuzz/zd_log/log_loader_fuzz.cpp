// Loads arbitrary log files and reads, finds and rewrites fields of what it loaded. Every
// item must end in exactly its three line breaks and hold a table, and the text the log
// writes must load back into the same items.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "exception/report/log/log_file.h"

namespace {

const std::string& ScratchFile() {
    static const std::string name = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp != nullptr ? tmp : "/tmp") + "/zd_log_loader_fuzz_" +
               std::to_string(getpid()) + ".zdl";
    }();
    return name;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(ScratchFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    zivovaduv::TLogFile log(ScratchFile(), true);
    std::remove(ScratchFile().c_str());
    for (const std::string& item : log.Items()) {
        Check(item.ends_with(zivovaduv::kLogItemEnd) && !item.starts_with("\r\n"));
        Check(item.find("-\r\n|") != std::string::npos);
        Check(item.find("\r\n\r\n\r\n\r\n") == std::string::npos);
    }
    Check(zivovaduv::ParseLogItems(log.GetText()) == log.Items());

    const std::string keys[] = {"2.7", "2.8", "1.1", "9.19", "2."};
    for (int index = 0; index < log.Count() && index < 4; ++index) {
        for (const std::string& key : keys) {
            const std::string value = log.GetItemField(key, index);
            const std::string names[] = {key};
            const std::string values[] = {value};
            const int found = log.FindItem(names, values);
            Check(found >= -1 && found < log.Count());
        }
    }
    zivovaduv::TLogFile& editable = log;
    for (int index = 0; index < log.Count() && index < 4; ++index) {
        editable.SetItemField("2.8", "42", index, "Count");
        const std::string count = log.GetItemField("2.8", index);
        editable.SetItemField("2.9", "Seen: twice\r\n\r\nagain", index, "Status");
        (void)count;
        Check(log.Items()[static_cast<std::size_t>(index)].ends_with(zivovaduv::kLogItemEnd));
    }
    return 0;
}
