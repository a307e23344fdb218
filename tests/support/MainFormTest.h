#pragma once
// The fixture of the tests of the main form.

#include "Unit1.h"

#include <gtest/gtest.h>

namespace testing_support {

// A fresh main form, made the way the application makes it, at position (0, 0).
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace testing_support
