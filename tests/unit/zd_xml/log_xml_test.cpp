/*
 * Tests the XML export of a log by writing report texts as items of a log file, reloading it,
 * exporting it with SaveAsXML and searching the result for expected fragments. The export gets the
 * module options and an optional key. The fixture creates a temporary folder in its constructor
 * and removes it with both files in its destructor. Log must run before Export, since the export
 * reads the log that Log loads back from disk. Each Export call overwrites the same XML file and
 * also requires xmllint to accept it.
 */
#include "exception/report/xml/log_xml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../zd_report_text/report_fixture.h"
#include "exception/base/crypto/base64.h"
#include "exception/base/options/module_options.h"
#include "exception/base/utils/strings.h"
#include "exception/report/log/log_file.h"
#include "exception/report/text/report_text.h"

namespace zivovaduv {
namespace {

class LogXML : public ::testing::Test {
  protected:
    LogXML() : options("/opt/velkoran/velkoran", false) {
        // The folder is created at once so that Log and Export can write into it without checking.
        std::filesystem::create_directories(folder);
    }
    // Removing the whole folder after each test keeps one test's log and export out of the next.
    ~LogXML() override { std::filesystem::remove_all(folder); }

    // The log holding these texts as its items, loaded back.
    TLogFile Log(const std::vector<std::string>& reports) {
        const std::string name = folder + "/log.zdl";
        // Removing the file first keeps a log left by an earlier call in the same test off the
        // disk when the new one is made.
        std::filesystem::remove(name);
        {
            // The inner scope ends this writer before the file is read back, so the reload sees
            // what Save wrote.
            TLogFile log(name, false);
            for (const std::string& report : reports) {
                // Each text becomes one item, in the order given, which the ordering test relies
                // on.
                log.AddItem(report, -1);
            }
            log.Save();
        }
        return TLogFile(name, true);
    }

    // The export, checked by xmllint.
    std::string Export(const TLogFile& log, const TEAKey* key = nullptr) {
        const std::string name = folder + "/log.xml";
        // With a null key, enciphered names are exported as stored; the key test checks both ways.
        log.SaveAsXML(name, {&options, key});
        // xmllint --noout exits 0 only for well-formed XML, so a nonzero status flags a broken
        // export while the test still goes on to check content.
        EXPECT_EQ(std::system(("xmllint --noout " + name).c_str()), 0);
        return testing::ReadFile(name);
    }

    // The process id keeps test processes that run in parallel from sharing one folder.
    const std::string folder = ::testing::TempDir() + "zd_xml_" + std::to_string(::getpid());
    TZivovaDuvModuleOptions options;
};

// One report from two threads, plus a reproduce text with quotes, must come out split into general
// groups, call stack threads, modules, processes, assembler lines and CPU elements.
TEST_F(LogXML, AReportTakenApart) {
    TLogFile log = Log({BuildReportText(options, testing::TwoThreadCollection()).Report()});
    // The quotes must come out as &#034; in the HoToReproduce element at the end of the expected
    // text.
    log.ReproduceText = "Clicked \"Fechar\" twice";
    const std::string xml = Export(log);
    // Fragments are listed in document order, with free text between them; line breaks inside
    // values show as &#013;&#010; and a '<' as &#060;.
    const char* expected[] = {
        "<Doc>\r\n  <Log Version=\"6.0.6\">\r\n    <General>\r\n"
        "      <Group ID=\"1\" Label=\"Application\">\r\n"
        "        <Line ID=\"1.1\" Label=\"Start Date\" Value=\"Sat, 12 Dec 2026 13:18:49 +0000\"/>",
        "<Line ID=\"2.6\" Label=\"Message\" Value=\"Access violation at address "
        "0000000000401A2B.&#013;&#010;Read of address 0000000000000000.\"/>",
        "<Line ID=\"2.10\" Label=\"Note\" Value=\"\"/>",
        "<Group ID=\"7\" Label=\"Network\">",
        "<Line ID=\"7.6\" Label=\"DHCP\" Value=\"On\"/>\r\n      </Group>\r\n    </General>\r\n"
        "    <CallStack>\r\n"
        "      <ExceptionThread ID=\"100\" Priority=\"Normal\" Class=\"\" MainThread=\"True\">\r\n"
        "        <Line Address=\"0000000000401A2B\" Module=\"velkoran\" Unit=\"order_screen.cpp\" "
        "Class=\"TForm1\" Procedure=\"BitBtn5Click\" Number=\"123\" Offset=\"4\"/>",
        "<Line Address=\"0000000000402100\" Module=\"velkoran\" Unit=\"form.cpp\" Class=\"\" "
        "Procedure=\"WithoutLines\" Number=\"\" Offset=\"\"/>",
        "<CallingThread ID=\"100\" Priority=\"Normal\" Class=\"\" MainThread=\"True\">",
        "<RunningThread ID=\"205\" Priority=\"Below-Normal\" Class=\"TWorker\" "
        "MainThread=\"False\">",
        "<Module Handle=\"00007F0000100000\" Name=\"libworker.so.1\" Description=\"\" "
        "Version=\"\" Size=\"40960\" Modified=\"2023-11-14 22:13:20\" "
        "Path=\"/usr/lib/x86_64-linux-gnu\"/>",
        "<Process ID=\"4242\" Name=\"velkoran\" Description=\"VELKORAN - PedidosK\" "
        "Version=\"1.0.0.0\" Memory=\"52428800\" Priority=\"Normal\" Threads=\"??\" "
        "Path=\"/opt/velkoran\"/>",
        "<Line Address=\"\" Command=\"\" Comment=\"order_screen.TForm1.BitBtn5Click\"/>",
        "<Line Address=\"0000000000401A2B\" Command=\"mov     rax, [rax]\" "
        "Comment=\"&#060;-- EXCEPTION\"/>",
        "<Registers RAX=\"????            \" RDI=\"????            \"",
        "R15=\"????            \"/>\r\n      <Stack/>\r\n      <MemoryDump/>\r\n    </CPU>\r\n"
        "    <HoToReproduce Text=\"Clicked &#034;Fechar&#034; twice\"/>\r\n  </Log>\r\n"
        "</Doc>\r\n",
    };
    std::size_t at = 0;
    for (const char* part : expected) {
        // Each fragment is searched for from where the previous one was found, so order is checked
        // as well as presence.
        const std::size_t found = xml.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n---\n" << xml.substr(at);
        // at stays at the start of the match rather than past it, so a fragment may overlap the
        // one before it.
        at = found;
    }
}

// Points the exception address and RSP at local buffers so the report reads real memory: the stack
// array is all zero and the code buffer holds 'A' followed by zeros.
TEST_F(LogXML, RegistersStackAndMemoryDump) {
    std::array<std::uint64_t, 16> stack{};
    std::array<char, 256> code{};
    code[0] = 'A';
    TReportData data = testing::TwoThreadCollection();
    data.ExceptionAddress = reinterpret_cast<std::uint64_t>(code.data());
    // With a context set, the Registers element gets hex values instead of the question marks seen
    // in the first test.
    data.Context = TReportRegisters{};
    data.Context->RIP = 0x401A2B;
    data.Context->RSP = reinterpret_cast<std::uint64_t>(stack.data());
    const std::string xml = Export(Log({BuildReportText(options, data).Report()}));
    EXPECT_NE(xml.find("<Registers RAX=\"0000000000000000\" RDI=\"0000000000000000\""),
              std::string::npos);
    EXPECT_NE(xml.find("RIP=\"0000000000401A2B\""), std::string::npos);
    // The stack line at RSP + 8 reads the array's second zero word, printed as 16 hex digits.
    EXPECT_NE(xml.find("<Line Address=\"" + IntToHex(data.Context->RSP + 8, 16) +
                       "\" Value=\"0000000000000000\"/>"),
              std::string::npos);
    // The dump line shows 16 bytes from the exception address: 41 for 'A', then zeros, each zero
    // shown as '.' in the Chars column.
    EXPECT_NE(xml.find("<Line Address=\"" + IntToHex(data.ExceptionAddress, 16) +
                       "\" Bytes=\"41 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\" "
                       "Chars=\"A...............\"/>"),
              std::string::npos)
        << xml;
}

// Three items are made from one golden text: b differs in one value, c in its version. They must
// export as three Log elements in the order added.
TEST_F(LogXML, ThreeItemsGiveThreeLogElementsInOrder) {
    const std::string a = testing::ReadFile(std::string(VELKORAN_SOURCE_DIR) +
                                            "/tests/unit/zd_report_text/golden/two_threads.txt");
    std::string b = a;
    // Only the first 8F3A is replaced; that value then tells the first Log element from the
    // second.
    b.replace(b.find("8F3A"), 4, "B0B0");
    std::string c = a;
    // The first 15 characters are overwritten with a heading of the same length, so only the
    // version the Log element reports changes.
    c.replace(0, 15, "ZivovaDuv 5.1.0");
    const std::string xml = Export(Log({a, b, c}));
    const std::size_t first = xml.find("<Log Version=\"6.0.6\">");
    // Searching from first + 1 finds the next 6.0.6 element rather than the same one again.
    const std::size_t second = xml.find("<Log Version=\"6.0.6\">", first + 1);
    const std::size_t third = xml.find("<Log Version=\"5.1.0\">");
    ASSERT_NE(third, std::string::npos);
    EXPECT_TRUE(first < second && second < third);
    // Both finds return the first match in the whole text, so 8F3A must lie before the second
    // element and B0B0 after its start.
    EXPECT_LT(xml.find("Value=\"8F3A\""), second);
    EXPECT_GT(xml.find("Value=\"B0B0\""), second);
    // An older item keeps its call stack, but has neither processes nor assembler.
    EXPECT_NE(xml.find("<CallStack>", third), std::string::npos);
    EXPECT_NE(xml.find("<Processes/>\r\n    <Assembler/>", third), std::string::npos);
}

// Four items are broken in different ways, with missing headings, short or odd table rows, bytes
// and markup characters, and sections with bad lines. All must load and export as four Log
// elements that xmllint accepts.
TEST_F(LogXML, MalformedItemsGiveEmptyElementsAndNeverStopTheExport) {
    const std::vector<std::string> items = {
        "-\r\n|",
        "ZivovaDuv 6.0.6\r\n\r\nCall Stack Information:\r\n---\r\n|a|b|\r\n-\r\n|",
        "garbage \x01\x02 <&> \xFF\r\n:\r\n-\r\n|||\r\n  9.9 x: y\r\n-\r\n|",
        "ZivovaDuv 6.0.6\r\n\r\nG:\r\n--\r\n  1.1 A: 1\r\n   cont\r\n  1.2\r\n\r\nT:\r\n-"
        "\r\n|A|\r\n-\r\n|*x|\r\n|1|2|3|4|5|6[|\r\n-\r\n\r\nM:\r\n-\r\n|1|\r\n\r\nP:\r\n-\r\n"
        "\r\nA:\r\n-\r\n; only a comment\r\n\r\nR:\r\n-\r\nX: 1   X: 2   1X: 3   \"Q\": "
        "4\r\n\r\nS:\r\n-\r\n1: 2   3: 4",
    };
    TLogFile log = Log(items);
    // Count confirms that the log kept every item before the export itself is checked.
    ASSERT_EQ(log.Count(), 4);
    const std::string xml = Export(log);
    std::size_t logs = 0;
    // Each search starts one past the last match, so every Log element is counted once.
    for (std::size_t at = xml.find("<Log "); at != std::string::npos;
         at = xml.find("<Log ", at + 1)) {
        ++logs;
    }
    EXPECT_EQ(logs, 4u);
    // Of the register line only X=1 survives: the second X, the name starting with a digit and the
    // quoted name are all dropped.
    EXPECT_NE(xml.find("<Registers X=\"1\"/>"), std::string::npos) << "each name once, names only";
    // An item without any known section still gives General, Modules, Processes, Assembler and
    // CPU, each as an empty element, and '-' as its version.
    EXPECT_NE(xml.find("<Log Version=\"-\">\r\n    <General/>\r\n    <Modules/>\r\n"
                       "    <Processes/>\r\n    <Assembler/>\r\n    <CPU/>\r\n  </Log>"),
              std::string::npos)
        << xml;
}

// Call stack names are enciphered with TEA under a key and stored as '?' followed by base64; the
// export must show them as stored without the key and in plain with it.
TEST_F(LogXML, EncipheredNamesAreDecipheredWithTheKey) {
    TEAKey key;
    TEASetKey(key, "velkoran");
    auto encipher = [&](std::string name) {
        // Encrypts over the name's own bytes, so the string keeps its length before base64 is
        // applied.
        TEAEncryptBuffer(key, name.data(), name.data(), name.size());
        return "?" + Base64EncodeString(name);
    };
    TReportData data = testing::TwoThreadCollection();
    data.CallStack[0].UnitName = encipher("secret_unit.cpp");
    data.CallStack[0].ProcedureName = encipher("HiddenProc");
    TLogFile log = Log({BuildReportText(options, data).Report()});
    const std::string plain = Export(log);
    // Without a key, the stored '?' form appears unchanged in the Unit attribute.
    EXPECT_NE(plain.find("Unit=\"" + data.CallStack[0].UnitName + "\""), std::string::npos);
    const std::string deciphered = Export(log, &key);
    EXPECT_NE(deciphered.find("Unit=\"secret_unit.cpp\" Class=\"TForm1\" Procedure=\"HiddenProc\""),
              std::string::npos)
        << deciphered;
}

}  // namespace
}  // namespace zivovaduv
