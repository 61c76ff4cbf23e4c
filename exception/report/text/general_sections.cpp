/*
 * Builds the report's general part from a fixed table of rows, in report order, where each row is
 * either a section caption or a field tied to a slot of TReportData::General and to a bit of
 * ShowOptions. BuildGeneralSections walks that table and feeds each row to a TLogItem, whose
 * Reformat gives the text. GeneralValue takes most values from the data but fills the exception
 * address, count, status and note itself. CustomDataSection builds one more section with a second
 * TLogItem, numbered after the general sections, and IsShowBitSet reads the packed bits for both.
 */
#include "exception/report/text/general_sections.h"

#include "exception/base/options/module_options.h"
#include "exception/base/utils/internal_error.h"
#include "exception/base/utils/strings.h"
#include "exception/report/log/log_item.h"

namespace zivovaduv {

namespace {

// The number of the general sections; the custom data section follows them.
constexpr int kGeneralSectionCount = 7;

// The field of -1 is what BuildGeneralSections tests to tell a caption from a field.
TGeneralRow Section(TZivovaDuvTextId text) {
    return {text, -1, -1};
}

// The value slot and the show bit are the same number here; only the two user rows below give them
// different numbers.
TGeneralRow Field(TZivovaDuvTextId text, TReportField field) {
    return {text, field, field};
}

// Field is an index into General; four fields ignore the data's slot and are computed here. An
// exception address of 0 gives an empty value. Any other address goes to IntToHex with 16 as its
// digit count.
std::string GeneralValue(const TReportData& data, int field) {
    switch (field) {
        case rfExceptionAddress:
            return data.ExceptionAddress == 0 ? "" : IntToHex(data.ExceptionAddress, 16);
        case rfExceptionCount:
            return "1";  // the log raises it for a repeated error
        case rfExceptionStatus:
            return "New";
        case rfExceptionNote:
            return "";
        default:
            // This relies on the field lying in [0, rfFieldCount), which holds for every Field row
            // in GeneralRows.
            return data.General[static_cast<std::size_t>(field)];
    }
}

// The active-controls fields (4.1 to 4.4) sit next to each other in TReportField, so one range
// test covers all of them.
bool IsActiveControlsField(int field) {
    return field >= rfFormClass && field <= rfControlText;
}

}  // namespace

// The function-local static is built on the first call and shared by every later call; the row
// order here is the order of the report.
const std::vector<TGeneralRow>& GeneralRows() {
    static const std::vector<TGeneralRow> rows = {
        Section(ztApplicationSection),
        Field(ztStartDate, rfStartDate),
        Field(ztNameDescription, rfNameDescription),
        Field(ztVersionNumber, rfVersionNumber),
        Field(ztParameters, rfParameters),
        Field(ztCompilationDate, rfCompilationDate),
        Field(ztUpTime, rfUpTime),
        Section(ztExceptionSection),
        Field(ztExceptionDate, rfExceptionDate),
        Field(ztExceptionAddress, rfExceptionAddress),
        Field(ztModuleName, rfModuleName),
        Field(ztModuleVersion, rfModuleVersion),
        Field(ztExceptionType, rfExceptionType),
        Field(ztExceptionMessage, rfExceptionMessage),
        Field(ztExceptionID, rfExceptionID),
        Field(ztExceptionCount, rfExceptionCount),
        Field(ztExceptionStatus, rfExceptionStatus),
        Field(ztExceptionNote, rfExceptionNote),
        Section(ztUserSection),
        Field(ztUserID, rfUserID),
        Field(ztUserName, rfUserName),
        Field(ztUserEmail, rfUserEmail),
        // The company line comes first although its bit follows the privileges' bit.
        {ztUserCompany, rfUserCompany, rfUserPrivileges},
        {ztUserPrivileges, rfUserPrivileges, rfUserCompany},
        Section(ztActiveControlsSection),
        Field(ztFormClass, rfFormClass),
        Field(ztFormText, rfFormText),
        Field(ztControlClass, rfControlClass),
        Field(ztControlText, rfControlText),
        Section(ztComputerSection),
        Field(ztComputerName, rfComputerName),
        Field(ztTotalMemory, rfTotalMemory),
        Field(ztFreeMemory, rfFreeMemory),
        Field(ztTotalDisk, rfTotalDisk),
        Field(ztFreeDisk, rfFreeDisk),
        Field(ztSystemUpTime, rfSystemUpTime),
        Field(ztProcessor, rfProcessor),
        Field(ztDisplayMode, rfDisplayMode),
        Field(ztDisplayDPI, rfDisplayDPI),
        Field(ztVideoCard, rfVideoCard),
        Field(ztPrinter, rfPrinter),
        Section(ztOperatingSystemSection),
        Field(ztSystemType, rfSystemType),
        Field(ztBuildNumber, rfBuildNumber),
        Field(ztSystemUpdate, rfSystemUpdate),
        Field(ztSystemLanguage, rfSystemLanguage),
        Field(ztCharset, rfCharset),
        Section(ztNetworkSection),
        Field(ztIPAddress, rfIPAddress),
        Field(ztSubmask, rfSubmask),
        Field(ztGateway, rfGateway),
        Field(ztDNS1, rfDNS1),
        Field(ztDNS2, rfDNS2),
        Field(ztDHCP, rfDHCP),
    };
    return rows;
}

// Bits are packed eight to a byte, lowest bit first. For example, bit 47 is byte 5 (47 / 8),
// shifted by 7 (47 % 8), which is the top bit of that byte.
bool IsShowBitSet(const TZivovaDuvModuleOptions& options, int bit) {
    const TZivovaDuvShowOptions& show = options.ShowOptions();
    return (show[static_cast<std::size_t>(bit / 8)] >> (bit % 8) & 1) != 0;
}

std::string BuildGeneralSections(const TZivovaDuvModuleOptions& options, const TReportData& data) {
    // The item starts at section number 0. CustomDataSection starts at kGeneralSectionCount, so
    // its section continues the same numbering.
    TLogItem item(0);
    for (const TGeneralRow& row : GeneralRows()) {
        if (row.Field < 0) {
            item.AddSection(options.Text(row.Text));
            continue;
        }
        // A field needs its show bit to be visible. The active-controls fields also need a GUI
        // program. Hidden fields are still passed, with visible set to false.
        const bool visible =
            IsShowBitSet(options, row.ShowBit) &&
            (!IsActiveControlsField(row.Field) || data.ProgramKind == TProgramKind::GUI);
        item.AddField(options.Text(row.Text), GeneralValue(data, row.Field), visible);
    }
    return "ZivovaDuv " + std::string(kZivovaDuvVersion) + "\r\n\r\n" + item.Reformat();
}

std::string CustomDataSection(const TZivovaDuvModuleOptions& options,
                              const std::vector<std::pair<std::string, std::string>>& fields) {
    // Seven is the count of Section rows in GeneralRows: application, exception, user, active
    // controls, computer, operating system and network.
    TLogItem item(kGeneralSectionCount);
    item.AddSection(options.Text(ztCustomInformation));
    // Custom fields are always visible and keep the order in which they were supplied; none of
    // them has a show bit.
    for (const auto& [name, value] : fields) {
        item.AddField(name, value, true);
    }
    return item.Reformat();
}

}  // namespace zivovaduv
