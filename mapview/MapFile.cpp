#include "MapFile.h"

#include "BmpWriter.h"
#include "forms/SysUtils.h"

#include <QSaveFile>

void SaveBitmapFile(const QImage& image, int bitsPerPixel, const String& fileName)
{
    // Encode first: a failure here must not touch the file system.
    const QByteArray bytes = EncodeBmp(image, bitsPerPixel);

    // QSaveFile writes into an unnamed or hidden file in the same folder and
    // renames it over the old one on commit; it follows a symbolic link to
    // its target and copies the old file's permission bits. It refuses an
    // existing file that we may not write and a folder of that name.
    // Where the folder is not writable but the old file is, it writes the
    // file directly: the save then works as the user expects, at the price
    // that a write failing part way leaves that file short.
    QSaveFile file(QString::fromStdString(fileName));
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError("Cannot create file " + fileName);

    // The destructor throws the unfinished copy away when we leave early.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EWriteError("Stream write error");
}
