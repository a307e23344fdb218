// The fonts on Windows. Windows has Tahoma and Arial in its fonts folder.
// Wine has its own Tahoma (Debian's fonts-wine) but no Arial: there the
// chart's labels take the face the Linux build gives them, Liberation Sans,
// which has Arial's metrics, from the Linux system that Wine shows as drive
// Z:. Qt's offscreen platform, which the tests run on, sees no system font
// at all, so it is given the same files.

#include "Platform.h"

#if defined(_WIN32)
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <initializer_list>

namespace {

// Loads the first of the files that exists; true when one was loaded.
bool LoadFirst(std::initializer_list<QString> paths)
{
    for (const QString& path : paths)
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
            return true;
    return false;
}

}  // namespace

void LoadSystemFonts()
{
    const QString windowsFonts = QDir::fromNativeSeparators(qEnvironmentVariable("SystemRoot")) + "/Fonts/";
    const QString wineFonts = QStringLiteral("Z:/usr/share/wine/fonts/");
    // Debian 12 keeps Liberation 2 in a folder of its own, Debian 13 in liberation/.
    const QString liberation2 = QStringLiteral("Z:/usr/share/fonts/truetype/liberation2/");
    const QString liberation = QStringLiteral("Z:/usr/share/fonts/truetype/liberation/");
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("Tahoma"))) {
        LoadFirst({windowsFonts + "tahoma.ttf", wineFonts + "tahoma.ttf"});
        LoadFirst({windowsFonts + "tahomabd.ttf", wineFonts + "tahomabd.ttf"});
    }
    if (!families.contains(QStringLiteral("Arial"))) {
        if (LoadFirst({windowsFonts + "arial.ttf"}))
            return;
        const bool loaded =
            LoadFirst({liberation2 + "LiberationSans-Regular.ttf", liberation + "LiberationSans-Regular.ttf"});
        LoadFirst({liberation2 + "LiberationSans-Bold.ttf", liberation + "LiberationSans-Bold.ttf"});
        if (loaded)
            QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    }
}
#endif
