#pragma once
// How the program was asked to show its first window when it was started.
// Windows passes the request with the process (start /max, a shortcut set to
// "minimised"); elsewhere there is none and the window shows as its layout says.

class QWidget;

// Called before the first window is shown: a window asked to start minimised
// without activation is shown without taking the focus.
void PrepareStartupShow(QWidget* window);

// Called once the first window is shown and placed: it is maximised or
// minimised as asked. The place and size of the layout stay its normal ones.
void ApplyStartupShow(QWidget* window);
