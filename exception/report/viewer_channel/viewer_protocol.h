#pragma once

#include <cstddef>
#include <cstdint>

// What travels between the program and the report viewer over their SOCK_SEQPACKET pair.
// Every packet is one plain, fixed-layout record; a reader refuses a magic or version it does
// not know, so a viewer from another build never misreads a program's data.
namespace zivovaduv {

inline constexpr std::uint32_t kViewerMagic = 0x4356445AU;  // "ZDVC" in memory
inline constexpr std::uint16_t kViewerProtocolVersion = 3;
inline constexpr std::size_t kViewerChunkSize = 3840;
// While it shows a dialog the viewer says it is alive this often; a viewer silent for the
// limit (stopped, or stuck in a paint) counts as gone, like one that ended. Every write to
// the channel has the same limit.
inline constexpr int kViewerAlivePeriodMs = 500;
inline constexpr int kViewerSilenceLimitMs = 5000;
// The viewer loads its dialogs only when the first report comes, and until then reads nothing
// and says nothing. A cold or loaded machine or a remote display can take longer than the
// silence limit for that start, so until the viewer's first packet the waits of the program
// (for room on the channel and for the answer) have this allowance instead. A viewer that
// ends meanwhile is still seen at once: its end of the channel closes.
inline constexpr int kViewerStartLimitMs = 30000;

enum class TViewerPacketKind : std::uint16_t {
    // program -> viewer
    ShowBegin = 1,  // Data: TViewerShowHead
    Text = 2,       // a piece of text field Field: Offset, Total
    Row = 3,        // one row of list Field: TViewerRowHead, then zero-terminated texts
    ShowEnd = 4,
    CustomButtonReply = 5,  // Field 1: a handler closes the dialog
    ProgressShow = 6,       // Field: the flag of ShowSendDialog; Data: the caption
    ProgressStatus = 7,     // Data: the status line
    ProgressPosition = 8,   // Field: percent
    ProgressClose = 9,
    ClipboardBegin = 10,  // Text packets of kFieldClipboardText follow
    ClipboardEnd = 11,
    // viewer -> program
    OutcomeBegin = 20,  // Data: TViewerOutcomeHead; Text packets follow
    OutcomeEnd = 21,
    CustomButton = 22,
    Alive = 23,
};

struct TViewerPacketHead {
    std::uint32_t Magic;
    std::uint16_t Version;
    std::uint16_t Kind;
    std::uint32_t Field;
    std::uint32_t Offset;
    std::uint32_t Total;
    std::uint32_t Length;
};

struct TViewerPacket {
    TViewerPacketHead Head;
    char Data[kViewerChunkSize];
};

// Which dialog a show request asks for.
enum class TViewerDialogKind : std::uint8_t {
    Exception = 1,   // by the working dialog type
    Request = 2,     // how to reproduce the error
    MessageBox = 3,  // a message box of BoxKind with caption kFieldCaption, text kFieldMessage
};

struct TViewerShowHead {
    std::uint8_t DialogKind;
    std::uint8_t WorkingType;  // 1 message box, 2 error-report dialog, 3 detailed dialog
    std::uint8_t DetailsStartPage;
    std::uint8_t TerminateAction;
    std::uint8_t LogOptions;
    std::uint8_t ShowTerminate;  // more than TerminateAfterErrors exceptions in this run
    std::uint8_t SendOffered;    // a send mode is set and the report was not sent already
    std::uint8_t SendChosen;
    std::uint8_t AttachScreenshot;
    std::uint8_t RepeatedShowing;
    std::uint16_t DialogOptions;
    std::uint16_t AttachOptions;
    std::uint8_t Beep;     // play the error sound with the dialog
    std::uint8_t BoxKind;  // of a message box: 0 yes/no with error icon, 1 information, 2 error
    std::int32_t AutoCloseSeconds;
};

struct TViewerOutcomeHead {
    std::uint8_t WorkingType;
    std::uint8_t SendChosen;
    std::uint8_t AttachScreenshot;
    std::uint8_t CopyToClipboard;
    std::uint8_t TerminateRequested;
    std::uint8_t DetailsExpanded;
    std::uint8_t Painted;
    std::uint8_t EmailGiven;
    std::uint8_t Answer;  // of a message box: 1 yes or OK
};

struct TViewerRowHead {
    std::int8_t Image;  // -1 none
    std::uint8_t Header;
    std::uint8_t ColourKind;
    std::uint8_t TextCount;
};

// Text fields of a show request and of an outcome.
enum TViewerField : std::uint32_t {
    kFieldMessage = 1,
    kFieldGeneralText = 2,
    kFieldAssemblerText = 3,
    kFieldCPUText = 4,
    kFieldSupportURL = 5,
    kFieldEmail = 6,
    kFieldReproduceText = 7,
    kFieldClipboardText = 8,
    kFieldCaption = 9,
    // Customised text N travels as field kFieldCustomizedText + N.
    kFieldCustomizedText = 1000,
};

enum TViewerList : std::uint32_t {
    kListCallStack = 0,
    kListModules = 1,
    kListProcesses = 2,
};

}  // namespace zivovaduv
