#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Builds DNS replies byte by byte for the parser's tests.
namespace zivovaduv::test {

inline std::string Word(std::uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// "mail.example.test" as length-prefixed labels with the closing zero byte.
inline std::string Labels(std::string_view dotted) {
    std::string out;
    std::size_t start = 0;
    while (start <= dotted.size() && !dotted.empty()) {
        const std::size_t dot = dotted.find('.', start);
        const std::string_view label = dotted.substr(start, dot - start);
        out += static_cast<char>(label.size());
        out.append(label);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    return out + '\0';
}

inline std::string Header(std::uint16_t flags, std::uint16_t answers, std::string id = "AA") {
    return id + Word(flags) + Word(1) + Word(answers) + Word(0) + Word(0);
}

inline std::string Question(std::string_view domain) {
    return Labels(domain) + Word(15) + Word(1);
}

// One answer record: owner name bytes, type, class IN, a TTL and the data.
inline std::string Record(const std::string& owner, std::uint16_t type, const std::string& data) {
    return owner + Word(type) + Word(1) + std::string("\0\0\x0e\x10", 4) +
           Word(static_cast<std::uint16_t>(data.size())) + data;
}

inline std::string MXData(std::uint16_t preference, const std::string& exchange) {
    return Word(preference) + exchange;
}

// A pointer to offset 12, where the question's name starts.
inline const std::string kToQuestion("\xC0\x0C", 2);

}  // namespace zivovaduv::test
