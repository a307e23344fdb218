/*
 * Compares two pictures for the tests and, where they differ, leaves PNG files that show how.
 * SamePicture lets equal pictures pass without touching the disk; otherwise it builds a failure
 * message and calls WritePictures, which names the files after the running test and adds a drawn
 * difference. The text in what keeps several comparisons of one test apart: a second failure under
 * the same name overwrites the files of the first.
 */
#include "Pictures.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace testing_support {

namespace {

// The running test's full name, as a file name: every character that a
// file name should not hold becomes '_'.
QString CaseFileName(const std::string& what)
{
    std::string name = "picture";
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(test->test_suite_name()) + "." + test->name();
    if (!what.empty())
        name += "-" + what;
    // Parameterized tests have slashes in their names, so Looks/PainterAloneTest becomes
    // Looks_PainterAloneTest and makes no subfolder. The cast is needed because isalnum is
    // undefined for a negative char.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            c = '_';
    return QString::fromStdString(name);
}

bool Inside(const QImage& image, int x, int y) { return x < image.width() && y < image.height(); }

// Over the larger of the two sizes: a pixel that only one picture has differs.
QImage Difference(const QImage& actual, const QImage& expected)
{
    const int width = std::max(actual.width(), expected.width());
    const int height = std::max(actual.height(), expected.height());
    QImage diff(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Inside comes first, so pixel() is not asked for a point beyond the smaller picture.
            const bool same =
                Inside(actual, x, y) && Inside(expected, x, y) && actual.pixel(x, y) == expected.pixel(x, y);
            if (!same) {
                diff.setPixel(x, y, qRgb(255, 0, 255));
                continue;
            }
            // Squeezes 0..255 into 160..255: black gives 160, 128 gives 160 + 47 = 207, white
            // stays 255. The result is pale, so magenta stands out.
            const int grey = 160 + qGray(actual.pixel(x, y)) * 95 / 255;
            diff.setPixel(x, y, qRgb(grey, grey, grey));
        }
    return diff;
}

std::string Colour(QRgb pixel)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%08X", static_cast<unsigned>(pixel));
    return text;
}

}  // namespace

QString ArtefactsFolder() { return QCoreApplication::applicationDirPath() + "/artefacts"; }

std::string WritePictures(const QImage& actual, const QImage& expected, const std::string& what)
{
    const QString folder = ArtefactsFolder();
    QDir().mkpath(folder);
    const QString base = folder + "/" + CaseFileName(what);
    actual.save(base + "-actual.png");
    expected.save(base + "-expected.png");
    Difference(actual, expected).save(base + "-diff.png");
    return (base + "-actual.png, " + base + "-expected.png, " + base + "-diff.png").toStdString();
}

::testing::AssertionResult SamePicture(const QImage& actual, const QImage& expected, const std::string& what)
{
    if (actual.size() == expected.size() && actual == expected)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (actual.size() != expected.size()) {
        failure << "the picture is " << actual.width() << " x " << actual.height() << ", expected " << expected.width()
                << " x " << expected.height();
        return failure << "; see " << WritePictures(actual, expected, what);
    }
    long long differ = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                if (differ++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
    // Reached when operator== finds the images unequal though every pixel reads the same, as with
    // two different image formats. That counts as the same picture.
    if (differ == 0)
        return ::testing::AssertionSuccess();
    return failure << differ << " of " << actual.width() << " x " << actual.height() << " pixels differ, the first at "
                   << firstX << "," << firstY << " (" << Colour(actual.pixel(firstX, firstY)) << ", expected "
                   << Colour(expected.pixel(firstX, firstY)) << "); see " << WritePictures(actual, expected, what);
}

// Starts from a null rectangle and unites it with each differing pixel: (3,5) and (7,2) give x 3,
// y 2, 5 wide, 4 high.
QRect Differing(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace testing_support
