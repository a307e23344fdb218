// The one place that knows where Linux keeps a font file the program needs.

#include "Platform.h"

#if !defined(_WIN32)

#include <QFile>
#include <QFontDatabase>

void LoadSystemFonts()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    // Debian's fonts-wine installs a free Tahoma outside fontconfig's folders.
    for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/fonts/truetype/wine/tahoma.ttf"})
        if (QFile::exists(path)) {
            QFontDatabase::addApplicationFont(path);
            break;
        }
    for (const char* path : {"/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
}
#endif
