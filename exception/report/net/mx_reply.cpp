/*
 * Builds a DNS question for a domain's MX records and reads the best mail exchanger out of the
 * reply. BuildMXQuery writes a 12-byte header with identifier "AA", then the domain as
 * length-prefixed labels, then the MX type and IN class. ParseMXReply checks that the reply
 * carries that identifier and is a no-error answer to one MX question, then walks each answer
 * record, reading names with ReadName. ReadName follows compression pointers and refuses label
 * bytes that would change the dotted text. Any broken bound makes the parse return empty rather
 * than a partial host.
 */
#include "exception/report/net/mx_reply.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zivovaduv {

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::uint16_t kTypeMX = 15;
constexpr std::uint16_t kClassIN = 1;
constexpr std::size_t kMaxLabel = 63;
// ReadName compares this against text that still ends in a dot, hence the limit plus one there.
constexpr std::size_t kMaxName = 253;
// More jumps than any honest name needs; a loop of pointers ends here.
constexpr int kMaxPointers = 16;

// Reads the big-endian 16-bit field at At and At+1; callers check that both bytes lie inside Data.
// The bytes 0x00 0x0F give 15, kTypeMX.
std::uint16_t Word(std::string_view data, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) << 8 |
                                      static_cast<unsigned char>(data[at + 1]));
}

void PutWord(std::string& data, std::uint16_t value) {
    data += static_cast<char>(value >> 8);
    data += static_cast<char>(value & 0xFF);
}

// Text is the dotted name without its final dot; the root name gives empty text.
struct TName {
    std::string Text;
    // Where the record goes on: after the first pointer, else after the name's end.
    std::size_t End = 0;
};

// A label byte that would change the meaning of the dotted name, or of a command line
// built from it.
bool BadLabelByte(unsigned char c) {
    return c <= ' ' || c == '.' || c >= 0x7F;
}

// A length byte with both top bits set is a pointer to a 14-bit offset, and one with both clear
// starts a label of that length; the two other patterns are refused.
std::optional<TName> ReadName(std::string_view data, std::size_t at) {
    TName name;
    std::optional<std::size_t> afterPointer;
    int pointers = 0;
    for (;;) {
        if (at >= data.size()) {
            return std::nullopt;
        }
        const auto length = static_cast<unsigned char>(data[at]);
        if ((length & 0xC0) == 0xC0) {
            // A pointer needs its second byte, and counting jumps bounds a chain that points back
            // on itself.
            if (at + 1 >= data.size() || ++pointers > kMaxPointers) {
                return std::nullopt;
            }
            // Only the first pointer fixes where the record resumes; later jumps land elsewhere in
            // the message.
            if (!afterPointer) {
                afterPointer = at + 2;
            }
            // The bytes 0xC0 0x0C give offset 12, the question name just past the header.
            at = static_cast<std::size_t>(length & 0x3F) << 8 |
                 static_cast<unsigned char>(data[at + 1]);
            continue;
        }
        if ((length & 0xC0) != 0) {
            return std::nullopt;
        }
        if (length == 0) {
            name.End = afterPointer.value_or(at + 1);
            if (!name.Text.empty()) {
                name.Text.pop_back();
            }
            return name;
        }
        // Text keeps one dot per label, so the sum stays within 254 exactly when the dotted name
        // stays within 253.
        if (at + 1 + length > data.size() || name.Text.size() + length + 1 > kMaxName + 1) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < length; ++i) {
            if (BadLabelByte(static_cast<unsigned char>(data[at + 1 + i]))) {
                return std::nullopt;
            }
        }
        name.Text.append(data.substr(at + 1, length));
        name.Text += '.';
        at += 1 + length;
    }
}

}  // namespace

std::string BuildMXQuery(std::string_view domain) {
    // A trailing dot is dropped, so "a.b." and "a.b" give the same query.
    if (domain.ends_with('.')) {
        domain.remove_suffix(1);
    }
    if (domain.empty() || domain.size() > kMaxName) {
        return {};
    }
    // Flags 0x0100 set recursion desired; then come one question and zero answer, authority and
    // additional records.
    std::string query = "AA";
    PutWord(query, 0x0100);
    PutWord(query, 1);
    PutWord(query, 0);
    PutWord(query, 0);
    PutWord(query, 0);
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = domain.find('.', start);
        const std::string_view label =
            domain.substr(start, dot == std::string_view::npos ? domain.npos : dot - start);
        // A leading dot, two dots in a row or a label over 63 bytes cannot be written. "mx.test"
        // becomes 2 "mx", 4 "test", then the zero byte.
        if (label.empty() || label.size() > kMaxLabel) {
            return {};
        }
        query += static_cast<char>(label.size());
        query.append(label);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    query += '\0';
    PutWord(query, kTypeMX);
    PutWord(query, kClassIN);
    return query;
}

std::string ParseMXReply(std::string_view reply) {
    if (reply.size() < kHeaderSize || reply[0] != 'A' || reply[1] != 'A') {
        return {};
    }
    const std::uint16_t flags = Word(reply, 2);
    // The QR bit marks a reply, not a question.
    const bool isResponse = (flags & 0x8000) != 0;
    // The opcode bits must be zero (standard query), and the low four bits (response code) must be
    // zero for no error.
    const bool standardQuery = (flags & 0x7800) == 0;
    const bool noError = (flags & 0x000F) == 0;
    const std::uint16_t questions = Word(reply, 4);
    const std::uint16_t answers = Word(reply, 6);
    if (!isResponse || !standardQuery || !noError || questions != 1 || answers == 0) {
        return {};
    }
    const std::optional<TName> question = ReadName(reply, kHeaderSize);
    // The question's type must be MX; its four bytes of type and class are then skipped, and the
    // class is not checked.
    if (!question || question->End + 4 > reply.size() || Word(reply, question->End) != kTypeMX) {
        return {};
    }
    std::size_t at = question->End + 4;
    std::string best;
    std::uint16_t bestPreference = 0;
    for (std::uint16_t i = 0; i < answers; ++i) {
        const std::optional<TName> owner = ReadName(reply, at);
        // Each record has type, class, a 4-byte TTL and the data length, ten bytes after its owner
        // name.
        if (!owner || owner->End + 10 > reply.size()) {
            return {};
        }
        at = owner->End;
        const std::uint16_t type = Word(reply, at);
        const std::uint16_t klass = Word(reply, at + 2);
        const std::size_t dataLength = Word(reply, at + 8);
        const std::size_t data = at + 10;
        if (data + dataLength > reply.size()) {
            return {};
        }
        // Records of other types or classes are skipped by their data length.
        if (type == kTypeMX && klass == kClassIN) {
            // The data needs two bytes of preference and at least one byte of name.
            if (dataLength < 3) {
                return {};
            }
            const std::uint16_t preference = Word(reply, data);
            const std::optional<TName> exchange = ReadName(reply, data + 2);
            // The exchange name must end within this record's data, though its pointers may reach
            // anywhere in the reply.
            if (!exchange || exchange->End > data + dataLength) {
                return {};
            }
            // An empty exchange (the root) says the domain takes no mail.
            if (!exchange->Text.empty() && (best.empty() || preference < bestPreference)) {
                // The strict comparison above keeps the first of equal preferences.
                best = exchange->Text;
                bestPreference = preference;
            }
        }
        // Moves on by the data length, not by what was parsed, so extra bytes in a record are
        // passed over.
        at = data + dataLength;
    }
    return best;
}

}  // namespace zivovaduv
