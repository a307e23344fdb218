// The BMP encoder: header fields, row order and padding, pixel layout per
// depth, and a file that an independent decoder (Pillow) reads back.

#include "mapview/mapfile/BmpWriter.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Encodes a synthetic gradient with EncodeBmp and checks the resulting bytes, first field by
// field, then as pixels. Expected pixels come from the source image through Stored, which allows
// for the colour bits that a 16-bit file drops. The bytes are read back along two paths,
// DecodeRows here and Pillow in a child process, and both end in ExpectPixels. The tables of cases
// pair sizes and depths so that rows with and without padding occur. Further tests cover how a
// display's depth is turned into a file depth.
std::uint32_t U32(const QByteArray& bytes, int at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    // The file is little-endian, so the bytes are assembled by hand and the result does not depend
    // on the host's byte order or alignment. The top byte is widened to unsigned first, because as
    // an int a value of 0x80 or more would be shifted into the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t U16(const QByteArray& bytes, int at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    // The bytes are promoted to int before the shift, and the cast narrows the sum back to 16
    // bits.
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Colours that change along both axes and differ per channel, so a swapped
// row, column or channel shows.
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The factors and offsets differ per channel: pixel 0,0 is (0, 17, 200), its right neighbour
    // (37, 22, 57) and the one below (11, 78, 229). The masks wrap larger sums into a byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, qRgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 61 + 17) & 0xFF, (x * 113 + y * 29 + 200) & 0xFF));
    return image;
}

// What a pixel becomes in the file: 16 bits keep the top 5 bits per channel.
QRgb Stored(QRgb pixel, int depth)
{
    // qRgb sets alpha to 255, which is also what pixel() gives for an RGB32 image, so whole QRgb
    // values can be compared.
    if (depth != 16)
        return qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
    // For example 0x12, 0x34, 0x56 becomes 0x10, 0x30, 0x50.
    return qRgb(qRed(pixel) & 0xF8, qGreen(pixel) & 0xF8, qBlue(pixel) & 0xF8);
}

// Our own reading of the pixel rows, from the header's own offsets; checks
// on the way that the padding and the unused fourth byte are zero.
QImage DecodeRows(const QByteArray& bytes)
{
    const int offBits = static_cast<int>(U32(bytes, 10));
    const int width = static_cast<int>(U32(bytes, 18));
    const int height = static_cast<int>(U32(bytes, 22));
    const int depth = U16(bytes, 28);
    // The row length, padding included, follows from biSizeImage: a 3 x 2 picture at 24 bits has
    // 24 image bytes, so 12 per row, of which 9 are pixels. The height must not be zero.
    const int rowBytes = static_cast<int>(U32(bytes, 34)) / height;
    const int pixelBytes = depth / 8;
    QImage image(width, height, QImage::Format_RGB32);
    // y counts from the top of the picture while the file starts at the bottom: of two rows, y = 0
    // is read from the second one stored.
    for (int y = 0; y < height; ++y) {
        // Bottom row first.
        const auto* row =
            reinterpret_cast<const unsigned char*>(bytes.constData()) + offBits + (height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + x * pixelBytes;
            if (depth == 16) {
                const unsigned value = p[0] | p[1] << 8;
                // Three channels of 5 bits fill 15 bits, so the top bit of the pair has to stay
                // clear.
                EXPECT_EQ(value & 0x8000, 0u) << "x " << x << " y " << y;
                // Each 5-bit channel goes back to the top of its byte with the low three bits
                // zero, the form that Stored gives. 0x08CA splits into 2, 6, 10 and yields 0x10,
                // 0x30, 0x50.
                image.setPixel(x, y, qRgb((value >> 10 & 31) << 3, (value >> 5 & 31) << 3, (value & 31) << 3));
            } else {
                if (depth == 32) {
                    EXPECT_EQ(p[3], 0) << "x " << x << " y " << y;
                }
                // The file holds blue first, then green, then red.
                image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
            }
        }
        // Runs from the end of the pixels to the end of the row: two bytes for a single 16-bit
        // pixel, none at 32 bits.
        for (int i = width * pixelBytes; i < rowBytes; ++i)
            EXPECT_EQ(row[i], 0) << "padding of row " << y;
    }
    return image;
}

void ExpectPixels(const QImage& actual, const QImage& source, int depth)
{
    // A failed ASSERT leaves this helper but not the test that called it. It comes first so that
    // the loops do not read outside the smaller image.
    ASSERT_EQ(actual.size(), source.size());
    // Counts every mismatch but reports the first five: a swapped channel in a 641 x 505 picture
    // could otherwise print over 300,000 failures. The counter is raised after the comparison in
    // the same condition, so matching pixels leave it alone.
    int wrong = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (actual.pixel(x, y) != Stored(source.pixel(x, y), depth) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << actual.pixel(x, y) << " instead of "
                              << Stored(source.pixel(x, y), depth);
    EXPECT_EQ(wrong, 0);
}

struct HeaderCase {
    int width;
    int height;
    int depth;
    int rowBytes;  // worked out by hand: pixels times bytes, up to a multiple of 4
};

// Works for any case type with width, height and depth, and gives names such as 3x2_24bit. Test
// names must be unique within a suite, so a table may not repeat a combination of the three.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_"
        + std::to_string(info.param.depth) + "bit";
}

// GoogleTest finds this by argument lookup and prints the case with it instead of its raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " at " << c.depth << " bits";
}

class BmpHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(BmpHeaderTest, FieldsAndFileSize)
{
    const HeaderCase c = GetParam();
    const QByteArray bytes = EncodeBmp(Gradient(c.width, c.height), c.depth);
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(c.rowBytes * c.height);

    // The length is asserted before the fields are read, since U32 and U16 do no bounds checks of
    // their own.
    ASSERT_EQ(bytes.size(), 54 + static_cast<qsizetype>(imageBytes));
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(U32(bytes, 2), 54 + imageBytes) << "bfSize";
    EXPECT_EQ(U16(bytes, 6), 0) << "bfReserved1";
    EXPECT_EQ(U16(bytes, 8), 0) << "bfReserved2";
    EXPECT_EQ(U32(bytes, 10), 54u) << "bfOffBits";
    EXPECT_EQ(U32(bytes, 14), 40u) << "biSize";
    EXPECT_EQ(U32(bytes, 18), static_cast<std::uint32_t>(c.width)) << "biWidth";
    // A positive height is what marks the rows as stored bottom first; a negative one would mean
    // top first.
    EXPECT_EQ(U32(bytes, 22), static_cast<std::uint32_t>(c.height)) << "biHeight";
    EXPECT_EQ(U16(bytes, 26), 1) << "biPlanes";
    EXPECT_EQ(U16(bytes, 28), c.depth) << "biBitCount";
    EXPECT_EQ(U32(bytes, 30), 0u) << "biCompression";
    EXPECT_EQ(U32(bytes, 34), imageBytes) << "biSizeImage";
    EXPECT_EQ(U32(bytes, 38), 0u) << "biXPelsPerMeter";
    EXPECT_EQ(U32(bytes, 42), 0u) << "biYPelsPerMeter";
    EXPECT_EQ(U32(bytes, 46), 0u) << "biClrUsed";
    EXPECT_EQ(U32(bytes, 50), 0u) << "biClrImportant";
}

// Four pixels at 24 bits are exactly 12 bytes and need no padding, while two need 6 and are filled
// up to 8.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpHeaderTest,
    testing::Values(HeaderCase{641, 505, 32, 2564}, HeaderCase{641, 505, 24, 1924}, HeaderCase{641, 505, 16, 1284},
        HeaderCase{1, 1, 32, 4}, HeaderCase{1, 1, 24, 4}, HeaderCase{1, 1, 16, 4}, HeaderCase{3, 2, 32, 12},
        HeaderCase{3, 2, 24, 12}, HeaderCase{3, 2, 16, 8}, HeaderCase{2, 3, 24, 8}, HeaderCase{5, 1, 16, 12},
        HeaderCase{4, 1, 24, 12}),
    CaseName<HeaderCase>);

TEST(BmpWriterTest, MapSizedFilesHaveTheKnownLengths)
{
    // 54 header bytes and 505 rows of 2564 or 1924 bytes.
    EXPECT_EQ(EncodeBmp(Gradient(641, 505), 32).size(), 1294874);
    EXPECT_EQ(EncodeBmp(Gradient(641, 505), 24).size(), 971674);
}

struct RoundTripCase {
    int width;
    int height;
    int depth;
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " at " << c.depth << " bits";
}

class BmpRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(BmpRoundTripTest, RowsReadBackAsTheImage)
{
    const RoundTripCase c = GetParam();
    const QImage image = Gradient(c.width, c.height);
    // The decoder trusts the header's offset, size and depth, so a wrong field there shows up here
    // as wrong pixels too.
    ExpectPixels(DecodeRows(EncodeBmp(image, c.depth)), image, c.depth);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BmpRoundTripTest,
    testing::Values(RoundTripCase{1, 1, 32}, RoundTripCase{1, 1, 24}, RoundTripCase{1, 1, 16}, RoundTripCase{3, 2, 32},
        RoundTripCase{3, 2, 24}, RoundTripCase{3, 2, 16}, RoundTripCase{7, 5, 24}, RoundTripCase{7, 5, 16},
        RoundTripCase{641, 505, 32}, RoundTripCase{641, 505, 24}, RoundTripCase{641, 505, 16}),
    CaseName<RoundTripCase>);

TEST(BmpWriterTest, PixelBytesOfKnownColours)
{
    // One row: pure red, green, blue and a mixed colour, checked byte by byte.
    QImage image(4, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(2, 0, qRgb(0, 0, 255));
    image.setPixel(3, 0, qRgb(0x12, 0x34, 0x56));

    // Four pixels take 16, 12 or 8 bytes at the three depths, all multiples of 4, so what follows
    // the 54 header bytes is pixels without padding.
    EXPECT_EQ(EncodeBmp(image, 32).mid(54),
        QByteArray::fromHex("0000ff00"
                            "00ff0000"
                            "ff000000"
                            "56341200"));
    EXPECT_EQ(EncodeBmp(image, 24).mid(54),
        QByteArray::fromHex("0000ff"
                            "00ff00"
                            "ff0000"
                            "563412"));
    // 5-5-5: red 0x7C00, green 0x03E0, blue 0x001F, 0x12,0x34,0x56 -> 2,6,10 = 0x08CA.
    EXPECT_EQ(EncodeBmp(image, 16).mid(54),
        QByteArray::fromHex("007c"
                            "e003"
                            "1f00"
                            "ca08"));
}

TEST(BmpWriterTest, SourceFormatDoesNotMatter)
{
    const QImage image = Gradient(5, 3);
    // The gradient is opaque, so none of the conversions below, premultiplying included, changes a
    // colour, and the files must match byte for byte.
    const QByteArray expected = EncodeBmp(image, 24);
    for (QImage::Format format :
        {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888, QImage::Format_RGBX8888})
        EXPECT_EQ(EncodeBmp(image.convertToFormat(format), 24), expected) << "format " << format;
}

struct DepthCase {
    int displayDepth;
    int fileDepth;
};

TEST(BmpWriterTest, DepthForTheDisplay)
{
    // Depth 15 takes the 16-bit file, whose pixels are 5-5-5. Depth 30 gives 24 here, where no
    // bits per pixel are passed; with 32 bits per pixel the table further down expects 32.
    const DepthCase cases[] = {
        {32, 32}, {24, 24}, {16, 16}, {15, 16}, {8, 24}, {4, 24}, {1, 24}, {0, 24}, {-1, 24}, {30, 24}, {48, 24}};
    for (const DepthCase& c : cases)
        EXPECT_EQ(BmpDepthFor(c.displayDepth), c.fileDepth) << "display depth " << c.displayDepth;
}

TEST(BmpWriterTest, DepthsThatAreNotWrittenGiveTwentyFourBits)
{
    const QImage image = Gradient(3, 2);
    for (int depth : {8, 1, 0, 7}) {
        const QByteArray bytes = EncodeBmp(image, depth);
        EXPECT_EQ(U16(bytes, 28), 24) << "asked for " << depth;
        EXPECT_EQ(bytes, EncodeBmp(image, 24)) << "asked for " << depth;
    }
}

// A screen's colour depth and the bits per pixel that hold it decide the
// file: what the header says and how long the map's file is at 641 x 505.
struct ScreenFormatCase {
    const char* name;
    int depth;
    // Zero stands for unknown; the expected file then follows from the depth alone.
    int bitsPerPixel;
    int fileDepth;
    qsizetype fileSize;
};

// 641 pixels of 4 bytes make 2564, already a multiple of 4.
constexpr qsizetype kTrueColourSize = 54 + 2564 * 505;
// 641 pixels of 3 bytes make 1923, padded to 1924.
constexpr qsizetype kPackedSize = 54 + 1924 * 505;
// 641 pixels of 2 bytes make 1282, padded to 1284.
constexpr qsizetype kHighColourSize = 54 + 1284 * 505;

// Bits per pixel do not settle it alone: depths 15 and 16 in 16 bits give a 16-bit file, but depth
// 12 in 16 bits gives 24.
const ScreenFormatCase kScreenFormats[] = {
    {"Depth24At32Bits", 24, 32, 32, kTrueColourSize},
    {"Depth32At32Bits", 32, 32, 32, kTrueColourSize},
    {"Depth30At32Bits", 30, 32, 32, kTrueColourSize},
    {"Depth24At24Bits", 24, 24, 24, kPackedSize},
    {"Depth16At16Bits", 16, 16, 16, kHighColourSize},
    {"Depth15At16Bits", 15, 16, 16, kHighColourSize},
    {"Depth12At16Bits", 12, 16, 24, kPackedSize},
    {"Depth8At8Bits", 8, 8, 24, kPackedSize},
    {"Depth1At1Bit", 1, 1, 24, kPackedSize},
    {"UnknownBitsDepth32", 32, 0, 32, kTrueColourSize},
    {"UnknownBitsDepth24", 24, 0, 24, kPackedSize},
    {"UnknownBitsDepth15", 15, 0, 16, kHighColourSize},
    {"NothingKnown", 0, 0, 24, kPackedSize},
};

void PrintTo(const ScreenFormatCase& c, std::ostream* os) { *os << c.name; }

class ScreenFormatTest : public ::testing::TestWithParam<ScreenFormatCase> {};

TEST_P(ScreenFormatTest, DecidesTheFile)
{
    const ScreenFormatCase& c = GetParam();
    // The chosen depth is fed to the encoder, so the choice and the file made from it are checked
    // together.
    const int depth = BmpDepthFor(c.depth, c.bitsPerPixel);
    EXPECT_EQ(depth, c.fileDepth);
    const QByteArray file = EncodeBmp(Gradient(641, 505), depth);
    EXPECT_EQ(U16(file, 28), c.fileDepth);
    EXPECT_EQ(file.size(), c.fileSize);
    EXPECT_EQ(U32(file, 2), static_cast<std::uint32_t>(c.fileSize));
}

INSTANTIATE_TEST_SUITE_P(, ScreenFormatTest, ::testing::ValuesIn(kScreenFormats),
    [](const testing::TestParamInfo<ScreenFormatCase>& info) { return info.param.name; });

TEST(BmpWriterTest, ScreenDepthIsOneThatWeWrite)
{
    const int depth = ScreenBmpDepth();
    // The depth depends on the screen of the machine that runs the test, so in general just the
    // set of possible values can be checked.
    EXPECT_TRUE(depth == 16 || depth == 24 || depth == 32) << depth;
    // No X server answers on the offscreen platform: its true-colour 32 stands.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        EXPECT_EQ(depth, 32);
    }
}

// Pillow reads the file we write: its size and every pixel. It runs as a
// separate process with the system's interpreter, where python3-pil lives.
const char* const pillowScript = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
sys.stdout.write("%s %d %d\n" % (im.format, im.width, im.height))
sys.stdout.flush()
sys.stdout.buffer.write(im.convert("RGB").tobytes())
)";

// An absolute path, so that another python3 found earlier in PATH is not picked up.
const char* const systemPython = "/usr/bin/python3";

bool PillowAvailable()
{
    QProcess probe;
    probe.start(systemPython, {"-c", "import PIL"});
    // waitForFinished also returns false when the process could not start, so a missing
    // interpreter counts as no Pillow. The exit code means something only after a normal exit,
    // hence the order.
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

class BmpPillowTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(BmpPillowTest, PillowReadsSizeAndPixels)
{
#if defined(_WIN32)
    GTEST_SKIP() << "a Windows program cannot start the system's Python: the Linux build runs these";
#endif
    // Static, so the probe process runs once and its answer serves the later cases in the same
    // test process.
    static const bool available = PillowAvailable();
    if (!available)
        GTEST_SKIP() << systemPython << " cannot import PIL (Debian package python3-pil)";

    const RoundTripCase c = GetParam();
    const QImage image = Gradient(c.width, c.height);
    const QString path = testing_support::MakeTempDir() + "/1.bmp";
    {
        // The inner scope closes the file, which flushes it, before Pillow opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(EncodeBmp(image, c.depth)), EncodeBmp(image, c.depth).size());
    }

    QProcess pillow;
    // With -c, Python puts the argument after the script into sys.argv[1], where the script looks
    // for the path.
    pillow.start(systemPython, {"-c", pillowScript, path});
    ASSERT_TRUE(pillow.waitForFinished(60000));
    ASSERT_EQ(pillow.exitCode(), 0) << pillow.readAllStandardError().toStdString();
    const QByteArray out = pillow.readAllStandardOutput();
    // The first newline ends the text line. Later ones may be pixel bytes of value 10, so the
    // output must not be split at each newline.
    const qsizetype newline = out.indexOf('\n');
    ASSERT_GT(newline, 0);
    EXPECT_EQ(out.left(newline).toStdString(), "BMP " + std::to_string(c.width) + " " + std::to_string(c.height));

    const QByteArray rgb = out.mid(newline + 1);
    // Pillow's bytes are three per pixel without row padding. The exact size is asserted because
    // the pointer below walks through them unchecked.
    ASSERT_EQ(rgb.size(), qsizetype{3} * c.width * c.height);
    QImage decoded(c.width, c.height, QImage::Format_RGB32);
    const auto* p = reinterpret_cast<const unsigned char*>(rgb.constData());
    // p moves on with each pixel across row ends, so the loops have to follow Pillow's order: top
    // row first, left to right.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x, p += 3)
            // Pillow widens 5-bit channels in its own way; the top 5 bits are what was stored.
            decoded.setPixel(x, y, Stored(qRgb(p[0], p[1], p[2]), c.depth));
    ExpectPixels(decoded, image, c.depth);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BmpPillowTest,
    testing::Values(RoundTripCase{3, 2, 32}, RoundTripCase{3, 2, 24}, RoundTripCase{3, 2, 16}, RoundTripCase{1, 1, 24},
        RoundTripCase{641, 505, 32}, RoundTripCase{641, 505, 24}, RoundTripCase{641, 505, 16}),
    CaseName<RoundTripCase>);

}  // namespace
