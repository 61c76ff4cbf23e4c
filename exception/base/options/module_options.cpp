/*
 * Implements the module options' setters, text access, bulk copy, defaults, file save and load,
 * and log-file naming. Every setter stores its value and then calls Changed. Changed runs the
 * DoChange hook only when no BeginUpdate is open, notification was asked for at construction, and
 * the options belong to the running module. Assign brackets its many setters in one update, so the
 * hook runs once at the end. Saving and loading files wraps the byte image that SaveToStream
 * builds and LoadFromStream parses.
 */
#include "exception/base/options/module_options.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "exception/base/errors.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

// Looked up once, on first use, and kept for the life of the process; Changed compares against it
// on every call.
const std::string& RunningModuleFileName() {
    static const std::string name = GetRunningModuleFileName();
    return name;
}

}  // namespace

TZivovaDuvModuleOptions::TZivovaDuvModuleOptions(std::string moduleFileName, bool notifyChanges)
    : NotifyChanges_(notifyChanges), ModuleFileName_(std::move(moduleFileName)) {
    SetDefaults();
    UpdateCount_ = 0;
}

// Expands to one Set<Name> per plain option, each storing the value and then notifying.
#define ZIVOVADUV_DEFINE_SETTER(Type, Name, Default)             \
    void TZivovaDuvModuleOptions::Set##Name(const Type& value) { \
        Name##_ = value;                                         \
        Changed();                                               \
    }
ZIVOVADUV_PLAIN_OPTIONS(ZIVOVADUV_DEFINE_SETTER)
#undef ZIVOVADUV_DEFINE_SETTER

void TZivovaDuvModuleOptions::SetActivated(bool value) {
    Activated_ = value;
    Changed();
}

void TZivovaDuvModuleOptions::SetFreezeActivate(bool value) {
    FreezeActivate_ = value;
    Changed();
}

void TZivovaDuvModuleOptions::SetErrorsNumber(std::int32_t value) {
    // Only zero is replaced, so 0 is stored as 1 while negative values are stored unchanged.
    ErrorsNumber_ = value == 0 ? 1 : value;
    Changed();
}

void TZivovaDuvModuleOptions::SetCaptureTimeout(std::int32_t value) {
    CaptureTimeout_ = value;
    Changed();
}

void TZivovaDuvModuleOptions::SetLeakOptions(std::uint8_t value) {
    LeakOptions_ = value;
    Changed();
}

void TZivovaDuvModuleOptions::SetModuleFileName(const std::string& value) {
    // Does not call Changed, yet the name decides whether later Changed calls notify, since they
    // do so only when it equals the running module's file name.
    ModuleFileName_ = value;
}

const std::string& TZivovaDuvModuleOptions::Text(int index) const {
    static const std::string empty;
    // Out-of-range indexes return a reference to one shared empty string rather than throwing.
    return index >= 0 && index < kCustomizedTextCount
               ? CustomizedTexts_[static_cast<std::size_t>(index)]
               : empty;
}

void TZivovaDuvModuleOptions::SetText(int index, std::string_view text) {
    if (index >= 0 && index < kCustomizedTextCount) {
        CustomizedTexts_[static_cast<std::size_t>(index)] = text;
        Changed();
    }
}

std::string TZivovaDuvModuleOptions::GetExpandedText(int index) const {
    return ExpandEnvironmentVars(Text(index));
}

void TZivovaDuvModuleOptions::Changed() {
    // UpdateCount_ below 1 means no update is open; nested BeginUpdate calls each need their own
    // EndUpdate before notifications resume.
    if (UpdateCount_ < 1 && NotifyChanges_ && ModuleFileName_ == RunningModuleFileName()) {
        DoChange();
    }
}

void TZivovaDuvModuleOptions::Assign(const TZivovaDuvModuleOptions* source) {
    if (source == nullptr) {
        throw EConvertError("Impossible to assign nil as TZivovaDuvModuleOptions.");
    }
    // Self-assignment returns at once, without any notification.
    if (source == this) {
        return;
    }
    // Each setter below calls Changed; the open update silences them so that the hook runs once,
    // in the Changed after EndUpdate.
    BeginUpdate();
    ExceptionsFilters_.Assign(source->ExceptionsFilters_);
    for (int index = 0; index < kCustomizedTextCount; ++index) {
        SetText(index, source->Text(index));
    }
#define ZIVOVADUV_COPY_OPTION(Type, Name, Default) Set##Name(source->Name());
    ZIVOVADUV_PLAIN_OPTIONS(ZIVOVADUV_COPY_OPTION)
#undef ZIVOVADUV_COPY_OPTION
    SetFreezeActivate(source->FreezeActivate());
    SetErrorsNumber(source->ErrorsNumber());
    SetCaptureTimeout(source->CaptureTimeout());
    // Copied directly because SetLeakOptions cannot store an empty value and Reserved3 has no
    // setter.
    LeakOptions_ = source->LeakOptions_;
    Reserved3_ = source->Reserved3_;
    EndUpdate();
    Changed();
}

void TZivovaDuvModuleOptions::SetDefaults() {
#define ZIVOVADUV_DEFAULT_OPTION(Type, Name, Default) Name##_ = Default;
    ZIVOVADUV_PLAIN_OPTIONS(ZIVOVADUV_DEFAULT_OPTION)
#undef ZIVOVADUV_DEFAULT_OPTION
    Activated_ = true;
    FreezeActivate_ = false;
    ErrorsNumber_ = 32;
    CaptureTimeout_ = kDefaultCaptureTimeout;
    // LeakOptions starts with no value.
    LeakOptions_.reset();
    Reserved3_ = 30;
    const TZivovaDuvTexts& texts = DefaultCustomizedTexts();
    // Defaults assign the fields directly and never notify.
    std::copy(texts.begin(), texts.end(), CustomizedTexts_.begin());
}

void TZivovaDuvModuleOptions::SaveToFile(const std::string& fileName) const {
    std::vector<std::uint8_t> image;
    SaveToStream(image);
    // The whole image is built in memory before the file is opened with truncation, which replaces
    // any existing file.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw EZivovaDuvError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    }
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    // A failed earlier write leaves the stream failed, so this one check also covers the write.
    if (!out.flush()) {
        throw EZivovaDuvError("Cannot write file \"" + fileName + "\".");
    }
}

void TZivovaDuvModuleOptions::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        throw EZivovaDuvError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    }
    const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    // A file is always read as the current data version, and the count of bytes used is ignored.
    LoadFromStream(image, kZivovaDuvDataVersion);
}

std::string TZivovaDuvModuleOptions::GetOutputPath(std::string_view fileName) const {
    // Example: OutputPath "/var/log/App.ZDL" has the extension ".zdl" once lowercased, so it is
    // returned unchanged for any FileName.
    if (LowerCase(ExtractFileExt(OutputPath_)) == ".zdl") {
        return OutputPath_;
    }
    // Example: OutputPath "logs" with FileName "/opt/prog.zdl" gives "logs", a path delimiter and
    // "prog.zdl". With OutputPath empty the data folder takes its place, and when that is empty
    // too, FileName's own folder does.
    std::string folder = OutputPath_.empty() ? ZivovaDuvDataFolder() : OutputPath_;
    if (folder.empty()) {
        folder = ExtractFilePath(fileName);
    }
    // With no folder at all the name stays bare rather than landing in the root.
    if (folder.empty()) {
        return ExtractFileName(fileName);
    }
    return IncludeTrailingPathDelimiter(folder) + ExtractFileName(fileName);
}

std::string TZivovaDuvModuleOptions::GetLogFileName(std::string_view fileName) const {
    const std::string base = fileName.empty() ? ModuleFileName_ : std::string(fileName);
    std::string result = GetOutputPath(ChangeFileExt(base, ".zdl"));
    if (LogOptions_ & kLogAddComputerName) {
        // Example: "/data/prog.zdl" on computer HOST becomes "/data/prog_HOST.zdl" when
        // FileNameSafe leaves HOST as it is. The name is added even when OutputPath named the .zdl
        // file itself.
        result = ChangeFileExt(result, "") + "_" + FileNameSafe(GetComputerName()) +
                 ExtractFileExt(result);
    }
    return result;
}

}  // namespace zivovaduv
