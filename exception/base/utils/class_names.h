#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

// Class tests by name. Classes of other modules (and of other copies of the library) are
// different types with the same name, so the library compares names, never type identity.
namespace zivovaduv {

// The class name without namespaces, e.g. "EAbort" for zivovaduv::EAbort.
std::string ClassName(const std::type_info& type);

// True when the class or one of its base classes is named Name (trimmed, any case); the
// name may be given bare or with its namespaces.
bool ClassInheritsFromName(const std::type_info& type, std::string_view name);

// The dynamic type of a readable polymorphic object, else null.
const std::type_info* ObjectClass(const void* object);

// The type of the object an exception pointer holds; null for an empty pointer.
const std::type_info* ExceptionClass(const std::exception_ptr& exception);

// True for exceptions raised by code, false for the EExternal family that stands for
// processor and operating-system faults.
bool IsLanguageException(const std::type_info& type);

}  // namespace zivovaduv
