#pragma once

// The steps of the processing road. Each step writes its code as it begins, so that a failure
// of the library itself names the step: the code is the "Section" value of the internal-error
// log, so the numbers stay as they are.
namespace zivovaduv {

enum class TProcessingSection : int {
    Start = 1,
    Filter = 2,
    SendWanted = 3,
    CallStacks = 4,
    HoldThreads = 5,
    ReportLists = 6,
    ReportRecord = 7,
    Handled = 8,
    ExceptionCount = 9,
    ReportMessage = 10,
    Display = 11,
    ShowingAction = 12,
    ShowReport = 13,
    ShowedAction = 14,
    SaveLog = 15,
    Send = 16,
    AfterReport = 17,
    Terminate = 18,
    // Within the options step.
    OptionsModule = 101,
    OptionsAssign = 102,
    OptionsMainModule = 103,
    OptionsModuleTexts = 104,
    // A filter was found.
    FilterFound = 201,
    // Within the report record step.
    ReportText = 702,
    ReportModules = 703,
    ReportInProgress = 704,
    ClearError = 705,
    ReportEnvironment = 706,
};

}  // namespace zivovaduv
