/*
 * Zeroes the position before Application builds Form1, and deletes that form after each test.
 */
#include "MainFormTest.h"

namespace testing_support {

void MainFormTest::SetUp()
{
    CurrentX = 0;
    CurrentY = 0;
    Application->CreateForm(&Form1);
}

void MainFormTest::TearDown()
{
    delete Form1;
    Form1 = nullptr;
}

}  // namespace testing_support
