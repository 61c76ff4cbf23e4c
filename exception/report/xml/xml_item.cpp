#include "exception/report/xml/xml_item.h"

#include <array>
#include <cstdint>

namespace zivovaduv {

namespace {

// Unicode of the Windows-1252 bytes 0x80 to 0x9F; the five it leaves undefined map to
// themselves.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at Text[At] and its character; 0 when there is none.
std::size_t DecodeUTF8(std::string_view text, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

bool AllowedInXML(char32_t code) {
    return code == 9 || code == 10 || code == 13 || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

void AppendReference(std::string& out, char32_t code) {
    std::string digits = std::to_string(static_cast<std::uint32_t>(code));
    out += "&#";
    out.append(digits.size() < 3 ? 3 - digits.size() : 0, '0');
    out += digits;
    out += ';';
}

}  // namespace

TXMLItem& TXMLItems::Add(std::string_view name) {
    items_.push_back(std::make_unique<TXMLItem>(name));
    return *items_.back();
}

TXMLItem& TXMLItem::AddChild(std::string_view name) {
    TXMLItem& child = Children.Add(name);
    child.Parent = this;
    return child;
}

void TXMLItem::AddAttribute(std::string_view name, std::string_view value) {
    Attributes += ' ';
    Attributes += name;
    Attributes += "=\"";
    Attributes += XMLEscape(value);
    Attributes += '"';
}

std::string TXMLItem::Render() const {
    return RenderAt(Indent);
}

std::string TXMLItem::RenderAt(const std::string& indent) const {
    std::string out = indent + "<" + Name + Attributes;
    if (Text.empty() && Children.Count() == 0) {
        return out + "/>\r\n";
    }
    out += ">" + Text;
    if (Children.Count() > 0) {
        out += "\r\n";
        for (std::size_t i = 0; i < Children.Count(); ++i) {
            out += Children[i].RenderAt(indent + "  ");
        }
        out += indent;
    }
    return out + "</" + Name + ">\r\n";
}

std::string XMLEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        char32_t code = byte;
        std::size_t length = 1;
        if (byte >= 0x80) {
            length = DecodeUTF8(text, i, code);
            if (length == 0) {
                length = 1;
                code = byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
            }
        }
        i += length;
        if (!AllowedInXML(code)) {
            out += ' ';
        } else if (code < 32 || code == '"' || code == '&' || code == '\'' || code == '<' ||
                   code == '>' || code >= 127) {
            AppendReference(out, code);
        } else {
            out += static_cast<char>(code);
        }
    }
    return out;
}

}  // namespace zivovaduv
