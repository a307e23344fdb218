/*
 * Runs a handler under a catch-all, inside which HandleException can rethrow and sort the
 * exception.
 */
#include "Dispatch.h"

#include "Forms.h"

void DispatchEvent(const TNotifyEvent& handler, TObject* sender)
{
    if (!handler)
        return;
    try {
        handler(sender);
    } catch (...) {
        Application->HandleException(sender);
    }
}
