/*
 * Lets tests activate windows, get temporary folders, collect message boxes and apply single
 * layout lines. ExpectLineSets wraps SetFromLayout in a check before and after; the other helpers
 * stand alone.
 */
#include "TestSupport.h"

#include "forms/Streaming.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace testing_support {

bool ActivateWindow(QWidget* window)
{
    // The platform hands activation over as an event, so wait for it.
    window->activateWindow();
    // Handles events while polling, and gives up with false after qWaitFor's default timeout.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

QString MakeTempDir()
{
    // Static, because a QTemporaryDir deletes its folder when destroyed.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

std::vector<ShownBox> AnswerBoxes(
    const std::function<void()>& action, const std::function<void(const ShownBox&)>& whileOpen, CloseBy how)
{
    std::vector<ShownBox> shown;
    BoxAnswerer answerer(how, [&](const ShownBox& box) {
        shown.push_back(box);
        if (whileOpen)
            whileOpen(box);
    });
    action();
    return shown;
}

void SetFromLayout(TComponent& component, const TClassInfo& info, const std::string& line)
{
    // "Left = 17" for a TPanel becomes "object X: TPanel", the indented line, then "end".
    const LayoutObject object = ParseLayout("object X: " + info.ClassName() + "\n  " + line + "\nend\n");
    ASSERT_EQ(object.properties.size(), 1u) << line;
    const LayoutProperty& property = object.properties[0];
    const TClassInfo::Setter* setter = info.FindProperty(property.name);
    ASSERT_NE(setter, nullptr) << info.ClassName() << " has no property " << property.name;
    (*setter)(component, property.value);
}

void ExpectLineSets(TComponent& component, const TClassInfo& info, const std::string& line, bool (*holds)(TComponent&))
{
    ASSERT_FALSE(holds(component)) << "the case must set a value other than the default";
    SetFromLayout(component, info, line);
    // Runs even after a failed ASSERT in SetFromLayout, which leaves that function alone.
    EXPECT_TRUE(holds(component)) << line;
}

}  // namespace testing_support
