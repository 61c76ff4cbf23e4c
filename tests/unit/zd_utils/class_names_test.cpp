#include "exception/base/utils/class_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "exception/base/errors.h"

// Stand-ins for the fault classes another part of the program defines; the library knows
// them only by name.
namespace faults {
struct EExternal : zivovaduv::Exception {
    using Exception::Exception;
};
struct EAccessViolation : EExternal {
    using EExternal::EExternal;
};
}  // namespace faults

namespace zivovaduv {
namespace {

struct Mixin {
    virtual ~Mixin() = default;
};
struct EWithMixin : Mixin, EConvertError {
    EWithMixin() : EConvertError("x") {}
};

TEST(ClassName, DropsNamespaces) {
    EXPECT_EQ(ClassName(typeid(EAbort)), "EAbort");
    EXPECT_EQ(ClassName(typeid(std::runtime_error)), "runtime_error");
    EXPECT_EQ(ClassName(typeid(int)), "int");
}

TEST(ClassInheritsFromName, WalksEveryAncestorByName) {
    const struct {
        const std::type_info& type;
        const char* name;
        bool expected;
    } cases[] = {
        {typeid(EAbort), "EAbort", true},        {typeid(EAbort), "  eabort ", true},
        {typeid(EAbort), "Exception", true},     {typeid(EAbort), "zivovaduv::Exception", true},
        {typeid(EAbort), "exception", true},     {typeid(EAbort), "EConvertError", false},
        {typeid(EWithMixin), "Mixin", true},     {typeid(EWithMixin), "EConvertError", true},
        {typeid(EWithMixin), "Exception", true}, {typeid(std::out_of_range), "logic_error", true},
        {typeid(int), "Exception", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassInheritsFromName(c.type, c.name), c.expected)
            << ClassName(c.type) << " / " << c.name;
    }
}

// The dynamic type of an object met through a raw pointer, and the same tests on it.
bool ObjectInheritsFromName(const void* object, std::string_view name) {
    const std::type_info* type = ObjectClass(object);
    return type != nullptr && ClassInheritsFromName(*type, name);
}

TEST(ObjectClass, TestsLiveObjectsAndRejectsGarbage) {
    const EWithMixin object;
    const EConvertError& asConvert = object;
    EXPECT_TRUE(ObjectInheritsFromName(&asConvert, "EWithMixin"));
    EXPECT_TRUE(ObjectInheritsFromName(&asConvert, "Mixin"));
    EXPECT_FALSE(ObjectInheritsFromName(&asConvert, "EAbort"));
    EXPECT_EQ(ObjectClass(nullptr), nullptr);
    const long garbage[2] = {12345, 0};
    EXPECT_EQ(ObjectClass(garbage), nullptr);
}

// Objects that pass every readability test but whose type records are not type records: the
// record's first word, or a base class pointer inside a real-looking record, is garbage.
TEST(ObjectClass, CorruptTypeRecordIsNotAClass) {
    static const char name[] = "9EGarbage";
    const void* garbageRecord[2] = {name, name};
    const void* table[2] = {garbageRecord, nullptr};
    const void* object[1] = {&table[1]};
    EXPECT_EQ(ObjectClass(object), nullptr);
    EXPECT_FALSE(ObjectInheritsFromName(object, "Exception"));

    // A single-base record copied from a real one, with its base pointing at garbage.
    const void* realRecord[3] = {};
    std::memcpy(realRecord, &typeid(EAbort), sizeof realRecord);
    const long junk[4] = {1, 2, 3, 4};
    realRecord[2] = junk;
    const void* corruptTable[2] = {realRecord, nullptr};
    const void* corruptObject[1] = {&corruptTable[1]};
    EXPECT_TRUE(ObjectInheritsFromName(corruptObject, "EAbort"));
    EXPECT_FALSE(ObjectInheritsFromName(corruptObject, "Exception"));
}

TEST(ExceptionClass, ReadsTheTypeOfAnyThrownObject) {
    EXPECT_EQ(ExceptionClass(std::make_exception_ptr(EAbort("x"))), &typeid(EAbort));
    EXPECT_EQ(ExceptionClass(std::make_exception_ptr(42)), &typeid(int));
    EXPECT_EQ(ExceptionClass(nullptr), nullptr);
}

TEST(IsLanguageException, FaultsAreTheEExternalFamily) {
    EXPECT_FALSE(IsLanguageException(typeid(faults::EExternal)));
    EXPECT_FALSE(IsLanguageException(typeid(faults::EAccessViolation)));
    EXPECT_TRUE(IsLanguageException(typeid(EAbort)));
    EXPECT_TRUE(IsLanguageException(typeid(int)));
}

}  // namespace
}  // namespace zivovaduv
