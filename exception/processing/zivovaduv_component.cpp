/*
 * Delivers the library's events to the program. Every TZivovaDuv component registers itself in a
 * module-wide list, and each event is offered to the components from newest to oldest, then to the
 * global procedures. Before firing locally, each raise looks up the module holding the exception
 * address. If that is another loaded module exporting the event's C entry, the call goes there and
 * the local handlers are skipped. The record is saved on entry and restored on exit, so handlers
 * can read it but cannot change it for the rest of processing. The exported entries are the
 * receiving side and fire in their own module.
 */
#include "exception/processing/zivovaduv_component.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "exception/base/utils/paths.h"
#include "exception/capture/modules/modules_list.h"
#include "exception/processing/library_state.h"

namespace zivovaduv {

namespace {

// The components from the last created to the first, then the global procedures.
template <typename Call>
void FireLocally(Call call) {
    // Items returns a copy taken under the list's lock. The lock is therefore not held while
    // handlers run, and a handler may create a component without blocking on it.
    const std::vector<TZivovaDuv*> items = ZivovaDuvList().Items();
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        call(static_cast<TZivovaDuvEvents&>(**item));
    }
    // The global procedures run after every component.
    call(GlobalEvents());
}

// While an event runs, its handlers get the current record to read and may change their
// copy of it; when the event ends the record is put back as it was, so nothing a handler did
// to it reaches the rest of the report.
class TEventRecord {
  public:
    // The copy is taken before any handler runs.
    explicit TEventRecord(TZivovaDuvExceptionRecord& record) : record_(record), saved_(record) {}
    // Runs on every exit of the event function, including the early return after a foreign entry
    // and unwinding from a throwing handler.
    ~TEventRecord() { record_ = std::move(saved_); }
    TEventRecord(const TEventRecord&) = delete;
    TEventRecord& operator=(const TEventRecord&) = delete;

  private:
    TZivovaDuvExceptionRecord& record_;
    TZivovaDuvExceptionRecord saved_;
};

// The entry Name of the module that holds the exception address, when that module is not
// this one and carries the library.
void* ForeignEntry(const TZivovaDuvExceptionRecord& record, const char* name) {
    // An address of 0 has no module to look up.
    if (record.ExceptionAddress == 0) {
        return nullptr;
    }
    Dl_info info{};
    // dladdr fails for an address in no loaded object. A base equal to this module's handle means
    // the exception is local.
    if (dladdr(reinterpret_cast<const void*>(record.ExceptionAddress), &info) == 0 ||
        reinterpret_cast<std::uintptr_t>(info.dli_fbase) == RunningModuleHandle()) {
        return nullptr;
    }
    // RTLD_NOLOAD returns a handle only for a module already loaded and never loads one. The
    // dlclose below drops the reference this call added.
    void* module = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr) {
        return nullptr;
    }
    void* entry = dlsym(module, name);
    dlclose(module);
    // A module without the entry resolves the name to another module's; only its own counts.
    Dl_info entryInfo{};
    if (entry == nullptr || dladdr(entry, &entryInfo) == 0 ||
        entryInfo.dli_fbase != info.dli_fbase) {
        return nullptr;
    }
    return entry;
}

template <typename Entry>
Entry* Foreign(const TZivovaDuvExceptionRecord& record, const char* name) {
    return reinterpret_cast<Entry*>(ForeignEntry(record, name));
}

void FireStrings(TZivovaDuvExceptionRecord& record, TStrings& strings,
                 TStringsRequestNotify TZivovaDuvEvents::*event) {
    FireLocally([&](TZivovaDuvEvents& events) {
        // An empty std::function is skipped; calling it would throw std::bad_function_call.
        if (events.*event) {
            (events.*event)(record, strings);
        }
    });
}

void ToShortString(const std::string& text, unsigned char* shortString) {
    // A 300-character text becomes length byte 255 followed by its first 255 characters. The
    // target must hold 256 bytes.
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    shortString[0] = static_cast<unsigned char>(length);
    std::memcpy(shortString + 1, text.data(), length);
}

std::string FromShortString(const unsigned char* shortString) {
    // Reads exactly as many bytes as the length byte says; no terminator is needed.
    return std::string(reinterpret_cast<const char*>(shortString + 1), shortString[0]);
}

}  // namespace

TZivovaDuv::TZivovaDuv() {
    // The check comes before the component is added, so a construction that throws never enters
    // the list.
    if (!ZivovaDuvActive()) {
        throw ZivovaDuvNotPresents(
            "\nCannot use a 'TZivovaDuv' component in module \"" +
            ExtractFileName(FindModuleInfo(RunningModuleHandle())
                                ? FindModuleInfo(RunningModuleHandle())->FileName
                                : std::string()) +
            "\", without activate ZivovaDuv.\nTo activate ZivovaDuv use the new IDE "
            "\"Project/ZivovaDuv Options...\" menu.");
    }
    ZivovaDuvList().Add(this);
}

TZivovaDuv::~TZivovaDuv() {
    ZivovaDuvList().Remove(this);
}

std::vector<TZivovaDuv*> TZivovaDuvList::Items() const {
    // Every access goes through the same mutex, so components made or destroyed on other threads
    // do not race a snapshot.
    std::lock_guard guard(lock_);
    return items_;
}

void TZivovaDuvList::Add(TZivovaDuv* component) {
    std::lock_guard guard(lock_);
    items_.push_back(component);
}

void TZivovaDuvList::Remove(TZivovaDuv* component) {
    std::lock_guard guard(lock_);
    std::erase(items_, component);
}

TZivovaDuvList& ZivovaDuvList() {
    // Made once and never destroyed: components of static lifetime leave it at the very end.
    static auto* list = new TZivovaDuvList;
    return *list;
}

TZivovaDuvEvents& GlobalEvents() {
    // Also never destroyed, so the global procedures stay reachable during static destruction.
    static auto* events = new TZivovaDuvEvents;
    return *events;
}

void ExceptionNotify(TZivovaDuvExceptionRecord& record, bool handledException, bool& handled) {
    const TEventRecord keep(record);
    using TEntry = void(TZivovaDuvExceptionRecord*, bool*);
    // Handled and unhandled notifications have separate entries and separate events.
    const char* name = handledException ? "ZivovaDuv_HandledExceptionNotifyEvent"
                                        : "ZivovaDuv_ExceptionNotifyEvent";
    // The other module gets a pointer to this caller's flag, so its handlers' answer reaches the
    // caller directly.
    if (auto* entry = Foreign<TEntry>(record, name)) {
        entry(&record, &handled);
        return;
    }
    const auto event = handledException ? &TZivovaDuvEvents::OnHandledExceptionNotify
                                        : &TZivovaDuvEvents::OnExceptionNotify;
    FireLocally([&](TZivovaDuvEvents& events) {
        if (events.*event) {
            (events.*event)(record, handled);
        }
    });
}

void ExceptionActionNotify(TZivovaDuvExceptionRecord& record, TZivovaDuvActionType action,
                           bool& execute) {
    const TEventRecord keep(record);
    using TEntry = void(TZivovaDuvExceptionRecord*, int, bool*);
    // The action crosses as a plain int and is cast back to TZivovaDuvActionType by the receiving
    // entry.
    if (auto* entry = Foreign<TEntry>(record, "ZivovaDuv_ExceptionActionNotifyEvent")) {
        entry(&record, static_cast<int>(action), &execute);
        return;
    }
    FireLocally([&](TZivovaDuvEvents& events) {
        if (events.OnExceptionActionNotify) {
            events.OnExceptionActionNotify(record, action, execute);
        }
    });
}

void ExceptionErrorNotify(TZivovaDuvExceptionRecord& record, TZivovaDuvActionType action,
                          bool& retry) {
    const TEventRecord keep(record);
    using TEntry = void(TZivovaDuvExceptionRecord*, int, bool*);
    if (auto* entry = Foreign<TEntry>(record, "ZivovaDuv_ExceptionErrorNotifyEvent")) {
        entry(&record, static_cast<int>(action), &retry);
        return;
    }
    FireLocally([&](TZivovaDuvEvents& events) {
        if (events.OnExceptionErrorNotify) {
            events.OnExceptionErrorNotify(record, action, retry);
        }
    });
}

void PasswordRequest(TZivovaDuvExceptionRecord& record, std::string& password) {
    const TEventRecord keep(record);
    // 256 bytes: the length byte and up to 255 characters.
    unsigned char shortString[256];
    ToShortString(password, shortString);
    // The Ex entry, which also receives the record, is preferred. A module exporting only the
    // older entry gets the password alone.
    if (auto* entry = Foreign<void(TZivovaDuvExceptionRecord*, unsigned char*)>(
            record, "ZivovaDuv_PasswordRequestEventEx")) {
        entry(&record, shortString);
        // Through a foreign module, a password longer than 255 characters comes back cut to 255;
        // the local path below keeps it whole.
        password = FromShortString(shortString);
        return;
    }
    if (auto* entry = Foreign<void(unsigned char*)>(record, "ZivovaDuv_PasswordRequestEvent")) {
        entry(shortString);
        password = FromShortString(shortString);
        return;
    }
    FireLocally([&](TZivovaDuvEvents& events) {
        if (events.OnPasswordRequest) {
            events.OnPasswordRequest(record, password);
        }
    });
}

void CustomDataRequest(TZivovaDuvExceptionRecord& record, TStrings& fields) {
    const TEventRecord keep(record);
    // Only the Ex entry is looked up for custom data; without it, the strings event fires locally.
    if (auto* entry = Foreign<void(TZivovaDuvExceptionRecord*, TStrings*)>(
            record, "ZivovaDuv_CustomDataRequestEventEx")) {
        entry(&record, &fields);
        return;
    }
    FireStrings(record, fields, &TZivovaDuvEvents::OnCustomDataRequest);
}

void AttachedFilesRequest(TZivovaDuvExceptionRecord& record, TStrings& files) {
    const TEventRecord keep(record);
    if (auto* entry = Foreign<void(TZivovaDuvExceptionRecord*, TStrings*)>(
            record, "ZivovaDuv_AttachedFilesRequestEvent")) {
        entry(&record, &files);
        return;
    }
    FireStrings(record, files, &TZivovaDuvEvents::OnAttachedFilesRequest);
}

void CustomWebFieldsRequest(TZivovaDuvExceptionRecord& record, TStrings& fields) {
    const TEventRecord keep(record);
    if (auto* entry = Foreign<void(TZivovaDuvExceptionRecord*, TStrings*)>(
            record, "ZivovaDuv_CustomWebFieldsRequestEvent")) {
        entry(&record, &fields);
        return;
    }
    FireStrings(record, fields, &TZivovaDuvEvents::OnCustomWebFieldsRequest);
}

void CustomButtonClick(TZivovaDuvExceptionRecord& record, bool& closeDialog) {
    const TEventRecord keep(record);
    if (auto* entry = Foreign<void(TZivovaDuvExceptionRecord*, bool*)>(
            record, "ZivovaDuv_CustomButtonClickEvent")) {
        entry(&record, &closeDialog);
        return;
    }
    FireLocally([&](TZivovaDuvEvents& events) {
        if (events.OnCustomButtonClickNotify) {
            events.OnCustomButtonClickNotify(record, closeDialog);
        }
    });
}

}  // namespace zivovaduv

using namespace zivovaduv;

// Each entry fires in its own module only: the record came from the module that processes.
extern "C" {

// The flag is shared by pointer, so each handler sees what the previous ones set.
void ZivovaDuv_ExceptionNotifyEvent(TZivovaDuvExceptionRecord* record, bool* handled) {
    FireLocally([&](TZivovaDuvEvents& events) {
        if (events.OnExceptionNotify) {
            events.OnExceptionNotify(*record, *handled);
        }
    });
}

void ZivovaDuv_HandledExceptionNotifyEvent(TZivovaDuvExceptionRecord* record, bool* handled) {
    FireLocally([&](TZivovaDuvEvents& events) {
        if (events.OnHandledExceptionNotify) {
            events.OnHandledExceptionNotify(*record, *handled);
        }
    });
}

void ZivovaDuv_ExceptionActionNotifyEvent(TZivovaDuvExceptionRecord* record, int action,
                                          bool* execute) {
    FireLocally([&](TZivovaDuvEvents& events) {
        if (events.OnExceptionActionNotify) {
            events.OnExceptionActionNotify(*record, static_cast<TZivovaDuvActionType>(action),
                                           *execute);
        }
    });
}

void ZivovaDuv_ExceptionErrorNotifyEvent(TZivovaDuvExceptionRecord* record, int action,
                                         bool* retry) {
    FireLocally([&](TZivovaDuvEvents& events) {
        if (events.OnExceptionErrorNotify) {
            events.OnExceptionErrorNotify(*record, static_cast<TZivovaDuvActionType>(action),
                                          *retry);
        }
    });
}

// The older entry carries no record, so handlers get a default-constructed one.
void ZivovaDuv_PasswordRequestEvent(unsigned char* password) {
    TZivovaDuvExceptionRecord record;
    ZivovaDuv_PasswordRequestEventEx(&record, password);
}

void ZivovaDuv_PasswordRequestEventEx(TZivovaDuvExceptionRecord* record, unsigned char* password) {
    // Handlers see and edit an ordinary string. It is written back into the caller's 256-byte
    // buffer afterwards, cut to 255 characters.
    std::string text = FromShortString(password);
    FireLocally([&](TZivovaDuvEvents& events) {
        if (events.OnPasswordRequest) {
            events.OnPasswordRequest(*record, text);
        }
    });
    ToShortString(text, password);
}

void ZivovaDuv_CustomDataRequestEventEx(TZivovaDuvExceptionRecord* record, TStrings* fields) {
    FireStrings(*record, *fields, &TZivovaDuvEvents::OnCustomDataRequest);
}

void ZivovaDuv_AttachedFilesRequestEvent(TZivovaDuvExceptionRecord* record, TStrings* files) {
    FireStrings(*record, *files, &TZivovaDuvEvents::OnAttachedFilesRequest);
}

void ZivovaDuv_CustomWebFieldsRequestEvent(TZivovaDuvExceptionRecord* record, TStrings* fields) {
    FireStrings(*record, *fields, &TZivovaDuvEvents::OnCustomWebFieldsRequest);
}

void ZivovaDuv_CustomButtonClickEvent(TZivovaDuvExceptionRecord* record, bool* closeDialog) {
    FireLocally([&](TZivovaDuvEvents& events) {
        if (events.OnCustomButtonClickNotify) {
            events.OnCustomButtonClickNotify(*record, *closeDialog);
        }
    });
}
}
