/*
 * Builds one complete QPalette and makes it the application's. The face, text and highlight
 * colours are system colours resolved through ToQColor; fixed values fill in the rest. One loop
 * writes the same list of roles for the active, inactive and disabled groups, and a flag picks the
 * greyed variants for the last.
 */
#include "ProgramPalette.h"

#include "QtColor.h"

#include <QApplication>
#include <QPalette>

QPalette ProgramPalette()
{
    const QColor face = ToQColor(clBtnFace);
    const QColor text = ToQColor(clWindowText);
    const QColor highlight = ToQColor(clBtnHighlight);
    const QColor disabledText(0xBE, 0xBE, 0xBE);
    // Each setColor marks its role as set for that group, and Qt fills unmarked ones from the
    // desktop's palette; a role dropped from the list would take the desktop's colour.
    QPalette palette;
    // Qt's light colours where the layout names no system colour; the same in
    // each state but where a disabled control is greyed.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Base, for one, is white in the first two groups but the face colour here, so a disabled
        // field blends into its form.
        const bool disabled = group == QPalette::Disabled;
        auto set = [&](QPalette::ColorRole role, const QColor& color) { palette.setColor(group, role, color); };
        set(QPalette::Window, face);
        set(QPalette::Button, face);
        set(QPalette::WindowText, disabled ? disabledText : text);
        set(QPalette::ButtonText, disabled ? disabledText : text);
        set(QPalette::Text, disabled ? disabledText : text);
        set(QPalette::Light, highlight);
        set(QPalette::Midlight, QColor(0xCA, 0xCA, 0xCA));
        set(QPalette::Dark, disabled ? disabledText : QColor(0x9F, 0x9F, 0x9F));
        set(QPalette::Mid, QColor(0xB8, 0xB8, 0xB8));
        set(QPalette::Shadow, disabled ? QColor(0xB1, 0xB1, 0xB1) : QColor(0x76, 0x76, 0x76));
        set(QPalette::BrightText, QColor(Qt::white));
        set(QPalette::Base, disabled ? face : QColor(Qt::white));
        set(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
        set(QPalette::Highlight, disabled ? QColor(0x91, 0x91, 0x91) : QColor(0x30, 0x8C, 0xC6));
        set(QPalette::HighlightedText, QColor(Qt::white));
        set(QPalette::Link, QColor(Qt::blue));
        set(QPalette::LinkVisited, QColor(Qt::magenta));
        set(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
        set(QPalette::ToolTipText, QColor(Qt::black));
        set(QPalette::NoRole, QColor(Qt::black));
        set(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        set(QPalette::Accent, disabled ? QColor(0x91, 0x91, 0x91) : QColor(0x30, 0x8C, 0xC6));
#endif
    }
    return palette;
}

// Reaches widgets that exist already as well as later ones.
void UseProgramPalette() { QApplication::setPalette(ProgramPalette()); }
