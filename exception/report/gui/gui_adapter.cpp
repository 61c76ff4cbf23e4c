#include "exception/report/gui/gui_adapter.h"

#include <atomic>
#include <mutex>

namespace zivovaduv {

namespace {

std::atomic<TZivovaDuvGuiAdapter*> installedAdapter{nullptr};
std::mutex recordedLock;
// Made on first use: the library may run before this file's static objects are
// constructed (an exception in a static initialiser of the program).
TZivovaDuvFocusSnapshot& recorded() {
    static auto* value = new TZivovaDuvFocusSnapshot;
    return *value;
}

}  // namespace

void SetGuiAdapter(TZivovaDuvGuiAdapter* adapter) {
    installedAdapter = adapter;
}

void RecordFocusSnapshot() {
    TZivovaDuvFocusSnapshot snapshot;
    if (TZivovaDuvGuiAdapter* adapter = installedAdapter) {
        try {
            snapshot = adapter->TakeFocusSnapshot();
        } catch (...) {
            snapshot = {};
        }
    }
    if (snapshot.ControlIsPassword) {
        snapshot.ControlText.assign(snapshot.ControlText.size(), '*');
    }
    std::lock_guard<std::mutex> guard(recordedLock);
    recorded() = std::move(snapshot);
}

TZivovaDuvFocusSnapshot RecordedFocus() {
    std::lock_guard<std::mutex> guard(recordedLock);
    return recorded();
}

}  // namespace zivovaduv
