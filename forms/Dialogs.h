#pragma once
// Modal message boxes.

#include "System.h"

// The simple message box: the application's title as caption, no icon, the
// text wrapped at half the screen's width, one "OK" that Enter, Esc and the
// close box all answer. Centred on the screen; returns when it is closed.
void ShowMessage(const String& text);

// The box behind the exception display: like ShowMessage with the system's error icon.
void ShowErrorBox(const String& caption, const String& text);
