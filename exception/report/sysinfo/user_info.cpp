/*
 * Answers the report's user, privilege and focused-control values. Account data comes from the
 * password database, with $USER and the library's registry file as fallbacks. Capabilities come
 * from the CapPrm and CapEff lines of /proc/self/status, and the focus fields from what
 * RecordedFocus holds. Every getter runs inside ProtectedGetter, so a throw gives an empty text.
 */
#include "exception/report/sysinfo/user_info.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "exception/base/utils/ini_file.h"
#include "exception/base/utils/library_text.h"
#include "exception/base/utils/strings.h"
#include "exception/report/gui/gui_adapter.h"
#include "exception/report/sysinfo/protected_getter.h"
#include "exception/report/sysinfo/system_sources.h"
#include "exception/report/sysinfo/user_settings.h"

namespace zivovaduv {

namespace {

// The three registry keys RegistryFirst reads: the first two with the same value name, the last
// with its own.
constexpr std::string_view kNTKey = "\\SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION";
constexpr std::string_view kWindowsKey = "\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION";
constexpr std::string_view kSetupKey = "\\SOFTWARE\\MICROSOFT\\MS SETUP (ACME)\\USER INFO";

// The kernel's capability numbers, in order.
constexpr const char* kCapabilityNames[] = {
    "CAP_CHOWN",
    "CAP_DAC_OVERRIDE",
    "CAP_DAC_READ_SEARCH",
    "CAP_FOWNER",
    "CAP_FSETID",
    "CAP_KILL",
    "CAP_SETGID",
    "CAP_SETUID",
    "CAP_SETPCAP",
    "CAP_LINUX_IMMUTABLE",
    "CAP_NET_BIND_SERVICE",
    "CAP_NET_BROADCAST",
    "CAP_NET_ADMIN",
    "CAP_NET_RAW",
    "CAP_IPC_LOCK",
    "CAP_IPC_OWNER",
    "CAP_SYS_MODULE",
    "CAP_SYS_RAWIO",
    "CAP_SYS_CHROOT",
    "CAP_SYS_PTRACE",
    "CAP_SYS_PACCT",
    "CAP_SYS_ADMIN",
    "CAP_SYS_BOOT",
    "CAP_SYS_NICE",
    "CAP_SYS_RESOURCE",
    "CAP_SYS_TIME",
    "CAP_SYS_TTY_CONFIG",
    "CAP_MKNOD",
    "CAP_LEASE",
    "CAP_AUDIT_WRITE",
    "CAP_AUDIT_CONTROL",
    "CAP_SETFCAP",
    "CAP_MAC_OVERRIDE",
    "CAP_MAC_ADMIN",
    "CAP_SYSLOG",
    "CAP_WAKE_ALARM",
    "CAP_BLOCK_SUSPEND",
    "CAP_AUDIT_READ",
    "CAP_PERFMON",
    "CAP_BPF",
    "CAP_CHECKPOINT_RESTORE",
};

// Returns the first non-empty value of the two version keys, in order. When both are empty, the
// setup key's value is returned as it is, possibly empty.
std::string RegistryFirst(std::string_view value, std::string_view setupValue) {
    for (const std::string_view key : {kNTKey, kWindowsKey}) {
        std::string text = ReadRegistryString(key, value);
        if (!text.empty()) {
            return text;
        }
    }
    return ReadRegistryString(kSetupKey, setupValue);
}

std::uint64_t ParseHex(const std::optional<std::string>& text) {
    // A missing line gives 0. strtoull reads hexadecimal digits up to the first other character,
    // so "0000003fffffffff" gives 0x3FFFFFFFFF.
    return text ? std::strtoull(text->c_str(), nullptr, 16) : 0;
}

}  // namespace

std::string GetUserIDText() {
    return ProtectedGetter([] {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        // getpwuid_r fills the entry from the 4096-byte buffer. A failed lookup, or no entry for
        // the uid, falls back to $USER, and an unset $USER gives an empty text.
        if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
            return SystemText(found->pw_name);
        }
        const char* user = std::getenv("USER");
        return SystemText(user != nullptr ? user : "");
    });
}

std::string GetUserNameText() {
    return ProtectedGetter([] {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
            found->pw_gecos != nullptr) {
            const std::string_view gecos = found->pw_gecos;
            // The full name is the comment field up to its first comma, trimmed: "Full Name,Room
            // 4,," gives "Full Name". An empty result falls back to the registered owner.
            std::string fullName = SystemText(Trim(gecos.substr(0, gecos.find(','))));
            if (!fullName.empty()) {
                return fullName;
            }
        }
        return RegistryFirst("RegisteredOwner", "DefName");
    });
}

std::string GetUserEmailText() {
    return ProtectedGetter([] { return ReadUserEmail(); });
}

std::string GetCompanyText() {
    return ProtectedGetter([] { return RegistryFirst("RegisteredOrganization", "DefCompany"); });
}

std::vector<TPrivilege> CapabilityPrivileges(std::uint64_t permitted, std::uint64_t effective) {
    std::vector<TPrivilege> privileges;
    // Bits are visited upward and only permitted ones are listed, so the output is in
    // capability-number order. Permitted 0x3 with effective 0x1 gives CAP_CHOWN ON and
    // CAP_DAC_OVERRIDE OFF, and a bit past the table, such as 41, is named "CAP_41".
    for (int bit = 0; bit < 64; ++bit) {
        const std::uint64_t mask = std::uint64_t{1} << bit;
        if ((permitted & mask) == 0) {
            continue;
        }
        const std::string name = bit < static_cast<int>(std::size(kCapabilityNames))
                                     ? kCapabilityNames[bit]
                                     : "CAP_" + std::to_string(bit);
        privileges.push_back({name, (effective & mask) != 0});
    }
    return privileges;
}

std::string GetPrivilegesText() {
    return ProtectedGetter([] {
        const std::optional<std::string> status = ReadSystemSource("/proc/self/status");
        // Without the status file the text is empty. A file lacking CapPrm parses as 0 and also
        // gives an empty text.
        if (!status) {
            return std::string();
        }
        return FormatPrivileges(
            CapabilityPrivileges(ParseHex(FindKeyValue(*status, "CapPrm", ':')),
                                 ParseHex(FindKeyValue(*status, "CapEff", ':'))));
    });
}

std::string GetFormClassText() {
    // Class names are returned as recorded; only the form and control texts pass through
    // SqueezeControlChars.
    return ProtectedGetter([] { return RecordedFocus().FormClass; });
}

std::string GetFormTextText() {
    return ProtectedGetter([] { return SqueezeControlChars(RecordedFocus().FormText); });
}

std::string GetControlClassText() {
    return ProtectedGetter([] { return RecordedFocus().ControlClass; });
}

std::string GetControlTextText() {
    return ProtectedGetter([] { return SqueezeControlChars(RecordedFocus().ControlText); });
}

}  // namespace zivovaduv
