/*
 * Sends messages through the library's SMTP sender to the recording python peer and checks each
 * conversation byte for byte. SMTPDelivery builds a message with one existing and one missing
 * attachment, a subject with a line break and a body with a lone "." line. Each test then sets
 * recipients, credentials or the port and calls SendSMTPMessages with a FakeReportHost, which
 * supplies the date, the sender's name and the display file names. CommandsOf and DataOf split a
 * raw conversation at the DATA command, and the Message-ID's tick count is masked so that the
 * expected text stays fixed. The direct-mode test points the library's resolver at a local dnsmasq
 * holding MX records.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "exception/base/crypto/base64.h"
#include "exception/base/utils/last_error.h"
#include "exception/report/mail/smtp_sender.h"
#include "exception/report/net/dns_servers.h"
#include "mail_fixtures.h"

namespace zivovaduv {
namespace {

using namespace zivovaduv::test;

std::string HostName() {
    char name[251] = {};
    // One byte is held back from gethostname so the zero-filled buffer always ends in a NUL, even
    // when the name is cut.
    gethostname(name, sizeof name - 1);
    return name;
}

// The DATA part of a raw conversation, with the tick count of its Message-ID replaced by
// "TICK".
std::string DataOf(const std::string& raw) {
    const std::size_t start = raw.find("DATA\r\n");
    // A conversation without DATA yields an empty string; the 6 skips "DATA\r\n" itself.
    const std::string data = start == std::string::npos ? "" : raw.substr(start + 6);
    return std::regex_replace(data, std::regex("Message-ID: <[0-9]+@"), "Message-ID: <TICK@");
}

std::string CommandsOf(const std::string& raw) {
    // Without DATA, find returns npos and the whole raw text is kept.
    return raw.substr(0, raw.find("DATA\r\n"));
}

class SMTPDelivery : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zd_mail_files_XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
        for (int i = 0; i < 100; ++i) {
            // 100 bytes of i*13 cut to char, so the attachment holds non-text bytes that only the
            // base64 part can carry.
            zipBytes += static_cast<char>(i * 13);
        }
        WriteFile(folder + "BugReport.zip", zipBytes);
        message.From = "support@example.test";
        message.Host = "127.0.0.1";
        message.Port = smtp.Port();
        // gone.zip is never written, so only one attachment part is expected.
        message.Files = {folder + "BugReport.zip", folder + "gone.zip"};
        // The CRLF in the subject must come out as one space in the header, and the body's
        // LF-separated lines as CRLF lines.
        message.Subject = "Erro\r\nno caixa";
        message.Body = "Linha 1\n.\nLinha 3";
        ClearZivovaDuvError();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        ClearZivovaDuvError();
    }

    std::string ExpectedMessage(const std::string& recipient, const std::string& dotLine) {
        // The 100 zip bytes encode to 34 × 4 = 136 base64 characters, which the expected text
        // splits into a line of 80 and a line of 56.
        const std::string base64 = Base64EncodeString(zipBytes);
        return "Date: Sat, 12 Dec 2026 10:00:00 -0300\r\n"
               "From: \"Maria Silva\" <support@example.test>\r\n"
               "Subject: Erro no caixa\r\n"
               "To: <" +
               recipient +
               ">\r\n"
               "Content-Type: multipart/mixed; boundary=\"=_gxvmyuymxnyxrbovoszosgnpki\";\r\n"
               "MIME-Version: 1.0\r\n"
               "Message-ID: <TICK@zivovaduv.mail>\r\n"
               "\r\n"
               "This is a multi-part message in MIME format\r\n"
               "\r\n"
               "--=_gxvmyuymxnyxrbovoszosgnpki\r\n"
               "Content-Type: text/plain\r\n"
               "Content-Transfer-Encoding: 7bit\r\n"
               "\r\n"
               "Linha 1\r\n" +
               dotLine +
               "\r\n"
               "Linha 3\r\n"
               "\r\n"
               "--=_gxvmyuymxnyxrbovoszosgnpki\r\n"
               "Content-Type: application/octet-stream;\r\n"
               "        name=\"Shown__BugReport.zip\"\r\n"
               "Content-Transfer-Encoding: base64\r\n"
               "Content-Disposition: attachment;\r\n"
               "        filename=\"Shown__BugReport.zip\"\r\n"
               "\r\n" +
               base64.substr(0, 80) + "\r\n" + base64.substr(80) +
               "\r\n"
               "--=_gxvmyuymxnyxrbovoszosgnpki--\r\n";
    }

    SMTPPeer smtp;
    FakeReportHost host;
    TSMTPMessage message;
    std::string folder;
    std::string zipBytes;
};

TEST_F(SMTPDelivery, OneConversationPerRecipientWithTheExactTranscript) {
    // The trailing ';' adds no third recipient: two addresses, one conversation each.
    message.Recipients = "first@example.test, second@example.test;";
    ASSERT_TRUE(SendSMTPMessages(message, host));

    for (const auto& [number, recipient] :
         {std::pair{1, "first@example.test"}, std::pair{2, "second@example.test"}}) {
        const std::string raw = smtp.Raw(number);
        // With no UserID the client greets with HELO and does not log in.
        EXPECT_EQ(CommandsOf(raw), "HELO " + HostName() +
                                       "\r\n"
                                       "RSET\r\n"
                                       "MAIL FROM:<support@example.test>\r\n"
                                       "RCPT TO:<" +
                                       std::string(recipient) + ">\r\n");
        // The typed "." line goes out doubled and arrives as it was typed.
        EXPECT_EQ(DataOf(raw), ExpectedMessage(recipient, "..") + ".\r\n");
        // The peer stores what it accepted, with the doubled dot undone, so the stored copy has
        // the single "." line.
        EXPECT_EQ(std::regex_replace(smtp.Message(number), std::regex("Message-ID: <[0-9]+@"),
                                     "Message-ID: <TICK@"),
                  ExpectedMessage(recipient, "."));
    }
    // Conversations are numbered by the peer, so no third file means no extra conversation.
    EXPECT_FALSE(smtp.HasConnection(3));
    // A full success leaves no error recorded.
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeNone);
}

// The subject and the text as a mail program reads them: python's e-mail parser decodes the
// accents of the library's code page from what the server accepted.
TEST_F(SMTPDelivery, AccentsReachTheReaderAsWritten) {
    message.Recipients = "suporte@example.test";
    // Subject and body hold bytes of the library's code page, which the sender must encode so that
    // the parser gives them back as shown.
    message.Subject =
        "Erro na Farm\xE1"
        "cia S\xE3o Jo\xE3o: pedido n\xE3o fechado (\x80 100)";
    message.Body = "Usu\xE1rio: MARIA\r\nEsta\xE7\xE3o: 01";
    ASSERT_TRUE(SendSMTPMessages(message, host));
    const std::string file = folder + "message.eml";
    WriteFile(file, smtp.Message(1));
    // python prints the decoded subject and then the body, so the output is compared as UTF-8
    // text.
    FILE* python = popen(("python3 -c 'import email, email.policy, sys\n"
                          "m = email.message_from_binary_file(open(sys.argv[1], \"rb\"), "
                          "policy=email.policy.default)\n"
                          "print(m[\"Subject\"])\n"
                          "print(m.get_body().get_content(), end=\"\")' " +
                          file)
                             .c_str(),
                         "r");
    ASSERT_NE(python, nullptr);
    std::string decoded;
    for (int c; (c = std::fgetc(python)) != EOF;) {
        decoded += static_cast<char>(c);
    }
    pclose(python);
    // The body's CRLF comes back from the parser as LF.
    EXPECT_EQ(decoded,
              "Erro na Farmácia São João: pedido não fechado (€ 100)\n"
              "Usuário: MARIA\nEstação: 01\n");
}

TEST_F(SMTPDelivery, LoginSendsUserAndPasswordInBase64AndAnEmptyPasswordAsAnEmptyLine) {
    struct Case {
        std::string sender;
        std::string from;
        std::string password;
        std::string passwordLine;
        std::string envelope;
    };
    int connection = 0;
    // Two senders: a bare address, which gets the host's owner name in the From header, and a
    // named one, kept as written in From while the envelope takes only the address inside the
    // angle brackets.
    for (const Case& c : {Case{"support@example.test", "\"Maria Silva\" <support@example.test>",
                               "segredo", "c2VncmVkbw==\r\n", "support@example.test"},
                          Case{"Suporte <suporte@example.test>", "Suporte <suporte@example.test>",
                               "", "\r\n", "suporte@example.test"}}) {
        message.From = c.sender;
        message.UserID = "maria";
        message.Password = c.password;
        message.Recipients = "first@example.test";
        // The same peer serves both passes of the loop, so connection counts up to give each pass
        // its own transcript.
        EXPECT_TRUE(SendSMTPMessages(message, host)) << LastZivovaDuvError().Message;
        // A UserID switches the greeting to EHLO and adds AUTH LOGIN followed by the user and
        // password lines, each in base64; an empty password goes as an empty line.
        EXPECT_EQ(CommandsOf(smtp.Raw(++connection)), "EHLO " + HostName() +
                                                          "\r\n"
                                                          "RSET\r\n"
                                                          "AUTH LOGIN\r\n"
                                                          "bWFyaWE=\r\n" +
                                                          c.passwordLine + "MAIL FROM:<" +
                                                          c.envelope +
                                                          ">\r\n"
                                                          "RCPT TO:<first@example.test>\r\n");
        EXPECT_NE(smtp.Message(connection).find("From: " + c.from + "\r\n"), std::string::npos);
    }
}

TEST_F(SMTPDelivery, OneRecipientThroughIsSuccessAndEachFailureIsRecorded) {
    message.Recipients = "refuse@example.test; first@example.test";
    // One accepted recipient makes the whole call succeed, though the other was refused.
    EXPECT_TRUE(SendSMTPMessages(message, host));
    // The accepted message is the second conversation's, after the refusing one.
    EXPECT_NE(smtp.Message(2).find("To: <first@example.test>"), std::string::npos);
    // The refusal first, then the conversation that led to it.
    const TZivovaDuvLastError refused = LastZivovaDuvError();
    EXPECT_EQ(refused.Code, TZivovaDuvErrorCode::eeEmailSMTPError);
    // The recorded error opens with the server's reply, then the socket log of that conversation,
    // which ends with the refused RCPT and its reply.
    EXPECT_EQ(refused.Message.rfind("[SMTP] 550 5.1.1 No such user\r\nSocket log:\r\n"
                                    "Connected to 127.0.0.1 port ",
                                    0),
              0u)
        << refused.Message;
    EXPECT_TRUE(
        refused.Message.ends_with("RCPT TO:<refuse@example.test>\r\n"
                                  "550 5.1.1 No such user\r\n"))
        << refused.Message;

    message.Recipients = "refuse@example.test";
    // With every recipient refused the call fails.
    EXPECT_FALSE(SendSMTPMessages(message, host));

    const velkoran::test::ReservedLoopbackPort closed;
    // Nothing answers on the reserved port, so the connect is refused and the error's socket log
    // stays empty.
    message.Port = closed.Port();
    message.Recipients = "first@example.test";
    EXPECT_FALSE(SendSMTPMessages(message, host));
    EXPECT_EQ(LastZivovaDuvError().Message,
              "[SMTP] Connection error: \"Connection refused\"\r\nSocket log:\r\n");
}

TEST_F(SMTPDelivery, DirectModeFindsEachExchangeAndNeverLogsIn) {
    const velkoran::test::ReservedLoopbackPort reserved;
    const std::uint16_t dnsPort = reserved.Port();
    // example.test gets two MX hosts, localhost with preference 10 and an unreachable name with
    // 20, while unknown.test has none.
    velkoran::test::SpawnedPeer dnsmasq(
        {"dnsmasq", "-k", "--conf-file=/dev/null", "--port=" + std::to_string(dnsPort),
         "--listen-address=127.0.0.1", "--bind-interfaces", "--no-resolv", "--no-hosts",
         "--pid-file=", "--log-facility=-", "--mx-host=example.test,localhost,10",
         "--mx-host=example.test,unreachable.example.test,20"});
    // The send must not start before dnsmasq answers queries.
    ASSERT_TRUE(dnsmasq.WaitForLine("started"));
    const std::string resolvConf = folder + "resolv.conf";
    WriteFile(resolvConf, "nameserver 127.0.0.1\n");
    // Library-wide DNS settings point the resolver at the local dnsmasq on its reserved port.
    DNSSettings().ResolvConf = resolvConf;
    DNSSettings().FallbackServer = "127.0.0.1";
    DNSSettings().Port = dnsPort;

    message.UseMX = true;
    // With UseMX the configured host is ignored and each recipient's domain is looked up instead;
    // the message's port still applies, and that is where the peer listens.
    message.Host = "ignored.example.test";
    message.UserID = "maria";
    message.Password = "segredo";
    message.Recipients = "someone@unknown.test; first@example.test";
    // Starting with the window open, the sender is expected to close it once and destroy it once
    // by the end.
    host.window.open = true;
    // The unknown domain fails at lookup, but the second recipient is delivered through the
    // localhost MX, so the call succeeds.
    EXPECT_TRUE(SendSMTPMessages(message, host));
    // The DNS settings are global, so they are reset right after the send to give later tests the
    // defaults.
    DNSSettings() = {};

    // The lookup failure is the error left behind, even though the call succeeded.
    EXPECT_EQ(LastZivovaDuvError().Message,
              "[SMTP] Cannot resolve the \"unknown.test\" MX record.");
    // Raw(1) is the second recipient's conversation, since the failed lookup never connected;
    // despite the UserID and Password it greets with HELO and sends no AUTH.
    EXPECT_EQ(CommandsOf(smtp.Raw(1)), "HELO " + HostName() +
                                           "\r\n"
                                           "RSET\r\n"
                                           "MAIL FROM:<support@example.test>\r\n"
                                           "RCPT TO:<first@example.test>\r\n");
    // Message 1 of 2 stops after resolving, while message 2 of 2 goes through every step.
    EXPECT_EQ(host.window.statuses,
              (std::vector<std::string>{
                  "Message 1/2: Resolving DNS...", "Message 2/2: Resolving DNS...",
                  "Message 2/2: Connecting with server...", "Message 2/2: Connected with server.",
                  "Message 2/2: Sending message..."}));
    // The progress bar starts at 0 and ends at 100 across both messages.
    EXPECT_EQ(host.window.positions.front(), 0);
    EXPECT_EQ(host.window.positions.back(), 100);
    EXPECT_EQ(host.window.destroys, 1);
    EXPECT_EQ(host.window.closes, 1);
}

}  // namespace
}  // namespace zivovaduv
