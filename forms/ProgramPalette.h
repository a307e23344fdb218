#pragma once
// The program's own colours for everything Qt draws: the controls, the
// message boxes, the map's frame. The system colours of the stored layout
// (clBtnFace, clBtnHighlight, clWindowText; ColorToRGB) and Qt's own light
// colours for the rest, in every role and state.
//
// A desktop's colour scheme does not reach the program: the map's labels,
// frame and axes are black by their description and its rooms are coloured
// for a light face, and the saved map is the picture on the screen, so a
// dark face would make both unreadable. A palette that sets every role
// leaves nothing for the desktop's to fill in, so none of it comes by halves.

class QPalette;

QPalette ProgramPalette();

// Sets the program's palette as the application's; StartPlatform calls it.
void UseProgramPalette();
