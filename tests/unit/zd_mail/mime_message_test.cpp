/*
 * Checks the mail-building helpers one behaviour at a time: how a sender setting becomes a From
 * header and an SMTP envelope address, how recipient lists split, how text is prepared for the
 * SMTP DATA phase and for mailto links, and how attachment files become base64 MIME parts. The
 * attachment tests share a fixture that creates a private temporary folder for each test and
 * removes it afterwards. Its files hold predictable bytes, so expected encodings are computed with
 * Base64EncodeString instead of being written out.
 */
#include "exception/report/mail/mime_message.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "exception/base/crypto/base64.h"
#include "exception/report/mail/desktop_mail.h"
#include "exception/report/mail/smtp_sender.h"

namespace zivovaduv {
namespace {

TEST(MailSender, FromHeaderAndEnvelopeAddress) {
    struct Case {
        std::string sender;
        std::string from;
        std::string envelope;
    };
    // Each case holds the raw sender, the From header expected when the display name is "Maria
    // Silva", and the address EnvelopeAddress takes from that header. A bare address gets the
    // quoted name put in front, and a sender that already has a name is kept as written. In the
    // last case the CR, LF and tab run collapses into one space.
    for (const Case& c : {
             Case{"support@example.test", "\"Maria Silva\" <support@example.test>",
                  "support@example.test"},
             Case{"\"Suporte\" <suporte@example.test>", "\"Suporte\" <suporte@example.test>",
                  "suporte@example.test"},
             // Written with a name but no double quotes: the envelope is still the address.
             Case{"Suporte <suporte@example.test>", "Suporte <suporte@example.test>",
                  "suporte@example.test"},
             Case{"<only@example.test>", "<only@example.test>", "only@example.test"},
             Case{"a\r\n\tb@example.test", "\"Maria Silva\" <a b@example.test>",
                  "a b@example.test"},
         }) {
        const std::string from = FromHeader(c.sender, "Maria Silva");
        EXPECT_EQ(from, c.from) << c.sender;
        // The envelope address is taken from the built header, not the raw sender, so the two
        // functions are checked as a chain.
        EXPECT_EQ(EnvelopeAddress(from), c.envelope) << c.sender;
    }
}

TEST(MailSender, RecipientsSplitOnCommaAndSemicolon) {
    // Leading spaces and a trailing separator add no empty entries, and a string of separators
    // alone yields an empty list.
    EXPECT_EQ(SplitRecipients(" a@x.test, b@y.test;"),
              (std::vector<std::string>{"a@x.test", "b@y.test"}));
    EXPECT_EQ(SplitRecipients(";;"), std::vector<std::string>{});
}

TEST(MailSender, DataTextEndsLinesInCRLFAndDoublesLeadingDots) {
    // Worked: ".start" becomes "..start", a line holding only "." becomes "..", and "..two"
    // becomes "...two". The bare CR before "end." is also turned into CRLF, and a dot that does
    // not start a line stays single.
    EXPECT_EQ(PrepareDataText(".start\nmiddle\r\n.\r\n..two\rend."),
              "..start\r\nmiddle\r\n..\r\n...two\r\nend.");
}

TEST(MailSender, MailtoTextKeepsLettersDigitsHyphenAndHighBytes) {
    // Space, CR, LF, '&', '?', '=', '%' and even '.' are percent-encoded in uppercase hex.
    // Letters, digits, '-' and the byte 0xE9 pass through unchanged.
    EXPECT_EQ(EncodeMailtoText("Erro no caixa-2\r\n&?=%.\xE9"),
              "Erro%20no%20caixa-2%0D%0A%26%3F%3D%25%2E\xE9");
}

class AttachmentFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zd_mail_text_XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array. The
        // trailing slash lets tests append file names directly.
        folder = std::string(mkdtemp(pattern)) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Byte i is i*7 cut to a char, so the content is varied but repeatable. The bytes are returned
    // so the test can encode them on its own.
    std::string Make(const std::string& name, std::size_t size) {
        std::string bytes;
        for (std::size_t i = 0; i < size; ++i) {
            bytes += static_cast<char>(i * 7);
        }
        std::ofstream(folder + name, std::ios::binary) << bytes;
        return bytes;
    }

    std::string folder;
};

TEST_F(AttachmentFiles, Base64LinesAreEightyWideAndOnlyFullOnesEndInCRLF) {
    // 100 bytes give 136 base64 characters: one full 80-character line ending in CRLF, then a
    // 56-character remainder with no line end. 120 bytes give exactly 160 characters, two full
    // lines that each end in CRLF.
    const std::string short_ = Base64EncodeString(Make("short.bin", 100));
    EXPECT_EQ(EncodeFileBase64Lines(folder + "short.bin"),
              short_.substr(0, 80) + "\r\n" + short_.substr(80));
    const std::string full = Base64EncodeString(Make("full.bin", 120));
    EXPECT_EQ(EncodeFileBase64Lines(folder + "full.bin"),
              full.substr(0, 80) + "\r\n" + full.substr(80) + "\r\n");
    // A missing file and an empty path both give an empty string.
    EXPECT_EQ(EncodeFileBase64Lines(folder + "missing.bin"), "");
    EXPECT_EQ(EncodeFileBase64Lines(""), "");
}

TEST_F(AttachmentFiles, PartsForExistingFilesOnlyUnderTheirDisplayNames) {
    const std::string png = Base64EncodeString(Make("Screenshot.png", 3));
    Make("extra.txt", 0);
    // The missing zip gets no part, and the spaces around the second list's path are ignored. The
    // callback's result is used as both the name and the filename parameter. The .png extension
    // selects image/png, while .txt gets application/octet-stream, and the empty file still gets a
    // part with an empty body.
    const std::string parts = BuildAttachmentParts(
        {folder + "missing.zip", folder + "Screenshot.png"}, {"  " + folder + "extra.txt  "},
        [](const std::string& file) { return "Shown__" + file.substr(file.rfind('/') + 1); });
    // Each part opens with CRLF and the boundary line, continues parameters on lines indented by
    // eight spaces, then has a blank line, the body and a closing CRLF.
    EXPECT_EQ(parts,
              "\r\n--=_gxvmyuymxnyxrbovoszosgnpki\r\n"
              "Content-Type: image/png;\r\n"
              "        name=\"Shown__Screenshot.png\"\r\n"
              "Content-Transfer-Encoding: base64\r\n"
              "Content-Disposition: attachment;\r\n"
              "        filename=\"Shown__Screenshot.png\"\r\n"
              "\r\n" +
                  png +
                  "\r\n"
                  "\r\n--=_gxvmyuymxnyxrbovoszosgnpki\r\n"
                  "Content-Type: application/octet-stream;\r\n"
                  "        name=\"Shown__extra.txt\"\r\n"
                  "Content-Transfer-Encoding: base64\r\n"
                  "Content-Disposition: attachment;\r\n"
                  "        filename=\"Shown__extra.txt\"\r\n"
                  "\r\n"
                  "\r\n");
}

}  // namespace
}  // namespace zivovaduv
