#pragma once

#include <array>
#include <string_view>

// The words of every dialog, report caption and message of the library, by number.
namespace zivovaduv {

inline constexpr int kCustomizedTextCount = 158;

// The number of each text. The numbers are those of the stored options and of older data,
// so they never change; code names a text by its identifier.
enum TZivovaDuvTextId : int {
    // Message captions
    ztInformationCaption = 0,
    ztQuestionCaption = 1,
    ztErrorCaption = 2,
    // Exception dialog (detailed type)
    ztDialogCaption = 3,
    ztDialogMessageHeader = 4,
    ztGeneralPage = 5,
    ztGeneralHeader = 6,
    ztCallStackPage = 7,
    ztCallStackHeader = 8,
    ztModulesPage = 9,
    ztModulesHeader = 10,
    ztProcessesPage = 11,
    ztProcessesHeader = 12,
    ztAssemblerPage = 13,
    ztAssemblerHeader = 14,
    ztCPUPage = 15,
    ztCPUHeader = 16,
    ztOKButton = 17,
    ztTerminateButton = 18,
    ztRestartButton = 19,
    ztDetailsButton = 20,
    ztCustomButton = 21,
    ztSendCheckBox = 22,
    ztScreenshotCheckBox = 23,
    ztClipboardCheckBox = 24,
    ztSupportLink = 25,
    // Exception dialog (classic type)
    ztClassicProblem = 26,
    ztClassicRestart = 27,
    ztClassicTerminate = 28,
    ztClassicTellUs = 29,
    ztClassicReportCreated = 30,
    ztClassicSeeData = 31,
    ztClassicClickHere = 32,
    ztClassicWhatWereYouDoing = 33,
    ztClassicEmailAddress = 34,
    ztClassicSendButton = 35,
    ztClassicDontSendButton = 36,
    // General data: section and field captions of the report
    ztApplicationSection = 37,
    ztStartDate = 38,
    ztNameDescription = 39,
    ztVersionNumber = 40,
    ztParameters = 41,
    ztCompilationDate = 42,
    ztUpTime = 43,
    ztExceptionSection = 44,
    ztExceptionDate = 45,
    ztExceptionAddress = 46,
    ztModuleName = 47,
    ztModuleVersion = 48,
    ztExceptionType = 49,
    ztExceptionMessage = 50,
    ztExceptionID = 51,
    ztExceptionCount = 52,
    ztExceptionStatus = 53,
    ztExceptionNote = 54,
    ztUserSection = 55,
    ztUserID = 56,
    ztUserName = 57,
    ztUserEmail = 58,
    ztUserCompany = 59,
    ztUserPrivileges = 60,
    ztActiveControlsSection = 61,
    ztFormClass = 62,
    ztFormText = 63,
    ztControlClass = 64,
    ztControlText = 65,
    ztComputerSection = 66,
    ztComputerName = 67,
    ztTotalMemory = 68,
    ztFreeMemory = 69,
    ztTotalDisk = 70,
    ztFreeDisk = 71,
    ztSystemUpTime = 72,
    ztProcessor = 73,
    ztDisplayMode = 74,
    ztDisplayDPI = 75,
    ztVideoCard = 76,
    ztPrinter = 77,
    ztOperatingSystemSection = 78,
    ztSystemType = 79,
    ztBuildNumber = 80,
    ztSystemUpdate = 81,
    ztSystemLanguage = 82,
    ztCharset = 83,
    ztNetworkSection = 84,
    ztIPAddress = 85,
    ztSubmask = 86,
    ztGateway = 87,
    ztDNS1 = 88,
    ztDNS2 = 89,
    ztDHCP = 90,
    ztCustomInformation = 91,
    // Call stack columns
    ztStackAddress = 92,
    ztStackModule = 93,
    ztStackUnit = 94,
    ztStackClass = 95,
    ztStackProcedure = 96,
    ztStackLine = 97,
    // Threads data
    ztThreadMain = 98,
    ztExceptionThread = 99,
    ztRunningThread = 100,
    ztCallingThread = 101,
    ztThreadID = 102,
    ztThreadPriority = 103,
    ztThreadClass = 104,
    // Leaks data
    ztMemoryLeak = 105,
    ztLeakData = 106,
    ztLeakType = 107,
    ztLeakTotalSize = 108,
    ztLeakCount = 109,
    // Send dialog
    ztSendCaption = 110,
    ztSendMessage = 111,
    ztSendResolvingDNS = 112,
    ztSendLogin = 113,
    ztSendConnecting = 114,
    ztSendConnected = 115,
    ztSendSending = 116,
    ztSendSent = 117,
    ztSendSelectProject = 118,
    ztSendSearching = 119,
    ztSendModifying = 120,
    ztSendDisconnecting = 121,
    ztSendDisconnected = 122,
    // Reproduce dialog
    ztReproduceCaption = 123,
    ztReproducePrompt = 124,
    ztReproduceOKButton = 125,
    // Modules list columns
    ztModuleHandleColumn = 126,
    ztModuleNameColumn = 127,
    ztModuleDescriptionColumn = 128,
    ztModuleVersionColumn = 129,
    ztModuleSizeColumn = 130,
    ztModuleModifiedColumn = 131,
    ztModulePathColumn = 132,
    // Processes list columns
    ztProcessIDColumn = 133,
    ztProcessNameColumn = 134,
    ztProcessDescriptionColumn = 135,
    ztProcessVersionColumn = 136,
    ztProcessMemoryColumn = 137,
    ztProcessPriorityColumn = 138,
    ztProcessThreadsColumn = 139,
    ztProcessPathColumn = 140,
    // CPU
    ztRegisters = 141,
    ztStack = 142,
    ztMemoryDump = 143,
    // Send messages
    ztSendSucceeded = 144,
    ztSendFailed = 145,
    ztBugClosed = 146,
    ztUnknownError = 147,
    ztInvalidLoginRequest = 148,
    ztInvalidSearchRequest = 149,
    ztInvalidSelectionRequest = 150,
    ztInvalidInsertRequest = 151,
    ztInvalidModifyRequest = 152,
    // Other messages; 153 is reserved
    ztReserved = 153,
    ztMultiFreeLeak = 154,
    ztMemoryOverrunLeak = 155,
    ztFrozenApplication = 156,
    ztInvalidEmail = 157,
};
static_assert(ztInvalidEmail + 1 == kCustomizedTextCount);

using TZivovaDuvTexts = std::array<std::string_view, kCustomizedTextCount>;

// The English defaults.
const TZivovaDuvTexts& DefaultCustomizedTexts();

// The page template of the web-server error page; the report goes where "<%HTML_TAG%>"
// stands.
std::string_view DefaultHTMLLayout();

}  // namespace zivovaduv
