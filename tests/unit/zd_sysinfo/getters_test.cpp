/*
 * Tests the getters that read the machine for the system report, with loose checks on the real
 * machine and exact ones under a fake root. TFakeRoot points the source reader at a temporary
 * folder for its lifetime, so files written into it stand in for /proc, /sys and /etc; its
 * destructor resets the root before removing the folder. The focus tests install a fake GUI
 * adapter, record a snapshot and read the stored texts back. For that reason, RecordFocusSnapshot
 * is called again after every change to the adapter.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "exception/base/errors.h"
#include "exception/report/gui/gui_adapter.h"
#include "exception/report/sysinfo/application_info.h"
#include "exception/report/sysinfo/computer_info.h"
#include "exception/report/sysinfo/network_info.h"
#include "exception/report/sysinfo/os_info.h"
#include "exception/report/sysinfo/system_sources.h"
#include "exception/report/sysinfo/user_info.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;

// A folder standing in for the root of /proc, /sys and /etc while a test runs.
class TFakeRoot {
  public:
    TFakeRoot() {
        std::string pattern = (fs::temp_directory_path() / "zdsysinfo-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder, so the pattern's buffer is
        // passed as writable data.
        FFolder = mkdtemp(pattern.data());
        SetSystemSourceRoot(FFolder);
    }
    ~TFakeRoot() {
        // An empty root sends the getters back to the real files before the folder is removed.
        SetSystemSourceRoot("");
        fs::remove_all(FFolder);
    }
    void Write(const std::string& path, const std::string& content) {
        // Paths start with a slash, so plain concatenation puts them under the folder.
        const fs::path file = FFolder + path;
        fs::create_directories(file.parent_path());
        // Binary mode keeps embedded NUL bytes, such as those in the cmdline contents.
        std::ofstream(file, std::ios::binary) << content;
    }

  private:
    std::string FFolder;
};

bool Matches(const std::string& text, const char* pattern) {
    return std::regex_match(text, std::regex(pattern));
}

double Number(const std::string& text) {
    // stod stops at the first character that cannot continue the number, so "341 Mb" gives 341.
    return std::stod(text);
}

TEST(TSystemInfoTest, SaneValuesOnThisMachine) {
    passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(GetUserIDText(), user->pw_name);
    EXPECT_EQ(GetComputerNameText().empty(), false);
    // The computer name is expected to be at most 15 characters long.
    EXPECT_LE(GetComputerNameText().size(), 15u);

    EXPECT_TRUE(Matches(GetTotalMemoryText(), "[1-9][0-9]* Mb")) << GetTotalMemoryText();
    EXPECT_TRUE(Matches(GetFreeMemoryText(), "[0-9]+ Mb")) << GetFreeMemoryText();
    // Free memory and free disk must not exceed their totals; Number compares only the numeric
    // part.
    EXPECT_LE(Number(GetFreeMemoryText()), Number(GetTotalMemoryText()));
    EXPECT_TRUE(Matches(GetTotalDiskText(), "[0-9]+(\\.[0-9]{1,2})? Gb")) << GetTotalDiskText();
    EXPECT_TRUE(Matches(GetFreeDiskText(), "[0-9]+(\\.[0-9]{1,2})? Gb")) << GetFreeDiskText();
    EXPECT_LE(Number(GetFreeDiskText()), Number(GetTotalDiskText()));
    EXPECT_TRUE(Matches(GetSystemUpTimeText(), ".*[0-9]+ seconds?")) << GetSystemUpTimeText();
    EXPECT_FALSE(GetProcessorText().empty());

    EXPECT_FALSE(GetOSTypeText().empty());
    EXPECT_FALSE(GetOSBuildText().empty());
    EXPECT_FALSE(GetOSLanguageText().empty());
    EXPECT_EQ(GetOSCharsetText(), "0");

    EXPECT_TRUE(Matches(GetStartDateText(),
                        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat), [1-9][0-9]? [A-Z][a-z]{2} [0-9]{4} "
                        "[0-9]{2}:[0-9]{2}:[0-9]{2} [-+][0-9]{4}"))
        << GetStartDateText();
    // The library came up with this test's process, a moment ago.
    EXPECT_TRUE(Matches(GetUpTimeText(std::time(nullptr) + 90), "1 minute, 3[0-2] seconds"))
        << GetUpTimeText(std::time(nullptr) + 90);
    EXPECT_EQ(GetApplicationNameText(), "test_zd_sysinfo");
    // This program is stamped at link time like the pharmacy program.
    EXPECT_EQ(GetCompilationDateText().empty(), false);

    const TNetworkTexts network = GetNetworkTexts();
    const std::size_t adapters = ReadNetworkAdapters().size();
    const char* onePattern = "[0-9]{3}\\.[0-9]{3}\\.[0-9]{3}\\.[0-9]{3}";
    if (adapters > 0) {
        // With two adapters the pattern reads one address, then exactly one " - " followed by
        // another address.
        const std::string list = std::string("(") + onePattern + ")( - " + onePattern + "){" +
                                 std::to_string(adapters - 1) + "}";
        for (const std::string& text :
             {network.IPAddress, network.Submask, network.Gateway, network.DNS1, network.DNS2}) {
            EXPECT_TRUE(Matches(text, list.c_str())) << text;
        }
        // Each DHCP entry is 15 characters and each separator 3, so two adapters give 33.
        EXPECT_EQ(network.DHCP.size(), adapters * 15 + (adapters - 1) * 3);
    }

    // No print server runs here: no default printer.
    if (!fs::exists("/run/cups/cups.sock")) {
        EXPECT_EQ(GetPrinterText(), "");
    }
}

TEST(TSystemInfoTest, QuietWhenTheSourcesAreMissing) {
    TFakeRoot root;
    // With an empty fake root the readers give empty texts or fixed fallbacks instead of throwing.
    EXPECT_EQ(GetParametersText(), "");
    EXPECT_EQ(GetPrivilegesText(), "");
    EXPECT_EQ(GetProcessorText(), "Unknown processor");
    EXPECT_EQ(GetVideoCardText(), "");
    // Free memory still comes out as a number with no file under the fake root.
    EXPECT_TRUE(Matches(GetFreeMemoryText(), "[0-9]+ Mb"));
    // Without os-release the kernel names the system.
    EXPECT_TRUE(Matches(GetOSTypeText(), "Linux .+")) << GetOSTypeText();
    EXPECT_FALSE(GetOSLanguageText().empty());
    EXPECT_NO_THROW(GetNetworkTexts());
    EXPECT_NO_THROW(GetDisplayModeText());
}

TEST(TSystemInfoTest, ReadsTheSources) {
    TFakeRoot root;
    // The length is given because the contents hold NUL bytes that would end a plain literal. The
    // first word is the program and is left out, each argument is quoted, and an empty argument
    // stays as "".
    root.Write("/proc/self/cmdline", std::string("prog\0a b\0\0-x\0", 13));
    // CapPrm 0xC00 sets bits 10 and 11 and CapEff 0x400 only bit 10, giving one capability on and
    // one off.
    root.Write("/proc/self/status",
               "Name:\tprog\nCapPrm:\t0000000000000c00\nCapEff:\t0000000000000400\n");
    root.Write("/proc/cpuinfo",
               "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\n"
               "model\t\t: 158\nstepping\t: 10\n");
    root.Write("/etc/os-release",
               "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    root.Write("/etc/default/locale", "LANG=pt_BR.UTF-8\n");
    root.Write("/sys/class/drm/card0/device/uevent", "DRIVER=amdgpu\nPCI_ID=1002:73FF\n");
    // 8573157376 bytes divided by 1048576 is exactly 8176, the megabytes shown.
    root.Write("/sys/class/drm/card0/device/mem_info_vram_total", "8573157376\n");

    EXPECT_EQ(GetParametersText(), "\"a b\" \"\" \"-x\"");
    EXPECT_EQ(GetPrivilegesText(),
              "CAP_NET_BIND_SERVICE            - ON\r\nCAP_NET_BROADCAST               - OFF");
    EXPECT_EQ(GetProcessorText(), "GenuineIntel - Family 6 Model 158 Stepping 10");
    EXPECT_EQ(GetOSTypeText(), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(GetOSLanguageText(), "pt_BR.UTF-8");
    EXPECT_EQ(GetVideoCardText(), "PCI 1002:73FF (driver amdgpu - RAM 8176 MB)");

    // The files are rewritten and read again, so the getters reread their sources on each call; a
    // model name line takes the place of the vendor, family, model and stepping fields.
    root.Write("/proc/self/cmdline", std::string("prog\0", 5));
    root.Write("/proc/cpuinfo", "model name\t: AMD Ryzen 7 5800X 8-Core Processor\n");
    EXPECT_EQ(GetParametersText(), "");
    EXPECT_EQ(GetProcessorText(), "AMD Ryzen 7 5800X 8-Core Processor");
}

TEST(TSystemInfoTest, BuildStamp) {
    // A decimal count of seconds with a trailing newline parses; empty text, non-digits and a
    // value this large give 0.
    EXPECT_EQ(ParseBuildStamp("1796461200\n"), 1796461200);
    EXPECT_EQ(ParseBuildStamp(""), 0);
    EXPECT_EQ(ParseBuildStamp("soon"), 0);
    EXPECT_EQ(ParseBuildStamp("99999999999999"), 0);
}

void ModuleMark() {}

TEST(TSystemInfoTest, ExceptionModule) {
    // An address inside this program names the program's own module, and 0 gives empty texts.
    EXPECT_EQ(GetExceptionModuleText(reinterpret_cast<std::uintptr_t>(&ModuleMark)),
              "test_zd_sysinfo");
    EXPECT_EQ(GetExceptionModuleText(0), "");
    EXPECT_EQ(GetExceptionModuleVersionText(0), "");
}

// Stands in for the GUI: returns Snapshot, or throws when Raise is set, to test that a failing
// adapter leaves the focus texts empty.
class TFakeGuiAdapter : public TZivovaDuvGuiAdapter {
  public:
    TZivovaDuvFocusSnapshot Snapshot;
    bool Raise = false;
    TZivovaDuvFocusSnapshot TakeFocusSnapshot() override {
        if (Raise) {
            throw std::runtime_error("window gone");
        }
        return Snapshot;
    }
};

TEST(TSystemInfoTest, ActiveControlsComeFromTheAdapter) {
    TFakeGuiAdapter adapter;
    // Fields in order: form class, form text, control class, control text, an empty member and the
    // password flag.
    adapter.Snapshot = {"TForm1", "VELKORAN -\r\nPedidosK", "QLineEdit", "Senha\tsecreta", {},
                        false};
    SetGuiAdapter(&adapter);
    RecordFocusSnapshot();
    EXPECT_EQ(GetFormClassText(), "TForm1");
    // Line breaks and tabs in texts become single spaces, with CR LF counting as one break.
    EXPECT_EQ(GetFormTextText(), "VELKORAN - PedidosK");
    EXPECT_EQ(GetControlClassText(), "QLineEdit");
    EXPECT_EQ(GetControlTextText(), "Senha secreta");

    adapter.Snapshot.ControlText = "1234";
    adapter.Snapshot.ControlIsPassword = true;
    RecordFocusSnapshot();
    // A password control's text is replaced by one asterisk per character, so four digits give
    // four.
    EXPECT_EQ(GetControlTextText(), "****");

    adapter.Raise = true;
    // The adapter throws, and the recorded texts are cleared rather than kept from the last
    // snapshot.
    RecordFocusSnapshot();
    EXPECT_EQ(GetFormClassText(), "");
    EXPECT_EQ(GetControlTextText(), "");

    // Clearing the adapter also keeps the global from pointing at this local after the test ends;
    // with no adapter the texts are empty.
    SetGuiAdapter(nullptr);
    RecordFocusSnapshot();
    EXPECT_EQ(GetFormClassText(), "");
}

}  // namespace
}  // namespace zivovaduv
