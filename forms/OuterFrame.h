#pragma once
// A window's outer rectangle as the system counts it. Windows keeps its own
// (GetWindowRect), and Qt's frame geometry need not agree with it: under Wine
// it never does. There the form places and reads that rectangle through the
// system; elsewhere these do nothing, and the form uses Qt's frame geometry.

#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// Makes the window's native window, so that it can be placed before it shows.
void PrepareOuterFrame(QWidget* window);

// The outer rectangle of the window's native window, where the system has one.
std::optional<QRect> OuterFrame(const QWidget* window);

// Places the native window's outer rectangle at outer, and gives the client
// size that results; false where there is no such window or no such call.
bool PlaceOuterFrame(QWidget* window, const QRect& outer, QSize& client);
