#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exception/base/options/customized_texts.h"
#include "exception/base/options/exception_filters.h"

namespace zivovaduv {

// The 48 visibility bits of the report's general fields, bit 0 of byte 0 first.
using TZivovaDuvShowOptions = std::array<std::uint8_t, 6>;
inline constexpr TZivovaDuvShowOptions kAllShowOptions = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Seconds of the capture deadline unless the INI file sets another.
inline constexpr std::int32_t kDefaultCaptureTimeout = 60;

// Version of the options data this library writes; data from 6000 on has today's layout.
inline constexpr std::uint16_t kZivovaDuvDataVersion = 6006;

// The options that have a plain setter: type, name and default. The setter stores the value
// and calls Changed.
#define ZIVOVADUV_PLAIN_OPTIONS(X)                               \
    X(std::string, SMTPFrom, "zivovaduv@localhost")              \
    X(std::string, SMTPHost, "")                                 \
    X(std::string, SMTPUserID, "")                               \
    X(std::string, SMTPPassword, "")                             \
    X(std::uint16_t, SMTPPort, 25)                               \
    X(std::string, ProxyURL, "")                                 \
    X(std::string, ProxyUserID, "")                              \
    X(std::string, ProxyPassword, "")                            \
    X(std::uint16_t, ProxyPort, 8080)                            \
    X(std::string, BugTrackerUserID, "")                         \
    X(std::string, BugTrackerPassword, "")                       \
    X(std::string, BugTrackerAssignTo, "")                       \
    X(std::string, BugTrackerProject, "")                        \
    X(std::string, BugTrackerCategory, "")                       \
    X(std::string, BugTrackerID, "")                             \
    X(std::string, ZipPassword, "")                              \
    X(std::uint8_t, Reserved1, 1)                                \
    X(std::uint8_t, TerminateAction, 2)                          \
    X(std::int32_t, FreezeTimeout, 60)                           \
    X(TZivovaDuvShowOptions, ShowOptions, kAllShowOptions)       \
    X(std::uint8_t, DialogType, 2)                               \
    X(std::string, Language, "English")                          \
    X(bool, Reserved2, false)                                    \
    X(bool, FiltersActive, true)                                 \
    X(bool, AppendReportToMessage, false)                        \
    X(bool, SaveLogFile, true)                                   \
    X(std::uint8_t, LogOptions, 48)                              \
    X(std::uint16_t, AttachOptions, 81)                          \
    X(std::uint8_t, DetailsStartPage, 0)                         \
    X(std::int32_t, TerminateAfterErrors, 3)                     \
    X(std::string, OutputPath, "")                               \
    X(std::string, EmailRecipients, "")                          \
    X(std::string, EmailSubject, "")                             \
    X(std::string, EmailMessage, "")                             \
    X(std::uint8_t, EmailSendMode, 0)                            \
    X(std::uint8_t, WebSendMode, 0)                              \
    X(std::string, AdditionalFiles, "")                          \
    X(std::uint16_t, DialogOptions, 399)                         \
    X(std::int32_t, AutoCloseSeconds, 0)                         \
    X(std::string, SupportURL, "")                               \
    X(std::string, HTMLLayout, std::string(DefaultHTMLLayout())) \
    X(std::uint8_t, TooManyErrorsAction, 2)                      \
    X(std::int32_t, TooManyErrorsCount, 10)                      \
    X(std::int32_t, TooManyErrorsMinutes, 1)                     \
    X(std::uint8_t, StackOptions, 15)                            \
    X(std::uint16_t, ThreadOptions, 88)                          \
    X(std::string, WebURL, "")                                   \
    X(std::int32_t, UploadPort, 0)                               \
    X(std::string, WebUserID, "")                                \
    X(std::string, WebPassword, "")

// Every setting of the exception subsystems for one module (the executable or a shared
// object of the process), with the customised texts and the exception filters. Changes
// reach the change hook unless an update is open, notification is off, or the options
// belong to another module.
class TZivovaDuvModuleOptions {
  public:
    TZivovaDuvModuleOptions(std::string moduleFileName, bool notifyChanges);
    virtual ~TZivovaDuvModuleOptions() = default;
    TZivovaDuvModuleOptions(const TZivovaDuvModuleOptions&) = delete;
    TZivovaDuvModuleOptions& operator=(const TZivovaDuvModuleOptions&) = delete;

#define ZIVOVADUV_DECLARE_OPTION(Type, Name, Default) \
    const Type& Name() const {                        \
        return Name##_;                               \
    }                                                 \
    void Set##Name(const Type& value);
    ZIVOVADUV_PLAIN_OPTIONS(ZIVOVADUV_DECLARE_OPTION)
#undef ZIVOVADUV_DECLARE_OPTION

    bool Activated() const {
        return Activated_;
    }
    virtual void SetActivated(bool value);
    bool FreezeActivate() const {
        return FreezeActivate_;
    }
    virtual void SetFreezeActivate(bool value);
    // Largest number of reports the log keeps; 0 is stored as 1.
    std::int32_t ErrorsNumber() const {
        return ErrorsNumber_;
    }
    void SetErrorsNumber(std::int32_t value);
    // Seconds a report that makes no progress may hold up the end of the program after a
    // fault (a report dialog whose viewer answers is progress). Not part of the options
    // image: the library's INI file sets it.
    std::int32_t CaptureTimeout() const {
        return CaptureTimeout_;
    }
    void SetCaptureTimeout(std::int32_t value);
    // What the leak catcher does (its option bits), when a site says so; else what the build
    // stored in the program. Not part of the options image: the library's INI file sets it.
    std::optional<std::uint8_t> LeakOptions() const {
        return LeakOptions_;
    }
    void SetLeakOptions(std::uint8_t value);
    // Kept and streamed only; it has no setter.
    std::uint8_t Reserved3() const {
        return Reserved3_;
    }

    const std::string& ModuleFileName() const {
        return ModuleFileName_;
    }
    // The processing copy takes the name of the module whose options it holds.
    void SetModuleFileName(const std::string& value);
    bool NotifyChanges() const {
        return NotifyChanges_;
    }
    std::int32_t UpdateCount() const {
        return UpdateCount_;
    }

    TZivovaDuvExceptionsFilters& ExceptionsFilters() {
        return ExceptionsFilters_;
    }
    const TZivovaDuvExceptionsFilters& ExceptionsFilters() const {
        return ExceptionsFilters_;
    }

    // Customised text N (0..157); out-of-range numbers read as empty and are not stored.
    const std::string& Text(int index) const;
    void SetText(int index, std::string_view text);
    // Text N with %NAME% environment references expanded.
    std::string GetExpandedText(int index) const;

    void BeginUpdate() {
        ++UpdateCount_;
    }
    void EndUpdate() {
        --UpdateCount_;
    }
    void Changed();

    // Copies every setting but Activated, ModuleFileName, NotifyChanges and UpdateCount,
    // inside one update. Null raises EConvertError.
    virtual void Assign(const TZivovaDuvModuleOptions* source);
    virtual void SetDefaults();
    // Appends the options image to Stream.
    virtual void SaveToStream(std::vector<std::uint8_t>& stream) const;
    virtual void SaveToFile(const std::string& fileName) const;
    // Reads an image written by data version Version and returns the bytes it took. A
    // short or inconsistent image raises EReadError and leaves the options as they were.
    virtual std::size_t LoadFromStream(std::span<const std::uint8_t> stream, std::uint16_t version);
    virtual void LoadFromFile(const std::string& fileName);

    // Full name of the log file for FileName: OutputPath itself when it names a ".zdl"
    // file, else FileName's name in OutputPath or, when that is empty, the data folder.
    std::string GetOutputPath(std::string_view fileName) const;
    // The ".zdl" log file of FileName (of the module when empty), with "_" and the computer
    // name before the extension when LogOptions asks for it.
    std::string GetLogFileName(std::string_view fileName = {}) const;

  protected:
    // Runs on each notified change; nothing in the base class.
    virtual void DoChange() {}

  private:
    friend class TZivovaDuvOptionsReader;

#define ZIVOVADUV_OPTION_MEMBER(Type, Name, Default) Type Name##_{};
    ZIVOVADUV_PLAIN_OPTIONS(ZIVOVADUV_OPTION_MEMBER)
#undef ZIVOVADUV_OPTION_MEMBER

    bool NotifyChanges_;
    std::int32_t UpdateCount_ = 0;
    std::string ModuleFileName_;
    bool Activated_ = true;
    bool FreezeActivate_ = false;
    std::int32_t ErrorsNumber_ = 32;
    std::int32_t CaptureTimeout_ = kDefaultCaptureTimeout;
    std::optional<std::uint8_t> LeakOptions_;
    std::uint8_t Reserved3_ = 30;
    TZivovaDuvExceptionsFilters ExceptionsFilters_{*this};
    std::array<std::string, kCustomizedTextCount> CustomizedTexts_;
};

}  // namespace zivovaduv
