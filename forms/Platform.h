#pragma once
// The platform's start and end: what runs before the entry routine and after it.

// Creates Qt's application object (with the program's path only: no argument
// reaches Qt), the style, the fonts, and our application object. Registers
// their release for process exit.
void StartPlatform(const char* programPath);

// Makes the fonts the layout names available: Tahoma for controls, and Arial
// for the chart. Where the system has no Tahoma, the free one of Debian's
// fonts-wine is loaded from its folder.
void LoadSystemFonts();
