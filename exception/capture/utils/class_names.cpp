/*
 * Reads C++ class information through the Itanium ABI. Names are demangled, with a fallback to the
 * mangled form, and ClassName strips the namespace. Inheritance tests match names recursively up
 * the base-class type infos. An object's dynamic class is read from the type_info slot that
 * precedes its vtable. An exception_ptr's type is found by rethrowing and asking the runtime.
 */
#include "exception/capture/utils/class_names.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "exception/capture/utils/memory_probe.h"
#include "exception/capture/utils/strings.h"

namespace zivovaduv {

namespace {

std::string Demangle(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // Falls back to the raw mangled name when demangling fails; the buffer is released with free.
    return status == 0 && text ? std::string(text.get()) : std::string(type.name());
}

bool NameMatches(const std::type_info& type, const std::string& wanted) {
    return SameText(ClassName(type), wanted) || SameText(Demangle(type), wanted);
}

}  // namespace

std::string ClassName(const std::type_info& type) {
    const std::string full = Demangle(type);
    const std::size_t templateStart = full.find('<');
    // Searches for the last "::" before any '<', so template arguments keep their scopes. For
    // example, "ns::TBox<ns::T>" gives "TBox<ns::T>". Without a '<', the whole name is searched.
    const std::size_t scope = full.rfind("::", templateStart);
    return scope == std::string::npos ? full : full.substr(scope + 2);
}

bool ClassInheritsFromName(const std::type_info& type, std::string_view name) {
    const std::string wanted = Trim(name);
    // The class matches on either its short name or its full demangled name.
    if (NameMatches(type, wanted)) {
        return true;
    }
    // Single non-virtual inheritance has exactly one base; the multiple or virtual form lists
    // __base_count bases, each searched in turn. Any other type_info has no bases and ends the
    // search.
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
        return ClassInheritsFromName(*single->__base_type, wanted);
    }
    if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
        for (unsigned i = 0; i < multiple->__base_count; ++i) {
            if (ClassInheritsFromName(*multiple->__base_info[i].__base_type, wanted)) {
                return true;
            }
        }
    }
    return false;
}

const std::type_info* ObjectClass(const void* object) {
    if (!IsValidObject(object)) {
        return nullptr;
    }
    // An object's first word is its vtable pointer, and the entry just before the vtable's address
    // point holds the type_info. IsValidObject is checked first.
    const auto* const* table = *static_cast<const std::type_info* const* const*>(object);
    return table[-1];
}

bool ObjectInheritsFromName(const void* object, std::string_view name) {
    const std::type_info* type = ObjectClass(object);
    return type != nullptr && ClassInheritsFromName(*type, name);
}

bool ObjectInheritsFrom(const void* object, const std::type_info& cls) {
    return ObjectInheritsFromName(object, Demangle(cls));
}

bool ObjectInheritsFromAny(const void* object,
                           std::initializer_list<const std::type_info*> classes) {
    for (const std::type_info* cls : classes) {
        if (cls != nullptr && ObjectInheritsFrom(object, *cls)) {
            return true;
        }
    }
    return false;
}

const std::type_info* ExceptionClass(const std::exception_ptr& exception) {
    if (!exception) {
        return nullptr;
    }
    try {
        // Rethrowing inside a catch-all makes the exception current, so the runtime can report its
        // type.
        std::rethrow_exception(exception);
    } catch (...) {
        return abi::__cxa_current_exception_type();
    }
}

bool IsLanguageException(const std::type_info& type) {
    // Any class that does not inherit, by name, from "EExternal" counts as a language exception.
    return !ClassInheritsFromName(type, "EExternal");
}

}  // namespace zivovaduv
