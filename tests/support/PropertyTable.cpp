/*
 * Runs one property case: makes the component with the fixture's owner_ as its owner, then hands
 * its line and check to ExpectLineSets.
 */
#include "PropertyTable.h"

#include "TestSupport.h"

namespace testing_support {

void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.line; }

std::string PropertyCaseName(const ::testing::TestParamInfo<PropertyCase>& info) { return info.param.name; }

void PropertyTableTest::ExpectTheLineSetsItsMember()
{
    const PropertyCase& c = GetParam();
    TComponent* component = c.made.make(&owner_);
    ExpectLineSets(*component, c.made.info(), c.line, c.holds);
}

}  // namespace testing_support
