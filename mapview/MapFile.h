#pragma once
// Writing the map file. The new picture goes to a file beside the old one
// and takes its place only once it is whole, so a failed save leaves the
// earlier file as it was and nothing half-written behind.

#include "forms/System.h"

#include <QImage>

// Writes the image as a BMP file of the given depth (see BmpDepthFor).
// A file name that is a symbolic link stays that link: its target is
// replaced. An existing file keeps its permission bits.
// Raises EFCreateError "Cannot create file <fileName>" when the file cannot
// be created, and EWriteError "Stream write error" when writing fails.
void SaveBitmapFile(const QImage& image, int bitsPerPixel, const String& fileName);
