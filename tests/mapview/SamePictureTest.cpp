// The comparison that the drawing tests rely on: it must see every differing
// pixel, and leave pictures that say which case they belong to.

#include "support/Pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using testing_support::ArtefactsFolder;
using testing_support::SamePicture;
using testing_support::WritePictures;

namespace {

constexpr QRgb kMagenta = 0xFFFF00FF;

struct PictureCase {
    const char* name;
    QSize expectedSize;
    std::vector<std::pair<int, int>> changed;  // pixels of the actual picture set apart
    QImage::Format actualFormat;
    std::vector<std::pair<int, int>> differing;  // what the difference must show, in order
    const char* says;                            // a part of the failure message; empty when the pictures are the same
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// A small picture with a colour gradient, so that a pixel taken from a wrong place differs too.
QImage Gradient(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
    return image;
}

const PictureCase kCases[] = {
    {"Same", {4, 3}, {}, QImage::Format_RGB32, {}, ""},
    {"SameInAnotherFormat", {4, 3}, {}, QImage::Format_ARGB32, {}, ""},
    {"OnePixel", {4, 3}, {{2, 1}}, QImage::Format_RGB32, {{2, 1}}, "1 of 4 x 3 pixels differ, the first at 2,1"},
    {"FirstAndLastPixel", {4, 3}, {{3, 2}, {0, 0}}, QImage::Format_RGB32, {{0, 0}, {3, 2}},
        "2 of 4 x 3 pixels differ, the first at 0,0"},
    {"WiderExpected", {5, 3}, {}, QImage::Format_RGB32, {{4, 0}, {4, 1}, {4, 2}},
        "the picture is 4 x 3, expected 5 x 3"},
};

// These tests write pictures on purpose; each takes its own away again (the
// cases run at the same time), so that the folder holds only what failing
// tests left.
void RemovePictures(const QString& prefix)
{
    QDir folder(ArtefactsFolder());
    for (const QString& name : folder.entryList({prefix + "*.png"}, QDir::Files))
        folder.remove(name);
}

constexpr const char* kWhat = "compared";

// The files of the case: the running test's name, then what was compared.
QString CaseFiles(const PictureCase& c)
{
    return QString("Pictures_SamePictureTest.SeesEveryDifferingPixelAndWritesTheCasesPictures_%1-%2-")
        .arg(c.name, kWhat);
}

class SamePictureTest : public ::testing::TestWithParam<PictureCase> {
protected:
    void SetUp() override { RemovePictures(CaseFiles(GetParam())); }
    void TearDown() override { RemovePictures(CaseFiles(GetParam())); }
};

TEST_P(SamePictureTest, SeesEveryDifferingPixelAndWritesTheCasesPictures)
{
    const PictureCase& c = GetParam();
    QImage actual = Gradient({4, 3}, c.actualFormat);
    for (const auto& [x, y] : c.changed)
        actual.setPixel(x, y, qRgb(1, 2, 3));
    const QImage expected = Gradient(c.expectedSize);
    const QString base = ArtefactsFolder() + "/" + CaseFiles(c);

    const ::testing::AssertionResult result = SamePicture(actual, expected, kWhat);
    if (std::string(c.says).empty()) {
        EXPECT_TRUE(result);
        EXPECT_FALSE(QFileInfo::exists(base + "diff.png"));
        return;
    }
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find(c.says), std::string::npos) << result.message();
    EXPECT_NE(std::string(result.message()).find((base + "diff.png").toStdString()), std::string::npos)
        << result.message();
    EXPECT_EQ(QImage(base + "actual.png").convertToFormat(QImage::Format_RGB32),
        actual.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(QImage(base + "expected.png").convertToFormat(QImage::Format_RGB32), expected);
    const QImage diff(base + "diff.png");
    ASSERT_EQ(diff.size(), c.expectedSize.expandedTo(actual.size()));
    std::vector<std::pair<int, int>> magenta;
    for (int y = 0; y < diff.height(); ++y)
        for (int x = 0; x < diff.width(); ++x)
            if (diff.pixel(x, y) == kMagenta)
                magenta.emplace_back(x, y);
    EXPECT_EQ(magenta, c.differing);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SamePictureTest, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

// Two comparisons in one test, or the same comparison in two tests, must not
// write over each other's pictures.
TEST(SamePictureNamesTest, EachCaseAndEachComparisonHasItsOwnFiles)
{
    const QImage a = Gradient({2, 2});
    const QImage b = Gradient({3, 2});
    const std::string first = WritePictures(a, b, "first");
    const std::string second = WritePictures(a, b, "second");
    EXPECT_NE(first, second);
    EXPECT_NE(
        first.find("SamePictureNamesTest.EachCaseAndEachComparisonHasItsOwnFiles-first-actual.png"), std::string::npos)
        << first;
    RemovePictures("SamePictureNamesTest.");
}

}  // namespace
