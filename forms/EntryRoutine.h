#pragma once
// The entry routine: create the main form and run the application inside one
// guarded region. Whatever happens, the result is 0.

#include "Forms.h"

template <class T>
int RunEntryRoutine(T** form)
{
    try {
        Application->Initialize();
        Application->CreateForm(form);
        Application->Run();
    } catch (const Exception& exception) {
        Application->ShowException(&exception);
    } catch (...) {
        // Anything that is no Exception is shown as an Exception without a message.
        try {
            throw Exception("");
        } catch (const Exception& exception) {
            Application->ShowException(&exception);
        }
    }
    return 0;
}
