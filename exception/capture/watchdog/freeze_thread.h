#pragma once

#include <chrono>

#include "exception/capture/watchdog/freeze_probe.h"

// The frozen-application watchdog: a thread that probes the main window and, when it has
// not answered for FreezeTimeout seconds, catches the main thread's registers and stack and
// reports an EFrozenApplication (customised text 156) through the report seam. One freeze
// gives one report, however long it lasts; a window that answers again is watched afresh.
namespace zivovaduv {

inline constexpr char kFrozenApplicationClass[] = "EFrozenApplication";

// The program's probe; null removes it. Without a probe no window is ever found, so nothing
// is reported. The probe must outlive the watchdog.
void SetFreezeProbe(TFreezeProbe* probe);

// Starts the watchdog when the running module's options (Services().CurrentOptions())
// have FreezeActivate and Activated set and none runs yet. The main thread is the process's
// first thread.
void StartFreezeThread();
// Ends the watchdog and waits for it; it answers within one probe period.
void StopFreezeThread();
// In a child the process forked: the watchdog's thread stayed in the parent.
void ForgetFreezeThreadInChild();

// The probe period and the pauses of the watching loop.
inline constexpr std::chrono::milliseconds kFreezeProbePeriod{50};

}  // namespace zivovaduv
