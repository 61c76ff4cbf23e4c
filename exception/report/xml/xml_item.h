#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A small element tree rendered as indented XML text, two blanks a level, CR LF line breaks.
namespace zivovaduv {

class TXMLItem;

// Owns its elements.
class TXMLItems {
  public:
    TXMLItem& Add(std::string_view name);
    std::size_t Count() const { return items_.size(); }
    TXMLItem& operator[](std::size_t index) const { return *items_[index]; }

  private:
    std::vector<std::unique_ptr<TXMLItem>> items_;
};

class TXMLItem {
  public:
    explicit TXMLItem(std::string_view name, TXMLItem* parent = nullptr)
        : Name(name), Parent(parent) {}

    TXMLItem& AddChild(std::string_view name);
    // Appends Name="Value" with the value escaped.
    void AddAttribute(std::string_view name, std::string_view value);
    // At Indent, children two blanks further in; a self-closing element when it has neither
    // text nor children.
    std::string Render() const;

    std::string Name;
    std::string Text;
    std::string Attributes;  // rendered: each with its leading blank
    std::string Indent;
    TXMLItems Children;
    TXMLItem* Parent;

  private:
    std::string RenderAt(const std::string& indent) const;
};

// Escapes as character references "&#" + at least three decimal digits + ";": the quotes,
// "&", "<", ">", tab, CR, LF and every character from 127 on, each by its Unicode number (the
// text is the library's Windows-1252). Characters XML does not allow at all become blanks.
std::string XMLEscape(std::string_view text);

}  // namespace zivovaduv
