#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

// A zip archive's entries as the reference "unzip" tool reads them.
namespace zivovaduv::test {

inline std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[4096];
    for (std::size_t count; (count = fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        output.append(chunk, count);
    }
    pclose(pipe);
    return output;
}

// Entry name to bytes; empty when the archive cannot be read.
inline std::map<std::string, std::string> ZipEntries(const std::string& archive,
                                                     const std::string& password = "") {
    std::map<std::string, std::string> entries;
    std::istringstream names(CommandOutput("unzip -Z1 '" + archive + "' 2>/dev/null"));
    for (std::string name; std::getline(names, name);) {
        entries[name] =
            CommandOutput("unzip -p " + (password.empty() ? "" : "-P '" + password + "' ") + "'" +
                          archive + "' '" + name + "' 2>/dev/null");
    }
    return entries;
}

}  // namespace zivovaduv::test
