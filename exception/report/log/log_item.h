#pragma once

#include <string>
#include <string_view>

// One report's sections of keyed fields, as the log file stores them:
//
//   Caption:
//   -------------------------------
//     2.7 ID     : 4A3F
//     2.8 Count  : 1
//
// A field's key is its section and field number; hidden fields take their number too, so a
// key keeps its meaning whatever the options hide.
namespace zivovaduv {

inline constexpr std::string_view kCrLf = "\r\n";

class TLogItem {
  public:
    // The first section added gets number FirstSection + 1.
    explicit TLogItem(int firstSection = 0) : FirstSection_(firstSection) { Reset(); }

    void Reset();
    void AddSection(std::string_view caption);
    // Visible or not, the field takes the next number of its section.
    void AddField(std::string_view name, std::string_view value, bool visible);
    // The sections with their ": " aligned and rules as long as their longest line; sections
    // without a visible field are left out.
    std::string Reformat() const;

    const std::string& Text() const { return Text_; }

  private:
    std::string Text_;
    int Section_ = 0;
    int Field_ = 0;
    int FirstSection_;
};

// A value as a stored field line holds it: a single line stays as it is; in a value of
// several lines every ": " becomes ":_", every blank line ".", and each line after the first
// gets one leading blank (the alignment adds the rest of the indentation).
std::string FormatLogValue(std::string_view value);

// The value back from its stored form: Stored runs from after the field's ": " over its
// continuation lines (CR LF between them).
std::string ParseLogValue(std::string_view stored);

}  // namespace zivovaduv
