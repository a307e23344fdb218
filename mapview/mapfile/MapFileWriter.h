#pragma once
// The part of the save that meets the file system: one version for Linux
// (MapFileLinux.cpp), one for Windows (MapFileWindows.cpp) and a portable one
// on QSaveFile for other systems (MapFile.cpp).

#include "forms/System.h"

#include <QByteArray>

// Puts the bytes into the named file; raises EFCreateError or EWriteError
// as SaveBitmapFile says.
void WriteMapFile(const QByteArray& bytes, const String& fileName);
