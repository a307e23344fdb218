#pragma once
// Helpers shared by the test programs of every layer.

#include "BoxAnswerer.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class QWidget;
class TClassInfo;
class TComponent;

namespace testing_support {

using ::CloseBy;
using ::ShownBox;

// Makes window the active window, as the window system does when the user
// clicks it, and returns once Qt has made it so (false when it never does).
bool ActivateWindow(QWidget* window);

// A fresh empty folder under the system's temporary folder, removed at exit.
QString MakeTempDir();

// Runs action; every modal message box that opens meanwhile is read, passed
// to whileOpen (with the box still open), then closed the given way.
std::vector<ShownBox> AnswerBoxes(const std::function<void()>& action,
    const std::function<void(const ShownBox&)>& whileOpen = {}, CloseBy how = CloseBy::Ok);

// Sets one property on the component as a stored layout line such as
// "Left = 17" would, through the property table of its class.
void SetFromLayout(TComponent& component, const TClassInfo& info, const std::string& line);

// Checks that the layout line sets what holds reads: false before, true after.
void ExpectLineSets(TComponent& component, const TClassInfo& info, const std::string& line, bool (*holds)(TComponent&));

}  // namespace testing_support
