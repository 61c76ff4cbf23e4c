/*
 * Finds and tests the classes of objects and exceptions by name, through the Itanium C++ ABI's
 * type records. ClassName and NameMatches compare demangled names. ClassInheritsFromName walks a
 * record's bases recursively, and KindOfTypeRecord checks each record before it is followed: it
 * reads the record with SafeRead and compares the record's first word with the virtual tables of
 * the run time's own type-record classes. ObjectClass takes a record from an object's virtual
 * table, and ExceptionClass takes one from a held exception, for the same tests.
 */
#include "exception/base/utils/class_names.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "exception/base/utils/memory_probe.h"
#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

std::string Demangle(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence free. When demangling fails, the mangled
    // name is returned as it stands.
    std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(type.name());
}

bool NameMatches(const std::type_info& type, const std::string& wanted) {
    // Either the bare name or the full one matches, for example "EAbort" or "zivovaduv::EAbort".
    return SameText(ClassName(type), wanted) || SameText(Demangle(type), wanted);
}

}  // namespace

std::string ClassName(const std::type_info& type) {
    const std::string full = Demangle(type);
    const std::size_t templateStart = full.find('<');
    // Only a "::" before the first "<" counts, so "ns::TBox<std::string>" gives
    // "TBox<std::string>". With no "<", the whole name is searched.
    const std::size_t scope = full.rfind("::", templateStart);
    return scope == std::string::npos ? full : full.substr(scope + 2);
}

namespace {

enum class TTypeRecordKind { NotARecord, Other, Class, SingleBase, MultipleBases };

// These classes serve only for their typeid records, whose virtual tables identify the three
// class-record kinds: no base, one public non-virtual base, and several bases.
struct TNoBase {
    virtual ~TNoBase() = default;
};
struct TOtherBase {
    virtual ~TOtherBase() = default;
};
struct TSingleBase : TNoBase {};
struct TMultipleBases : TNoBase, TOtherBase {};
struct TWithMember {
    int Member;
};
enum TSomeEnum { kSomeValue };

const void* VirtualTableOf(const std::type_info& type) {
    return *reinterpret_cast<const void* const*>(&type);
}

// A type record is an object of one of the run time's type-record classes; its first word
// tells which. Anything else (a corrupt object's record) is not followed further.
TTypeRecordKind KindOfTypeRecord(const void* record) {
    static const void* const kClass = VirtualTableOf(typeid(TNoBase));
    static const void* const kSingle = VirtualTableOf(typeid(TSingleBase));
    static const void* const kMultiple = VirtualTableOf(typeid(TMultipleBases));
    // One record of each other kind (fundamental, pointer, array, function, enumeration, pointer
    // to member) marks records that are valid but have no bases to follow.
    static const void* const kOthers[] = {
        VirtualTableOf(typeid(int)),       VirtualTableOf(typeid(int*)),
        VirtualTableOf(typeid(int[1])),    VirtualTableOf(typeid(void())),
        VirtualTableOf(typeid(TSomeEnum)), VirtualTableOf(typeid(int TWithMember::*))};
    const void* words[2] = {};
    // Two words are read, the virtual-table pointer and the name pointer, and the name must be
    // readable within 4096 bytes.
    if (!SafeRead(record, words, sizeof words) ||
        !IsReadableString(static_cast<const char*>(words[1]), 4096)) {
        return TTypeRecordKind::NotARecord;
    }
    if (words[0] == kClass) {
        return TTypeRecordKind::Class;
    }
    if (words[0] == kSingle) {
        return TTypeRecordKind::SingleBase;
    }
    if (words[0] == kMultiple) {
        return TTypeRecordKind::MultipleBases;
    }
    for (const void* table : kOthers) {
        if (words[0] == table) {
            return TTypeRecordKind::Other;
        }
    }
    return TTypeRecordKind::NotARecord;
}

constexpr int kMaxClassDepth = 64;
constexpr unsigned kMaxBases = 64;

bool InheritsFromName(const std::type_info* type, const std::string& wanted, int depth) {
    const TTypeRecordKind kind = KindOfTypeRecord(type);
    // The depth bound ends a walk through corrupt records whose bases loop.
    if (kind == TTypeRecordKind::NotARecord || depth > kMaxClassDepth) {
        return false;
    }
    if (NameMatches(*type, wanted)) {
        return true;
    }
    if (kind == TTypeRecordKind::SingleBase) {
        const auto* single = static_cast<const abi::__si_class_type_info*>(type);
        const abi::__class_type_info* base = nullptr;
        return SafeRead(&single->__base_type, &base, sizeof base) &&
               InheritsFromName(base, wanted, depth + 1);
    }
    if (kind == TTypeRecordKind::MultipleBases) {
        const auto* multiple = static_cast<const abi::__vmi_class_type_info*>(type);
        unsigned count = 0;
        if (!SafeRead(&multiple->__base_count, &count, sizeof count) || count > kMaxBases) {
            return false;
        }
        for (unsigned i = 0; i < count; ++i) {
            const abi::__class_type_info* base = nullptr;
            if (SafeRead(&multiple->__base_info[i].__base_type, &base, sizeof base) &&
                InheritsFromName(base, wanted, depth + 1)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool ClassInheritsFromName(const std::type_info& type, std::string_view name) {
    return InheritsFromName(&type, Trim(name), 0);
}

const std::type_info* ObjectClass(const void* object) {
    if (!IsValidObject(object)) {
        return nullptr;
    }
    // Under the Itanium ABI, the word just before a virtual table's first entry points at the
    // class's type record.
    const auto* const* table = *static_cast<const std::type_info* const* const*>(object);
    const std::type_info* type = table[-1];
    return KindOfTypeRecord(type) == TTypeRecordKind::NotARecord ? nullptr : type;
}

const std::type_info* ExceptionClass(const std::exception_ptr& exception) {
    if (!exception) {
        return nullptr;
    }
    try {
        // Rethrowing puts the held object in a catch handler, where __cxa_current_exception_type
        // reports its type.
        std::rethrow_exception(exception);
    } catch (...) {
        return abi::__cxa_current_exception_type();
    }
}

bool IsLanguageException(const std::type_info& type) {
    // Every type outside the EExternal family counts, an unrecognised record included.
    return !ClassInheritsFromName(type, "EExternal");
}

}  // namespace zivovaduv
