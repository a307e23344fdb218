// The program's own palette: every colour of every role and state is its
// own, so a desktop's colour scheme changes nothing of what is drawn.

#include "forms/ProgramPalette.h"
#include "forms/Graphics.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A dark scheme as desktops give one: every role of every state.
QPalette DarkScheme()
{
    QPalette dark(QColor(42, 46, 50));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            dark.setColor(group, static_cast<QPalette::ColorRole>(role), QColor(20 + role, 30, 40 + group));
    return dark;
}

QString Describe(int group, int role) { return QString("group %1 role %2").arg(group).arg(role); }

// Sets the application's palette for one test and puts the program's back.
struct AppPalette {
    explicit AppPalette(const QPalette& palette) { QApplication::setPalette(palette); }
    ~AppPalette() { UseProgramPalette(); }
};

QImage Grab(QWidget& widget)
{
    widget.ensurePolished();
    return widget.grab().toImage();
}

}  // namespace

TEST(ProgramPalette, NoRoleIsLeftForADesktopsSchemeToFillIn)
{
    // Qt fills the roles that a palette leaves unset from the desktop's: so it
    // resolves the application's palette whenever the desktop's scheme changes.
    const QPalette ours = ProgramPalette();
    const QPalette resolved = ours.resolve(DarkScheme());
    for (int group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (role == QPalette::NoRole)
                continue;
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            EXPECT_EQ(resolved.color(g, r), ours.color(g, r)) << Describe(group, role).toStdString();
        }
}

TEST(ProgramPalette, TheSystemColoursOfTheLayoutAreTheControls)
{
    const QPalette palette = ProgramPalette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(palette.color(group, QPalette::Window).rgb(), 0xFF000000 | 0xF0F0F0);
        EXPECT_EQ(palette.color(group, QPalette::Button).rgb(), 0xFF000000 | 0xF0F0F0);
        EXPECT_EQ(palette.color(group, QPalette::WindowText).rgb(), 0xFF000000u);
        EXPECT_EQ(palette.color(group, QPalette::ButtonText).rgb(), 0xFF000000u);
        EXPECT_EQ(palette.color(group, QPalette::Light).rgb(), 0xFFFFFFFFu);
        // The indicators of check boxes and radio buttons: white, as the face is light.
        EXPECT_EQ(palette.color(group, QPalette::Base).rgb(), 0xFFFFFFFFu);
    }
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x00F0F0F0u);
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), palette.color(QPalette::Base));
}

TEST(ProgramPalette, ControlsLookTheSameUnderADarkScheme)
{
    // What the window shows of a ticked box and a picked tunnel, drawn first
    // with the program's palette, then after a desktop set a dark one and the
    // program took its own again, as it does at its start.
    auto draw = [] {
        QWidget window;
        window.resize(200, 60);
        auto* box = new QCheckBox("северный", &window);
        box->setGeometry(8, 8, 113, 17);
        box->setChecked(true);
        auto* radio = new QRadioButton("тунель", &window);
        radio->setGeometry(8, 32, 65, 17);
        radio->setChecked(true);
        return Grab(window);
    };
    const QImage reference = draw();
    {
        const AppPalette dark(DarkScheme());
        UseProgramPalette();
        EXPECT_EQ(draw(), reference);
    }
    // And the scheme would have shown: the test sees a difference where there is one.
    {
        const AppPalette dark(DarkScheme());
        EXPECT_NE(draw(), reference);
    }
}
