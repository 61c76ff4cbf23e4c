#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exception/report/net/client_smtp.h"

// Whatever a mail server sends reads without fault. And a reply made of the input's lines,
// "NNN-" before each but the last and "NNN " before the last, continues after each of its
// first lines, is whole after its last one, and reads as code NNN.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zivovaduv;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SMTPReplyState(text);
    const bool startsWithDigit = !text.empty() && text[0] >= '0' && text[0] <= '9';
    if (SMTPReplyCode(text).has_value() != startsWithDigit) {
        std::abort();
    }
    if (size < 2) {
        return 0;
    }
    const std::uint32_t code = 100 + (data[0] | data[1] << 8) % 900;
    std::string_view rest = text.substr(2);
    std::string reply;
    for (;;) {
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        const bool last = end == std::string_view::npos;
        if (!reply.empty() &&
            SMTPReplyState(reply) != TZivovaDuvClientSocket::TReplyState::Continues) {
            std::abort();
        }
        reply += std::to_string(code) + (last ? " " : "-") + std::string(line) + "\r\n";
        if (last) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    if (SMTPReplyState(reply) != TZivovaDuvClientSocket::TReplyState::Whole ||
        SMTPReplyCode(reply) != code) {
        std::abort();
    }
    return 0;
}
