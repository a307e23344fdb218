#include "MapFile.h"

#include "BmpWriter.h"
#include "MapFileWriter.h"
#include "forms/SysUtils.h"

#include <new>

#if !defined(__linux__) && !defined(_WIN32)
#include <QSaveFile>
#endif

void SaveBitmapFile(const QImage& image, int bitsPerPixel, const String& fileName)
{
    // Encode first: a failure here must not touch the file system. A null
    // image is a picture that could not be made, never an empty map.
    if (image.isNull())
        throw EOutOfMemory();
    QByteArray bytes;
    try {
        bytes = EncodeBmp(image, bitsPerPixel);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    if (bytes.isEmpty())
        throw EOutOfMemory();
    WriteMapFile(bytes, fileName);
}

#if !defined(__linux__) && !defined(_WIN32)
void WriteMapFile(const QByteArray& bytes, const String& fileName)
{
    // QSaveFile writes into a file beside the old one and renames it over the
    // old one on commit; it follows a symbolic link to its target and copies
    // the old file's permission bits. Where the folder is not writable but
    // the old file is, it writes the file directly: there a write failing
    // part way leaves that file short, which the Linux version avoids.
    QSaveFile file(QString::fromStdString(fileName));
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError("Cannot create file " + fileName);

    // The destructor throws the unfinished copy away when we leave early.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EWriteError("Stream write error");
}
#endif
