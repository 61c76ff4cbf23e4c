/*
 * Builds and renders the element tree. TXMLItems holds each child through a unique_ptr, so
 * references returned by Add and AddChild stay valid while more children are added. Attributes are
 * escaped and appended as text when set, and Render walks the tree recursively.
 */
#include "exception/report/xml/xml_item.h"

#include <cstdint>

#include "exception/base/utils/library_text.h"

namespace zivovaduv {

namespace {

// These are the ranges XML 1.0 accepts; any other code point, such as a control character other
// than tab, LF and CR, becomes a blank.
bool AllowedInXML(char32_t code) {
    return code == 9 || code == 10 || code == 13 || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

void AppendReference(std::string& out, char32_t code) {
    std::string digits = std::to_string(static_cast<std::uint32_t>(code));
    out += "&#";
    // Pads to three digits: a tab gives "&#009;" and '<' gives "&#060;".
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
    // Text without children stays on the opening line; with children, the closing tag goes on its
    // own line at the same indent.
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
    for (const char c : text) {
        const char32_t code = Cp1252Character(static_cast<std::uint8_t>(c));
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
