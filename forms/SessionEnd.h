#pragma once
// The end of the user's session reaches a Unix program as SIGTERM (from the
// session or service manager) or SIGHUP (its terminal went away). Either ends
// the program as a close of the main window does: the application's terminate
// flag is set from the loop, every loop ends, nested ones included, and the
// usual clean-up runs. SIGINT keeps its default, so that Ctrl+C still stops a
// program started from a terminal at once.

// Installs the handlers and the loop's side of them; call once the
// application object exists. A signal that the process was started with
// ignored (nohup, for one) stays ignored. Elsewhere this does nothing.
void EndWithTheSession();
