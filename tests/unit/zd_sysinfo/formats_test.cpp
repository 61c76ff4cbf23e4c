/*
 * Tests the pure formatters behind the system report: mail-style dates and zone offsets, memory
 * and disk sizes, IP addresses and flag columns, capability lists, network adapter columns, and
 * the parsers for the route table and the resolver file. Every input is built in the test, apart
 * from one case that sets TZ to format a moment in local time, so the results depend on no state
 * of the machine.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "exception/base/utils/mail_date.h"
#include "exception/report/sysinfo/network_info.h"
#include "exception/report/sysinfo/system_formats.h"
#include "exception/report/sysinfo/user_info.h"

namespace zivovaduv {
namespace {

std::tm LocalTime(int year, int month, int day, int hour, int minute, int second, int weekday,
                  long offsetMinutes) {
    // Only the fields the formatter reads are set; the weekday is given by hand because nothing
    // normalises the struct, and tm_gmtoff takes seconds, so the minute offset is multiplied by
    // 60.
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    time.tm_wday = weekday;
    time.tm_gmtoff = offsetMinutes * 60;
    return time;
}

TEST(TMailDateTest, ZoneKeepsItsMinutes) {
    struct TCase {
        long Minutes;
        const char* Zone;
    } const cases[] = {
        {0, "+0000"},   {120, "+0200"},  {-180, "-0300"}, {600, "+1000"},
        {330, "+0530"}, {-570, "-0930"}, {345, "+0545"},  {-30, "-0030"},
    };
    // Offsets are minutes east of UTC, written as sign, hours and minutes: 330 gives +0530, and
    // -30 gives -0030, keeping the minus though the hours are zero.
    for (const TCase& test : cases) {
        EXPECT_EQ(FormatZoneText(test.Minutes), test.Zone) << test.Minutes;
    }
}

TEST(TMailDateTest, Layout) {
    // The day of the month has no leading zero, while hours, minutes and seconds always have two
    // digits.
    EXPECT_EQ(FormatMailDate(LocalTime(2026, 12, 5, 14, 30, 0, 6, 60)),
              "Sat, 5 Dec 2026 14:30:00 +0100");
    EXPECT_EQ(FormatMailDate(LocalTime(2027, 1, 17, 3, 4, 5, 0, -180)),
              "Sun, 17 Jan 2027 03:04:05 -0300");

    // A moment in a zone half an hour off the hour.
    const char* saved = std::getenv("TZ");
    // In a POSIX TZ value the offset is counted westward, so -5:30 puts local time five and a half
    // hours ahead of UTC.
    setenv("TZ", "IST-5:30", 1);
    // tzset makes the library reread TZ; it runs again after the restore so that later tests see
    // the previous zone.
    tzset();
    EXPECT_EQ(FormatMailDate(std::time_t{1796461200}), "Sat, 5 Dec 2026 14:30:00 +0530");
    saved != nullptr ? setenv("TZ", saved, 1) : unsetenv("TZ");
    tzset();
}

TEST(TSystemFormatsTest, Sizes) {
    const std::uint64_t mb = 1048576;
    const std::uint64_t gb = 1073741824;
    struct TCase {
        std::uint64_t Bytes;
        const char* Memory;
        const char* Disk;
    } const cases[] = {
        {0, "0 Mb", "0 Gb"},
        {mb + mb / 2, "2 Mb", "0 Gb"},  // halves go to the even number
        {2 * mb + mb / 2, "2 Mb", "0 Gb"},
        {2 * mb + mb / 2 + 1, "3 Mb", "0 Gb"},
        {2 * gb, "2048 Mb", "2 Gb"},
        {gb + gb / 4, "1280 Mb", "1.25 Gb"},
        {gb + gb / 2, "1536 Mb", "1.5 Gb"},
        {gb / 3, "341 Mb", "0.33 Gb"},
        {1000 * gb - 1, "1024000 Mb", "1000 Gb"},
    };
    // Memory rounds to whole megabytes with halves to even, so 1.5 Mb gives 2 and 2.5 Mb gives 2.
    // Disk shows gigabytes with at most two decimals and no trailing zeros, so a quarter more than
    // 1 Gb is 1.25, and one byte short of 1000 Gb rounds up to 1000.
    for (const TCase& test : cases) {
        EXPECT_EQ(FormatMemorySize(test.Bytes), test.Memory) << test.Bytes;
        EXPECT_EQ(FormatDiskSize(test.Bytes), test.Disk) << test.Bytes;
    }
}

TEST(TSystemFormatsTest, AddressesAndFlags) {
    // Octets are taken from the most significant byte down, each zero-padded to three digits:
    // 0xC0A80105 is 192.168.001.005.
    EXPECT_EQ(FormatIPAddress(0xC0A80105), "192.168.001.005");
    EXPECT_EQ(FormatIPAddress(0), "000.000.000.000");
    EXPECT_EQ(FormatIPAddress(0xFFFFFF00), "255.255.255.000");
    // DHCP texts are padded to 15 characters so that columns line up when joined.
    EXPECT_EQ(FormatDHCP(true), "ON             ");
    EXPECT_EQ(FormatDHCP(false), "OFF            ");
    EXPECT_EQ(FormatDisplayMode(1920, 1080, 24), "1920 x 1080, 24 bit");
    EXPECT_EQ(JoinEntries({}), "");
    EXPECT_EQ(JoinEntries({"a", "b", "c"}), "a - b - c");
}

TEST(TSystemFormatsTest, Privileges) {
    EXPECT_EQ(FormatPrivileges({}), "");
    // Names are padded to 32 characters before "- ON" or "- OFF"; a longer name is kept whole with
    // a single space after it, and lines are joined by CRLF with none after the last.
    EXPECT_EQ(
        FormatPrivileges({{"CAP_CHOWN", true}, {"CAP_A_NAME_LONGER_THAN_31_CHARACTERS", false}}),
        "CAP_CHOWN                       - ON\r\n"
        "CAP_A_NAME_LONGER_THAN_31_CHARACTERS - OFF");

    // The first mask lists the capabilities and the second marks which are on. Bits 0, 2 and 63
    // are set in the first, and only bit 0 in the second; bit 63 has no name and becomes CAP_63.
    const auto privileges = CapabilityPrivileges(0x8000000000000005ull, 0x1);
    ASSERT_EQ(privileges.size(), 3u);
    EXPECT_EQ(privileges[0].Name, "CAP_CHOWN");
    EXPECT_TRUE(privileges[0].Enabled);
    EXPECT_EQ(privileges[1].Name, "CAP_DAC_READ_SEARCH");
    EXPECT_FALSE(privileges[1].Enabled);
    EXPECT_EQ(privileges[2].Name, "CAP_63");
    EXPECT_EQ(CapabilityPrivileges(1ull << 40, 0)[0].Name, "CAP_CHECKPOINT_RESTORE");
}

TEST(TNetworkInfoTest, FormatsEveryAdapter) {
    EXPECT_EQ(FormatNetwork({}).IPAddress, "");
    // Each adapter gives its name, address, mask, gateway, two name servers and DHCP flag; every
    // column joins the adapters' values with " - ".
    const TNetworkTexts texts = FormatNetwork({
        {"eth0", 0xC0A80105, 0xFFFFFF00, 0xC0A80101, 0x08080808, 0, true},
        {"eth1", 0x0A000002, 0xFF000000, 0, 0, 0, false},
    });
    EXPECT_EQ(texts.IPAddress, "192.168.001.005 - 010.000.000.002");
    EXPECT_EQ(texts.Submask, "255.255.255.000 - 255.000.000.000");
    EXPECT_EQ(texts.Gateway, "192.168.001.001 - 000.000.000.000");
    EXPECT_EQ(texts.DNS1, "008.008.008.008 - 000.000.000.000");
    EXPECT_EQ(texts.DNS2, "000.000.000.000 - 000.000.000.000");
    EXPECT_EQ(texts.DHCP, "ON              - OFF            ");
}

TEST(TNetworkInfoTest, ReadsRoutesAndNameServers) {
    const std::string routes =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
        "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"
        "eth0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\n"
        "wlan0\t00000000\t0100000A\t0003\t0\t0\t600\t00000000\n";
    // Route fields are hex in the kernel's byte order, so 0101A8C0 reads back as 0xC0A80101; only
    // the line with destination 00000000 for the named interface counts, and no match gives 0.
    EXPECT_EQ(FindDefaultGateway(routes, "eth0"), 0xC0A80101u);
    EXPECT_EQ(FindDefaultGateway(routes, "wlan0"), 0x0A000001u);
    EXPECT_EQ(FindDefaultGateway(routes, "eth9"), 0u);
    EXPECT_EQ(FindDefaultGateway("", "eth0"), 0u);

    const std::string resolv =
        "# generated\nsearch example.org\nnameserver fe80::1\nnameserver 10.0.0.53\n"
        "nameserver   1.1.1.1 \nnameserver 9.9.9.9\n";
    EXPECT_EQ(FindNameServers(resolv), (std::vector<std::uint32_t>{0x0A000035, 0x01010101}));
    EXPECT_TRUE(FindNameServers("nameserver\n").empty());
}

}  // namespace
}  // namespace zivovaduv
