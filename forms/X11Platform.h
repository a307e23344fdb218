#pragma once
// What only an X server can tell or fix. Each function does nothing and
// answers "not here" when the program runs on another platform or was built
// without X11, so that the portable code in Platform.cpp stands.

// The root window's depth and the bits per pixel of the server's pixmap
// format for that depth. False when not on X11.
bool X11ScreenFormat(int& depth, int& bitsPerPixel);

// Qt writes a window's legacy name (WM_NAME) in the locale's encoding, which
// garbles a Cyrillic title in the C locale. From now on every top-level
// window's legacy name is rewritten as compound text after Qt's, when the
// window is shown and when its title changes.
void KeepX11LegacyNamesReadable();

// True once the connection to the X server is broken: the server ended, or
// the session that ran it. False elsewhere and while the connection holds.
bool X11ConnectionBroken();

// From now on a broken connection that Xlib finds calls end, which must not
// return, in place of Xlib's own report and exit. The toolkit finds it first
// in most cases; X11ConnectionBroken lets its report be replaced too.
void OnX11ConnectionBroken(void (*end)());
