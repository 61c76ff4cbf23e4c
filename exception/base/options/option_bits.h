/*
 * Names the bits of the options' bit-set fields, one group per field, for testing with &. The
 * plain options' defaults are sums of these bits. LogOptions 48 is kLogModulesAndProcesses plus
 * kLogAssemblerAndCPU, and AttachOptions 81 is kAttachLastHTMLPage, kAttachScreenshot and
 * kAttachShowSendProgress. StackOptions 15 is the four lowest stack bits, and ThreadOptions 88 is
 * kThreadSafecallExceptions, kThreadClipboardOnSendFailure and kThreadMainModuleDecides.
 */
#pragma once

#include <cstdint>

// Bits of the option sets of TZivovaDuvModuleOptions.
namespace zivovaduv {

// LogOptions
inline constexpr std::uint8_t kLogNoDuplicateErrors = 1;
inline constexpr std::uint8_t kLogAskReproduceSteps = 2;
inline constexpr std::uint8_t kLogDeleteOnNewVersion = 4;
// GetLogFileName tests this bit to add the computer name to the log file's name.
inline constexpr std::uint8_t kLogAddComputerName = 8;
inline constexpr std::uint8_t kLogModulesAndProcesses = 16;
inline constexpr std::uint8_t kLogAssemblerAndCPU = 32;

// AttachOptions
inline constexpr std::uint16_t kAttachShowSendProgress = 1;
inline constexpr std::uint16_t kAttachShowSendResult = 2;
inline constexpr std::uint16_t kAttachWholeLogFile = 4;
inline constexpr std::uint16_t kAttachXMLCopy = 8;
inline constexpr std::uint16_t kAttachScreenshot = 16;
inline constexpr std::uint16_t kAttachForegroundWindowOnly = 32;
inline constexpr std::uint16_t kAttachLastHTMLPage = 64;
inline constexpr std::uint16_t kAttachSendInThread = 128;
inline constexpr std::uint16_t kAttachNamesWithTime = 256;
// The options reader clears this bit from data older than version 6000.
inline constexpr std::uint16_t kAttachNamesWithComputer = 512;

// DialogOptions
inline constexpr std::uint16_t kDialogSendTicked = 1;
inline constexpr std::uint16_t kDialogScreenshotTicked = 2;
inline constexpr std::uint16_t kDialogShowCopyToClipboard = 4;
inline constexpr std::uint16_t kDialogShowDetails = 8;
inline constexpr std::uint16_t kDialogDetailsExpanded = 16;
inline constexpr std::uint16_t kDialogTopMost = 32;
inline constexpr std::uint16_t kDialogOwnLook = 64;
inline constexpr std::uint16_t kDialogShowSend = 128;
inline constexpr std::uint16_t kDialogShowScreenshot = 256;
// Data older than version 6000 stored DialogOptions in one byte, so this bit and
// kDialogShowScreenshot read as clear from it.
inline constexpr std::uint16_t kDialogShowCustomButton = 512;

// StackOptions
inline constexpr std::uint8_t kStackKind2Entries = 1;
inline constexpr std::uint8_t kStackKind3Entries = 2;
inline constexpr std::uint8_t kStackExceptionThreads = 4;
inline constexpr std::uint8_t kStackOtherThreads = 8;
// The options reader sets this bit on stack options read from data older than version 6000.
inline constexpr std::uint8_t kStackUpgradedData = 16;

// ThreadOptions
inline constexpr std::uint16_t kThreadHoldExceptionThreads = 1;
inline constexpr std::uint16_t kThreadKeepMainRunning = 2;
inline constexpr std::uint16_t kThreadHoldOtherThreads = 4;
inline constexpr std::uint16_t kThreadMainModuleDecides = 8;
inline constexpr std::uint16_t kThreadClipboardOnSendFailure = 16;
inline constexpr std::uint16_t kThreadKeepFailedZip = 32;
inline constexpr std::uint16_t kThreadSafecallExceptions = 64;
inline constexpr std::uint16_t kThreadResultTrueAfterReport = 128;
inline constexpr std::uint16_t kThreadReportCaughtAtHandlerEnd = 256;

}  // namespace zivovaduv
