/*
 * Turns an image into the bytes of a complete BMP file held in memory. The depth is settled first,
 * from the screen's format or the caller's number, and the encoder puts it through the same choice
 * again, so that only 16, 24 or 32 reaches the row arithmetic. The headers are then written front
 * to back through a moving pointer, the rows after them by computed position.
 */
#include "BmpWriter.h"

#include "forms/Platform.h"

#include <cstdint>

namespace {

constexpr int fileHeaderSize = 14;
constexpr int infoHeaderSize = 40;

// Shifts put the low byte first whatever the host's byte order. The pointer is taken by reference
// and left just past the value, so the order of the calls is the layout of the header.
void PutU16(char*& out, std::uint16_t value)
{
    *out++ = static_cast<char>(value & 0xFF);
    *out++ = static_cast<char>(value >> 8);
}

void PutU32(char*& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        *out++ = static_cast<char>((value >> shift) & 0xFF);
}

// Row length in bytes, rounded up to whole 32-bit words.
qsizetype RowBytes(int width, int bitsPerPixel) { return (static_cast<qsizetype>(width) * bitsPerPixel + 31) / 32 * 4; }

}  // namespace

int BmpDepthFor(int displayDepth, int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 0:
        break;
    case 32:
    case 24:
        return bitsPerPixel;
    case 16:
        return displayDepth == 15 || displayDepth == 16 ? 16 : 24;
    default:
        return 24;
    }
    // Reached only with bitsPerPixel 0, which is how EncodeBmp calls it. 16, 24 and 32 map to
    // themselves, so a depth chosen earlier comes through unchanged.
    switch (displayDepth) {
    case 32:
    case 24:
    case 16:
        return displayDepth;
    case 15:
        return 16;
    default:
        return 24;
    }
}

int ScreenBmpDepth()
{
    const ScreenFormat format = ScreenPixelFormat();
    return BmpDepthFor(format.depth, format.bitsPerPixel);
}

QByteArray EncodeBmp(const QImage& image, int displayDepth)
{
    const int depth = BmpDepthFor(displayDepth);
    // This format holds one QRgb per pixel, which the cast of the scan lines below relies on.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    // No memory for the converted copy.
    if (pixels.isNull() && !image.isNull())
        return QByteArray();
    // A null image gets this far with both sizes 0 and yields the 54 header bytes alone.
    const int width = pixels.width();
    const int height = pixels.height();
    // Three pixels at 24 bits are 72 bits: (72 + 31) / 32 is 3 words, so 12 bytes, 3 of them
    // padding.
    const qsizetype rowBytes = RowBytes(width, depth);
    const qsizetype imageBytes = rowBytes * height;
    const qsizetype offBits = fileHeaderSize + infoHeaderSize;

    // Zero-filled, so the row padding and the fourth byte of a 32-bit pixel
    // need no writing.
    QByteArray file(offBits + imageBytes, '\0');
    char* out = file.data();

    out[0] = 'B';
    out[1] = 'M';
    out += 2;
    PutU32(out, static_cast<std::uint32_t>(file.size()));
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, static_cast<std::uint32_t>(offBits));

    PutU32(out, infoHeaderSize);
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height));  // positive: bottom row first
    PutU16(out, 1);                                   // planes
    PutU16(out, static_cast<std::uint16_t>(depth));
    PutU32(out, 0);  // BI_RGB
    PutU32(out, static_cast<std::uint32_t>(imageBytes));
    PutU32(out, 0);  // pixels per metre, X
    PutU32(out, 0);  // pixels per metre, Y
    PutU32(out, 0);  // colours used: no table
    PutU32(out, 0);  // important colours

    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        // With height 3, image row 0 lands 2 * rowBytes past the headers, as the last row.
        auto* row = reinterpret_cast<unsigned char*>(file.data() + offBits + (height - 1 - y) * rowBytes);
        switch (depth) {
        case 32:
            for (int x = 0; x < width; ++x, row += 4) {
                row[0] = static_cast<unsigned char>(qBlue(src[x]));
                row[1] = static_cast<unsigned char>(qGreen(src[x]));
                row[2] = static_cast<unsigned char>(qRed(src[x]));
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x, row += 3) {
                row[0] = static_cast<unsigned char>(qBlue(src[x]));
                row[1] = static_cast<unsigned char>(qGreen(src[x]));
                row[2] = static_cast<unsigned char>(qRed(src[x]));
            }
            break;
        default:  // 16: x rrrrr ggggg bbbbb, little-endian
            for (int x = 0; x < width; ++x, row += 2) {
                // Each channel keeps its top five bits: red 255, green 128, blue 8 become 31, 16,
                // 1, so 0x7E01, stored as 01 7E.
                const unsigned value = (qRed(src[x]) >> 3) << 10 | (qGreen(src[x]) >> 3) << 5 | qBlue(src[x]) >> 3;
                row[0] = static_cast<unsigned char>(value & 0xFF);
                row[1] = static_cast<unsigned char>(value >> 8);
            }
            break;
        }
    }
    return file;
}
