#pragma once
// Helpers shared by the test programs.

#include "Unit1.h"

#include <QImage>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testing_support {

// A fresh empty folder under the system's temporary folder, removed at exit.
QString MakeTempDir();

// A message box as the user saw it.
struct ShownBox {
    std::string caption;
    std::string text;
    bool errorIcon = false;
};

enum class CloseBy { Ok, Enter, Escape, CloseBox };

// Runs action; every modal message box that opens meanwhile is read, passed
// to whileOpen (with the box still open), then closed the given way.
std::vector<ShownBox> AnswerBoxes(const std::function<void()>& action,
    const std::function<void(const ShownBox&)>& whileOpen = {}, CloseBy how = CloseBy::Ok);

// A fresh main form, made the way the application makes it, at position (0, 0).
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace testing_support
