#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "exception/base/errors.h"
#include "exception/processing/exception_record.h"
#include "exception/report/log/log_session.h"

// The program's way into the report: TZivovaDuv components and the global event
// procedures. The processing raises the events in the thread that raised the exception; an
// exception of another module that carries the library too raises them in that module,
// through the exported entries every module carries.
namespace zivovaduv {

using TStrings = std::vector<std::string>;

using TExceptionNotify = std::function<void(TZivovaDuvExceptionRecord& record, bool& handled)>;
using TExceptionActionNotify = std::function<void(TZivovaDuvExceptionRecord& record,
                                                  TZivovaDuvActionType action, bool& execute)>;
using TExceptionErrorNotify = std::function<void(TZivovaDuvExceptionRecord& record,
                                                 TZivovaDuvActionType action, bool& retry)>;
using TPasswordRequestNotify =
    std::function<void(TZivovaDuvExceptionRecord& record, std::string& password)>;
using TStringsRequestNotify =
    std::function<void(TZivovaDuvExceptionRecord& record, TStrings& strings)>;
using TCustomDataRequestNotify = TStringsRequestNotify;
using TAttachedFilesRequestNotify = TStringsRequestNotify;
using TCustomWebFieldsRequestNotify = TStringsRequestNotify;
using TCustomButtonClickNotify =
    std::function<void(TZivovaDuvExceptionRecord& record, bool& closeDialog)>;

// The nine events, in their published order.
struct TZivovaDuvEvents {
    TExceptionNotify OnExceptionNotify;
    TExceptionNotify OnHandledExceptionNotify;
    TExceptionActionNotify OnExceptionActionNotify;
    TExceptionErrorNotify OnExceptionErrorNotify;
    TPasswordRequestNotify OnPasswordRequest;
    TCustomDataRequestNotify OnCustomDataRequest;
    TAttachedFilesRequestNotify OnAttachedFilesRequest;
    TCustomWebFieldsRequestNotify OnCustomWebFieldsRequest;
    TCustomButtonClickNotify OnCustomButtonClickNotify;
};

// Raised by creating a component while the library is not active in the module.
class ZivovaDuvNotPresents : public Exception {
  public:
    using Exception::Exception;
};

// A component of the module: created last, called first.
class TZivovaDuv : public TZivovaDuvEvents {
  public:
    TZivovaDuv();
    ~TZivovaDuv();
    TZivovaDuv(const TZivovaDuv&) = delete;
    TZivovaDuv& operator=(const TZivovaDuv&) = delete;
};

// The module's living components in the order they were created: each adds itself when it is
// made and leaves when it goes.
class TZivovaDuvList {
  public:
    // The components as they stand now.
    std::vector<TZivovaDuv*> Items() const;

  private:
    friend class TZivovaDuv;
    void Add(TZivovaDuv* component);
    void Remove(TZivovaDuv* component);

    mutable std::mutex lock_;
    std::vector<TZivovaDuv*> items_;
};

TZivovaDuvList& ZivovaDuvList();

// The global event procedures, called after the components.
TZivovaDuvEvents& GlobalEvents();

// Raise each event: in this module, or, when the exception address lies in another module
// that exports the event's entry, in that module. The handlers get the record to read; it is
// put back as it was when the event ends, whatever they changed in it.
void ExceptionNotify(TZivovaDuvExceptionRecord& record, bool handledException, bool& handled);
void ExceptionActionNotify(TZivovaDuvExceptionRecord& record, TZivovaDuvActionType action,
                           bool& execute);
void ExceptionErrorNotify(TZivovaDuvExceptionRecord& record, TZivovaDuvActionType action,
                          bool& retry);
void PasswordRequest(TZivovaDuvExceptionRecord& record, std::string& password);
void CustomDataRequest(TZivovaDuvExceptionRecord& record, TStrings& fields);
void AttachedFilesRequest(TZivovaDuvExceptionRecord& record, TStrings& files);
void CustomWebFieldsRequest(TZivovaDuvExceptionRecord& record, TStrings& fields);
void CustomButtonClick(TZivovaDuvExceptionRecord& record, bool& closeDialog);

}  // namespace zivovaduv

// The exported event entries: each fires the event in its own module.
extern "C" {
void ZivovaDuv_ExceptionNotifyEvent(zivovaduv::TZivovaDuvExceptionRecord* record, bool* handled);
void ZivovaDuv_HandledExceptionNotifyEvent(zivovaduv::TZivovaDuvExceptionRecord* record,
                                           bool* handled);
void ZivovaDuv_ExceptionActionNotifyEvent(zivovaduv::TZivovaDuvExceptionRecord* record, int action,
                                          bool* execute);
void ZivovaDuv_ExceptionErrorNotifyEvent(zivovaduv::TZivovaDuvExceptionRecord* record, int action,
                                         bool* retry);
// The password as a short string: a length byte and at most 255 characters.
void ZivovaDuv_PasswordRequestEvent(unsigned char* password);
void ZivovaDuv_PasswordRequestEventEx(zivovaduv::TZivovaDuvExceptionRecord* record,
                                      unsigned char* password);
void ZivovaDuv_CustomDataRequestEventEx(zivovaduv::TZivovaDuvExceptionRecord* record,
                                        zivovaduv::TStrings* fields);
void ZivovaDuv_AttachedFilesRequestEvent(zivovaduv::TZivovaDuvExceptionRecord* record,
                                         zivovaduv::TStrings* files);
void ZivovaDuv_CustomWebFieldsRequestEvent(zivovaduv::TZivovaDuvExceptionRecord* record,
                                           zivovaduv::TStrings* fields);
void ZivovaDuv_CustomButtonClickEvent(zivovaduv::TZivovaDuvExceptionRecord* record,
                                      bool* closeDialog);
}
