// The stored image of TZivovaDuvModuleOptions: little-endian numbers and strings as a 32-bit
// length followed by bytes each XOR 0x3D. Data written before version 6000 had a shorter
// layout, upgraded while reading.

#include <cstring>

#include "exception/base/errors.h"
#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"

namespace zivovaduv {

namespace {

// Each string byte is XORed with this key on write and again on read, which restores it; lengths
// and numbers are stored unchanged.
constexpr std::uint8_t kStringKey = 0x3D;
// Versions from this one on are read in today's layout, the one SaveToStream writes; older
// versions take the upgrade paths.
constexpr std::uint16_t kCurrentLayout = 6000;
// Versions 500 through 5999 stored five bytes of visibility bits, and earlier ones stored four.
constexpr std::uint16_t kFiveByteShowOptions = 500;
// Before this version the freeze timeout was stored in milliseconds.
constexpr std::uint16_t kFreezeInSeconds = 422;

// Visibility bits older data did not have, as positions in today's 48-bit set: the
// exception ID, count, status and note fields, and the DNS, DHCP and custom-data fields;
// data before version 500 also lacked the operating-system and network sections.
constexpr int kNewShowBits[] = {12, 13, 14, 15, 44, 45, 46, 47};
// Each list brings the stored bits up to 48: 40 from five bytes plus 8 new ones, or 32 from four
// bytes plus 16.
constexpr int kNewShowBitsBefore500[] = {12, 13, 14, 15, 36, 37, 38, 39,
                                         40, 41, 42, 43, 44, 45, 46, 47};

// Texts older data did not store: the classic dialog's and the frozen-program message, which
// it kept beside the watchdog settings instead.
bool IsTextOfOldData(int index) {
    // True for the texts old data stored; the frozen-program text is read earlier, in
    // ReadSwitches.
    return (index < ztClassicProblem || index > ztClassicDontSendButton) &&
           index != ztFrozenApplication;
}

// Appends to the caller's vector without clearing it, so a caller may put bytes ahead of the
// image; numbers go in as the bytes they occupy in memory.
class TByteWriter {
  public:
    explicit TByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void U8(std::uint8_t value) { out_.push_back(value); }
    void Flag(bool value) { U8(value ? 1 : 0); }
    void U16(std::uint16_t value) { Raw(&value, sizeof value); }
    void I32(std::int32_t value) { Raw(&value, sizeof value); }
    void Raw(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), bytes, bytes + size);
    }
    void String(std::string_view text) {
        // Multi-line texts come from edit boxes with a closing line break; it is not kept.
        if (text.size() > 1 && text.ends_with("\r\n")) {
            text.remove_suffix(2);
        }
        // The length counts the bytes left after the line break is dropped.
        I32(static_cast<std::int32_t>(text.size()));
        for (char c : text) {
            U8(static_cast<std::uint8_t>(c) ^ kStringKey);
        }
    }

  private:
    std::vector<std::uint8_t>& out_;
};

// Walks a span with a position. Every read checks what remains before copying and throws
// EReadError on a shortfall, so a truncated image fails at its first missing field without reading
// past the end.
class TByteReader {
  public:
    explicit TByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t Position() const { return position_; }
    // Cannot underflow, because position_ only advances by sizes that Need has already checked.
    std::size_t Remaining() const { return data_.size() - position_; }

    void Raw(void* target, std::size_t size) {
        Need(size);
        std::memcpy(target, data_.data() + position_, size);
        position_ += size;
    }
    std::uint8_t U8() {
        std::uint8_t value = 0;
        Raw(&value, sizeof value);
        return value;
    }
    bool Flag() { return U8() != 0; }
    std::uint16_t U16() {
        std::uint16_t value = 0;
        Raw(&value, sizeof value);
        return value;
    }
    std::int32_t I32() {
        std::int32_t value = 0;
        Raw(&value, sizeof value);
        return value;
    }
    std::string String() {
        const std::int32_t length = I32();
        // A negative length cannot come from TByteWriter, so it marks a broken image.
        if (length < 0) {
            Fail();
        }
        Need(static_cast<std::size_t>(length));
        std::string text(reinterpret_cast<const char*>(data_.data() + position_),
                         static_cast<std::size_t>(length));
        for (char& c : text) {
            c = static_cast<char>(static_cast<std::uint8_t>(c) ^ kStringKey);
        }
        position_ += text.size();
        return text;
    }
    // A count of records, each at least MinimumSize bytes long, that must fit what is left.
    std::size_t Count(std::size_t minimumSize) {
        const std::int32_t count = I32();
        // Example: with 100 bytes left and records of at least 13 bytes, at most 100 / 13 = 7
        // records fit, so a count of 8 or more fails before any record is read.
        if (count < 0 || static_cast<std::size_t>(count) > Remaining() / minimumSize) {
            Fail();
        }
        return static_cast<std::size_t>(count);
    }

  private:
    void Need(std::size_t size) const {
        if (size > Remaining()) {
            Fail();
        }
    }
    [[noreturn]] static void Fail() { throw EReadError("Stream read error"); }

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
};

std::string ShowOptionsToBits(const std::uint8_t* bytes, std::size_t count) {
    std::string bits;
    for (std::size_t i = 0; i < count * 8; ++i) {
        // Bit i of the result is bit i % 8 of byte i / 8, lowest bit first, so byte 0x05 gives
        // "10100000".
        bits += (bytes[i / 8] >> (i % 8)) & 1 ? '1' : '0';
    }
    return bits;
}

TZivovaDuvShowOptions BitsToShowOptions(const std::string& bits) {
    TZivovaDuvShowOptions set{};
    // Characters past 48 are ignored, and a short string leaves its missing bits clear.
    for (std::size_t i = 0; i < bits.size() && i < set.size() * 8; ++i) {
        if (bits[i] == '1') {
            set[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        }
    }
    return set;
}

// Older data stored fewer visibility bits; the fields added since are switched on.
TZivovaDuvShowOptions UpgradeShowOptions(const std::uint8_t* bytes, std::size_t count,
                                         std::span<const int> newBits) {
    std::string bits = ShowOptionsToBits(bytes, count);
    // Positions go in ascending order, so each lands at its listed place in the 48-bit result and
    // the old bits after it move up. From four bytes, old bits 12 to 31 end at 16 to 35, and
    // positions 36 to 47 are appended at the end.
    for (int position : newBits) {
        bits.insert(static_cast<std::size_t>(position), 1, '1');
    }
    return BitsToShowOptions(bits);
}

}  // namespace

// Reads an image into an options object field by field, in the order of the layout.
class TZivovaDuvOptionsReader {
  public:
    // Fields are written straight into the target through friend access, bypassing the setters and
    // Changed.
    TZivovaDuvOptionsReader(TZivovaDuvModuleOptions& target, std::span<const std::uint8_t> data,
                            std::uint16_t version)
        : o_(target), in_(data), version_(version), current_(version >= kCurrentLayout) {}

    // The section order must match SaveToStream's write order exactly. The result is the number of
    // bytes consumed; any bytes after the image are left unread.
    std::size_t Read() {
        ReadSwitches();
        ReadMail();
        ReadLogAndWeb();
        ReadAttachmentsAndDialog();
        ReadStackAndThreads();
        ReadProxyAndTracker();
        ReadFilters();
        ReadTexts();
        return in_.Position();
    }

  private:
    void ReadSwitches() {
        o_.Reserved2_ = in_.Flag();
        o_.FiltersActive_ = in_.Flag();
        o_.LogOptions_ = in_.U8();
        o_.AppendReportToMessage_ = in_.Flag();
        o_.SaveLogFile_ = in_.Flag();
        o_.DetailsStartPage_ = in_.U8();
        // Before the assembler page existed, page 3 was the CPU page.
        if (!current_ && o_.DetailsStartPage_ == 3) {
            o_.DetailsStartPage_ = 5;
        }
        o_.FreezeActivate_ = in_.Flag();
        o_.FreezeTimeout_ = in_.I32();
        if (version_ < kFreezeInSeconds) {
            // Integer division, so 60000 ms becomes 60 seconds and 1500 becomes 1.
            o_.FreezeTimeout_ /= 1000;
        }
        if (!current_) {
            // Old data kept the frozen-program text here, and ReadTexts skips that text for such
            // data.
            o_.CustomizedTexts_[ztFrozenApplication] = in_.String();
        }
    }

    void ReadMail() {
        o_.SMTPFrom_ = in_.String();
        o_.SMTPHost_ = in_.String();
        o_.SMTPPort_ = in_.U16();
        o_.SMTPUserID_ = in_.String();
        o_.SMTPPassword_ = in_.String();
        o_.TerminateAction_ = in_.U8();
    }

    void ReadLogAndWeb() {
        // Read without the setter, so a stored 0 stays 0 here until LoadFromStream copies it back
        // through SetErrorsNumber, which stores 1.
        o_.ErrorsNumber_ = in_.I32();
        o_.TerminateAfterErrors_ = in_.I32();
        o_.EmailRecipients_ = in_.String();
        o_.EmailSubject_ = in_.String();
        o_.EmailSendMode_ = in_.U8();
        if (current_) {
            // Today's six bytes are copied as they are; older data is widened and its new fields
            // are switched on.
            in_.Raw(o_.ShowOptions_.data(), o_.ShowOptions_.size());
        } else if (version_ >= kFiveByteShowOptions) {
            std::uint8_t stored[5];
            in_.Raw(stored, sizeof stored);
            o_.ShowOptions_ = UpgradeShowOptions(stored, sizeof stored, kNewShowBits);
        } else {
            std::uint8_t stored[4];
            in_.Raw(stored, sizeof stored);
            o_.ShowOptions_ = UpgradeShowOptions(stored, sizeof stored, kNewShowBitsBefore500);
        }
        o_.OutputPath_ = in_.String();
        o_.WebSendMode_ = in_.U8();
    }

    void ReadAttachmentsAndDialog() {
        o_.WebURL_ = in_.String();
        o_.WebPassword_ = in_.String();
        o_.WebUserID_ = in_.String();
        o_.UploadPort_ = in_.I32();
        o_.AdditionalFiles_ = in_.String();
        o_.AttachOptions_ = in_.U16();
        if (!current_) {
            // Old data cannot have asked for the computer name in attachment names, so this bit is
            // cleared whatever it held.
            o_.AttachOptions_ &= static_cast<std::uint16_t>(~kAttachNamesWithComputer);
        }
        // Old data stored one byte, so bits above 255 read as clear.
        o_.DialogOptions_ = current_ ? in_.U16() : in_.U8();
        o_.AutoCloseSeconds_ = in_.I32();
        o_.SupportURL_ = in_.String();
        o_.HTMLLayout_ = in_.String();
    }

    void ReadStackAndThreads() {
        o_.StackOptions_ = in_.U8();
        if (!current_) {
            o_.StackOptions_ |= kStackUpgradedData;
        }
        o_.ThreadOptions_ = current_ ? in_.U16() : in_.U8();
        // Reserved3, Reserved1 and DialogType are absent from old data and keep the values the
        // target held before reading.
        if (current_) {
            o_.Reserved3_ = in_.U8();
        }
        o_.TooManyErrorsAction_ = in_.U8();
        o_.TooManyErrorsCount_ = in_.I32();
        o_.TooManyErrorsMinutes_ = in_.I32();
        if (current_) {
            o_.Reserved1_ = in_.U8();
            o_.DialogType_ = in_.U8();
        }
    }

    void ReadProxyAndTracker() {
        o_.ProxyURL_ = in_.String();
        o_.ProxyUserID_ = in_.String();
        o_.ProxyPassword_ = in_.String();
        o_.ProxyPort_ = in_.U16();
        o_.BugTrackerUserID_ = in_.String();
        o_.BugTrackerPassword_ = in_.String();
        o_.BugTrackerAssignTo_ = in_.String();
        o_.BugTrackerProject_ = in_.String();
        o_.BugTrackerCategory_ = in_.String();
        o_.BugTrackerID_ = in_.String();
        o_.ZipPassword_ = in_.String();
    }

    void ReadFilters() {
        // Smallest record: its fixed bytes and two empty strings.
        const std::size_t count = in_.Count(current_ ? 13 : 8);
        // The previous filters are dropped only once the count has passed its check.
        o_.ExceptionsFilters_.Clear();
        for (std::size_t i = 0; i < count; ++i) {
            TZivovaDuvExceptionFilter filter;
            if (current_) {
                filter.Active = in_.Flag();
            }
            filter.ExceptionClassName = in_.String();
            filter.ExceptionMessage = in_.String();
            if (current_) {
                filter.HandlerType = in_.U8();
                filter.FilterDialogType = in_.U8();
                filter.FilterActionType = in_.U8();
                filter.FilterTerminateType = in_.U8();
            } else {
                // Older filters only silenced unhandled exceptions, showing their own
                // message in a message box when they had one.
                filter.Active = true;
                filter.HandlerType = 2;
                // Per the filter's field comments, HandlerType 2 is unhandled only and
                // FilterDialogType 2 is the message box; the action and terminate types stay 0.
                filter.FilterDialogType = filter.ExceptionMessage.empty() ? 0 : 2;
            }
            o_.ExceptionsFilters_.Add(filter);
        }
    }

    void ReadTexts() {
        o_.EmailMessage_ = in_.String();
        for (int index = 0; index < kCustomizedTextCount; ++index) {
            // Old data skips the texts that IsTextOfOldData rejects, and they keep the values the
            // target had. The exception is the frozen-program text, which ReadSwitches has already
            // read.
            if (current_ || IsTextOfOldData(index)) {
                o_.CustomizedTexts_[static_cast<std::size_t>(index)] = in_.String();
            }
        }
        o_.Language_ = in_.String();
    }

    TZivovaDuvModuleOptions& o_;
    TByteReader in_;
    std::uint16_t version_;
    bool current_;
};

// Always writes today's layout, so its output must be read with a version of 6000 or more;
// Activated, CaptureTimeout and LeakOptions are not written.
void TZivovaDuvModuleOptions::SaveToStream(std::vector<std::uint8_t>& stream) const {
    TByteWriter out(stream);
    out.Flag(Reserved2_);
    out.Flag(FiltersActive_);
    out.U8(LogOptions_);
    out.Flag(AppendReportToMessage_);
    out.Flag(SaveLogFile_);
    out.U8(DetailsStartPage_);
    out.Flag(FreezeActivate_);

    out.I32(FreezeTimeout_);
    out.String(SMTPFrom_);
    out.String(SMTPHost_);
    out.U16(SMTPPort_);
    out.String(SMTPUserID_);
    out.String(SMTPPassword_);
    out.U8(TerminateAction_);

    out.I32(ErrorsNumber_);
    out.I32(TerminateAfterErrors_);
    out.String(EmailRecipients_);
    out.String(EmailSubject_);
    out.U8(EmailSendMode_);
    // All six visibility bytes, as the current-layout reader expects.
    out.Raw(ShowOptions_.data(), ShowOptions_.size());
    out.String(OutputPath_);
    out.U8(WebSendMode_);

    out.String(WebURL_);
    out.String(WebPassword_);
    out.String(WebUserID_);
    out.I32(UploadPort_);
    out.String(AdditionalFiles_);
    out.U16(AttachOptions_);
    out.U16(DialogOptions_);
    out.I32(AutoCloseSeconds_);
    out.String(SupportURL_);
    out.String(HTMLLayout_);

    out.U8(StackOptions_);
    out.U16(ThreadOptions_);
    out.U8(Reserved3_);
    out.U8(TooManyErrorsAction_);
    out.I32(TooManyErrorsCount_);
    out.I32(TooManyErrorsMinutes_);
    out.U8(Reserved1_);
    out.U8(DialogType_);

    for (const std::string* text : {&ProxyURL_, &ProxyUserID_, &ProxyPassword_}) {
        out.String(*text);
    }
    out.U16(ProxyPort_);
    for (const std::string* text :
         {&BugTrackerUserID_, &BugTrackerPassword_, &BugTrackerAssignTo_, &BugTrackerProject_,
          &BugTrackerCategory_, &BugTrackerID_, &ZipPassword_}) {
        out.String(*text);
    }

    // The count precedes the records, each at least 13 bytes, which is the minimum ReadFilters
    // checks the count against.
    out.I32(static_cast<std::int32_t>(ExceptionsFilters_.Count()));
    for (const TZivovaDuvExceptionFilter& filter : ExceptionsFilters_.Items()) {
        out.Flag(filter.Active);
        out.String(filter.ExceptionClassName);
        out.String(filter.ExceptionMessage);
        out.U8(filter.HandlerType);
        out.U8(filter.FilterDialogType);
        out.U8(filter.FilterActionType);
        out.U8(filter.FilterTerminateType);
    }

    out.String(EmailMessage_);
    // Every customised text is written, kCustomizedTextCount strings in index order.
    for (const std::string& text : CustomizedTexts_) {
        out.String(text);
    }
    out.String(Language_);
}

std::size_t TZivovaDuvModuleOptions::LoadFromStream(std::span<const std::uint8_t> stream,
                                                    std::uint16_t version) {
    // Read into a copy so that a broken image changes nothing; items the data's version
    // lacks keep the values they have.
    TZivovaDuvModuleOptions loaded(ModuleFileName_, false);
    // The copy starts from this object's settings and has notification off, so reading into it
    // runs no change hook.
    loaded.Assign(this);
    const std::size_t used = TZivovaDuvOptionsReader(loaded, stream, version).Read();
    // Copying back goes through Assign's setters inside one update, so a valid image notifies
    // once, and values such as an ErrorsNumber of 0 are adjusted on the way.
    Assign(&loaded);
    return used;
}

}  // namespace zivovaduv
