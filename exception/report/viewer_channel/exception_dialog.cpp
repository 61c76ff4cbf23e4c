/*
 * Drives the exception and request dialogs from the program's side. Each showing builds the
 * request head from a TDialogOutcomeState, hands the request to a TDialogShower, and folds the
 * returned outcome back into the state. The user's e-mail replaces field "3.3", and the reproduce
 * text is inserted as section 7, in every report text passed in, so reports sent later hold what
 * was typed.
 */
#include "exception/report/viewer_channel/exception_dialog.h"

#include "exception/base/options/option_bits.h"
#include "exception/base/utils/last_error.h"
#include "exception/report/viewer_channel/report_sections.h"

namespace zivovaduv {

namespace {

// kTextRequest is the index of the customised text used as the inserted section's caption;
// kRequestSection is that section's number.
constexpr int kTextRequest = 123;
constexpr int kRequestSection = 7;
constexpr const char* kEmailFieldKey = "3.3";

void PrepareHead(TViewerShowRequest& request, const TDialogOutcomeState& state,
                 TViewerDialogKind kind) {
    request.Head.DialogKind = static_cast<std::uint8_t>(kind);
    request.Head.WorkingType = state.WorkingType;
    request.Head.SendChosen = state.SendChosen ? 1 : 0;
    request.Head.AttachScreenshot = state.AttachScreenshot ? 1 : 0;
    request.Texts[kFieldEmail] = state.Email;
}

// An empty outcome leaves WorkingType 0 and not painted. TerminateRequested is sticky: a later
// outcome cannot clear it, only the exception loop can.
void TakeOutcome(const std::optional<TViewerOutcome>& outcome, TDialogOutcomeState& state,
                 const std::vector<std::string*>& reportTexts) {
    if (!outcome) {
        state.WorkingType = 0;
        state.Painted = false;
        return;
    }
    const TViewerOutcomeHead& head = outcome->Head;
    state.WorkingType = head.WorkingType;
    state.SendChosen = head.SendChosen != 0;
    state.AttachScreenshot = head.AttachScreenshot != 0;
    state.CopyToClipboard = head.CopyToClipboard != 0;
    state.TerminateRequested = state.TerminateRequested || head.TerminateRequested != 0;
    state.DetailsExpanded = head.DetailsExpanded != 0;
    state.Painted = head.Painted != 0;
    // The e-mail, and the report fields holding it, change only when the viewer says one was
    // given.
    if (head.EmailGiven != 0) {
        state.Email = outcome->Email;
        for (std::string* text : reportTexts) {
            ReplaceReportField(*text, kEmailFieldKey, state.Email);
        }
    }
    // An empty reproduce text keeps the one gathered earlier.
    if (!outcome->ReproduceText.empty()) {
        state.ReproduceText = outcome->ReproduceText;
    }
}

void InsertRequestSection(const TViewerShowRequest& request, const std::string& text,
                          const std::vector<std::string*>& reportTexts) {
    for (std::string* report : reportTexts) {
        InsertReportSection(*report, kRequestSection, request.CustomizedText(kTextRequest), text);
    }
}

}  // namespace

void ShowExceptionDialog(TDialogShower& viewer, TViewerShowRequest request,
                         const TExceptionDialogEvents& events, TDialogOutcomeState& state,
                         const std::vector<std::string*>& reportTexts) {
    for (;;) {
        // The type is saved because TakeOutcome overwrites WorkingType. The saved value picks the
        // fallback and is restored when the same dialog is shown again.
        const std::uint8_t shownType = state.WorkingType;
        if (shownType == 0) {
            state.Painted = true;
            break;
        }
        PrepareHead(request, state, TViewerDialogKind::Exception);
        // The beep sounds only on the first showing and never with the message box. It is cleared
        // afterwards, so fallback and repeat showings are silent.
        request.Head.Beep = request.Head.Beep != 0 && shownType != 1 ? 1 : 0;
        const auto outcome = viewer.Show(request, events.OnCustomButton);
        request.Head.Beep = 0;
        TakeOutcome(outcome, state, reportTexts);
        if (outcome && !outcome->ReproduceText.empty()) {
            InsertRequestSection(request, outcome->ReproduceText, reportTexts);
        }
        // Example: shownType 2 returns an outcome with Painted 0. WorkingType becomes 1 and the
        // message box is shown once. No fallback happens when the viewer returned nothing at all.
        if (!state.Painted && shownType != 1 && outcome) {
            state.WorkingType = 1;
            PrepareHead(request, state, TViewerDialogKind::Exception);
            TakeOutcome(viewer.Show(request, events.OnCustomButton), state, reportTexts);
        }
        // A handler that returns false clears the request and shows the same dialog again. With no
        // handler, or one that returns true, the loop ends with TerminateRequested still set.
        if (state.TerminateRequested) {
            ClearZivovaDuvError();
            if (events.OnTerminating && !events.OnTerminating()) {
                state.TerminateRequested = false;
                state.WorkingType = shownType;
                continue;
            }
        }
        break;
    }
    // Painted stays false only when neither the dialog nor its fallback painted, or the viewer
    // returned nothing.
    if (!state.Painted) {
        SetZivovaDuvError(TZivovaDuvErrorCode::eeShowError, "Cannot show the DialogBox window.");
    }
}

bool RequestDialogWanted(std::uint8_t logOptions, bool windowsAllowed, bool alreadyLogged,
                         bool sendChosen, bool saveLogFile) {
    return (logOptions & kLogAskReproduceSteps) != 0 && windowsAllowed && !alreadyLogged &&
           (sendChosen || saveLogFile);
}

void ShowRequestDialog(TDialogShower& viewer, TViewerShowRequest request,
                       TDialogOutcomeState& state, const std::vector<std::string*>& reportTexts) {
    // No custom-button handler is passed. An empty outcome leaves the state untouched, while an
    // empty reproduce text clears ReproduceText and inserts no section.
    PrepareHead(request, state, TViewerDialogKind::Request);
    const auto outcome = viewer.Show(request, {});
    if (!outcome) {
        return;
    }
    state.ReproduceText = outcome->ReproduceText;
    InsertRequestSection(request, outcome->ReproduceText, reportTexts);
}

}  // namespace zivovaduv
