#pragma once
// Writing the map file. A failed save leaves the earlier file as it was and
// nothing half-written behind: the new picture goes to a new file in the same
// folder and takes the old one's place once it is whole, or, where that would
// change the old file's owner, mode, access list, attributes, flags or other
// links, is written over it in room reserved first. Only a file that this
// user may write but not read can be left half-written by a write that fails
// part way, for its bytes cannot be kept; and a save written in place that is
// killed between its first new byte and its end leaves the file torn.

#include "forms/System.h"

#include <QImage>

// Writes the image as a BMP file of the given depth (see BmpDepthFor).
// A file name that is a symbolic link stays that link: its target is
// replaced. An existing file keeps its owner, group, permission bits, access
// list, extended attributes and flags; a device is written as it is.
// Raises EFCreateError "Cannot create file <fileName>" when the file cannot
// be created (also for a folder, a FIFO or a socket of that name, and for a
// regular file without any write bit on Linux or with the read-only attribute
// on Windows, whoever saves), and
// EWriteError "Stream write error" when writing fails (also past a
// file-size limit).
void SaveBitmapFile(const QImage& image, int bitsPerPixel, const String& fileName);
