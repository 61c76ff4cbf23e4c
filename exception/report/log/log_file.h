#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exception/report/log/log_lock.h"

// The ".zdl" log file: the report texts of earlier exceptions, oldest first, each followed by
// three CR LF and one more CR LF between items, so that items are separated by four CR LF
// and the file ends with four. Only text that holds a table ("-" CR LF "|", which every
// report's call stack has) counts as an item.
namespace zivovaduv {

struct TXMLExportSettings;

inline constexpr std::string_view kLogItemEnd = "\r\n\r\n\r\n";

// Repairs lone CR and lone LF into CR LF and splits the text into items, each ending in
// exactly three CR LF; text that is not an item is dropped.
std::vector<std::string> ParseLogItems(std::string_view text);

// Takes the item Replaced (when not empty) out of the log FileName and adds Text as the newest
// item, as a TLogFile's RemoveItem, AddItem (Text, Max) and Save do, but at the file's end
// without reading or copying the items before. False, with the log untouched, when only
// those can do it: the file is not as the library's last save left it, Replaced is not the
// last item, older items must go to make room for Text, or Text would not read back as one
// item. Raises EZivovaDuvError when the log cannot be written.
bool ChangeLogFileEnd(std::string_view fileName, std::string_view replaced, std::string_view text,
                      int max);

class TLogFile {
  public:
    // The name goes through the library's data-file rule and the file is loaded at once.
    // Unless read-only, the file stays locked against other writers until the object goes.
    // Raises EZivovaDuvError when the file cannot be opened.
    TLogFile(std::string_view fileName, bool readOnly);

    // Appends the text as the newest item; with Max other than -1 the oldest items go first
    // so that at most Max remain.
    void AddItem(std::string_view text, int max);
    // Takes out the newest item whose text is Text (without the line breaks that end an
    // item); false when there is none.
    bool RemoveItem(std::string_view text);
    // Writes every item back through a temporary file. Raises EZivovaDuvError.
    void Save();

    int Count() const { return static_cast<int>(Items_.size()); }
    const std::vector<std::string>& Items() const { return Items_; }
    // The file's text: every item followed by CR LF.
    std::string GetText() const;
    const std::string& FileName() const { return FileName_; }

    // Index of the oldest item that has, for some j, the field keyed Names[j] with the value
    // Values[j]; -1 when none.
    int FindItem(std::span<const std::string> names, std::span<const std::string> values) const;
    // The value of the field keyed Name ("2.8") in item Index, as it was given to the
    // report; empty when there is no such item or field.
    std::string GetItemField(std::string_view name, int index) const;
    // Replaces the field's value, or, when the item lacks the key, adds the line Name
    // Caption: Value at the end of its section, aligned with its neighbours.
    void SetItemField(std::string_view name, std::string_view value, int index,
                      std::string_view caption);

    // Writes the XML copy of the log (see log_xml.h); raises EZivovaDuvError when it cannot
    // be written.
    void SaveAsXML(const std::string& fileName, const TXMLExportSettings& settings) const;

    // The user's description of the steps that led to the error, for the XML copy.
    std::string ReproduceText;

  private:
    std::string FileName_;
    bool ReadOnly_;
    TLogFileLock Lock_;
    std::vector<std::string> Items_;
    // Every item reads back from the saved file as it is here: the file can be indexed.
    bool ItemsReadBack_ = true;
};

}  // namespace zivovaduv
