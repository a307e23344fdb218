#pragma once
// The platform's start and end: what runs before the entry routine and after it.

// Opens the null device on whichever of the standard descriptors 0, 1 and 2
// is closed. Called first in main: otherwise the first file or connection
// opened takes a free one of them, and a warning written to "standard error"
// lands in it.
void OpenStandardDescriptors();

// A few descriptors and some address space kept in reserve from the start
// (by StartPlatform) and handed back while a message box is open: where the
// process has used up its descriptors or its memory, which may be why the box
// shows, the box could not be made or painted (the window system would wait
// for ever for the shared picture that it paints through, the loop and the
// session's end with it). Taken again once the box has closed, where they are
// free. Elsewhere this does nothing.
class ReserveReleased {
public:
    ReserveReleased();
    ~ReserveReleased();
    ReserveReleased(const ReserveReleased&) = delete;
    ReserveReleased& operator=(const ReserveReleased&) = delete;
};

// Takes the reserve where it is not held; StartPlatform calls it.
void KeepReserve();

// Creates Qt's application object (with the program's path only: no argument
// reaches Qt), the style, the fonts, and our application object; Halt
// releases them at process exit. When Qt cannot start its platform (no
// display, for one), prints one line that says so and ends with status 1.
void StartPlatform(const char* programPath);

// The screen's colour depth and the bits per pixel that hold one pixel of it.
// Either is 0 where the platform does not tell.
struct ScreenFormat {
    int depth = 0;
    int bitsPerPixel = 0;
};
ScreenFormat ScreenPixelFormat();

// Makes the fonts the layout names available: Tahoma for controls, and Arial
// for the chart. Where the system has no Tahoma, the free one of Debian's
// fonts-wine is loaded from its folder.
void LoadSystemFonts();
