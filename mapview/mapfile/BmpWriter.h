#pragma once
// The Windows BMP encoder of the map export. Qt's own writer always writes
// 24 bits per pixel and 3780 pixels per metre; the map file wants the
// display's depth and no resolution, so we write the bytes ourselves.
//
// Written: 14-byte file header, 40-byte info header (BI_RGB, no colour
// table), rows bottom first, each padded to a multiple of 4 bytes.
// Depths: 32 (blue, green, red, 0), 24 (blue, green, red) and 16 in the
// 5-5-5 layout. Palette depths are not written.

#include <QByteArray>
#include <QImage>

// The bits per pixel of the file for a display of the given colour depth
// that stores a pixel in the given bits per pixel: 32 and 24 bits per pixel
// are written as they are, 16 (at depth 15 or 16) in the 5-5-5 layout.
// Where the bits per pixel are unknown (0), the depth decides: 32, 24 and 16
// as they are, 15 as 16. Anything else (palette displays of 8 bits or less,
// odd values) gets 24 bits, a true-colour depth that every reader takes.
int BmpDepthFor(int displayDepth, int bitsPerPixel = 0);

// The depth of the file for the screen the program runs on.
int ScreenBmpDepth();

// The whole file for an image, at a depth such as ScreenBmpDepth gives. The
// depth goes through BmpDepthFor as a display's depth, so 15 is written as
// 16 and a depth that is not written gives a 24-bit file. Alpha is dropped.
// Empty where the image could not be converted for want of memory; raises
// std::bad_alloc where the file's bytes cannot be had.
QByteArray EncodeBmp(const QImage& image, int depth);
