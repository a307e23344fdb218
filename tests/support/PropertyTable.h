#pragma once
// The harness of the property-table tests: each case names a class, a line
// of a stored layout and what that line must set on a new component.

#include "forms/Classes.h"
#include "forms/Streaming.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace testing_support {

// A class whose property table a case reads, and how to make one.
struct PropertyClass {
    TComponent* (*make)(TComponent* owner);
    const TClassInfo& (*info)();
};

template <class T>
inline constexpr PropertyClass Of{[](TComponent* owner) -> TComponent* { return new T(owner); }, &T::StaticClass};

struct PropertyCase {
    const char* name;
    PropertyClass made;
    const char* line;            // as the stored layout writes it
    bool (*holds)(TComponent&);  // false on a new component, true once the line is read
};

void PrintTo(const PropertyCase& c, std::ostream* os);

// Cases are named by their name field.
std::string PropertyCaseName(const ::testing::TestParamInfo<PropertyCase>& info);

// The component as the class that the case made.
template <class T>
T& The(TComponent& c)
{
    return static_cast<T&>(c);
}

// A suite of the table derives from this and has one TEST_P that calls
// ExpectTheLineSetsItsMember.
class PropertyTableTest : public ::testing::TestWithParam<PropertyCase> {
protected:
    void ExpectTheLineSetsItsMember();

private:
    TComponent owner_{nullptr};
};

}  // namespace testing_support
