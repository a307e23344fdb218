#pragma once
// The one place through which every event handler is called. An exception
// that a handler raises goes to the application object's exception display
// here, so none crosses Qt's event loop.

#include "Classes.h"

void DispatchEvent(const TNotifyEvent& handler, TObject* sender);
