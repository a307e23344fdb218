/*
 * Makes the test pictures and their encoded maps, and turns the result of a save into text and
 * back. Save folds an exception into an Outcome, Report flattens that into text that can cross a
 * pipe, and OutcomeOf splits it again. EarlierMap and NewMap use different seeds, so a file's
 * bytes tell which of the two it holds.
 */
#include "MapFileScene.h"
#include "forms/SysUtils.h"
#include "mapview/mapfile/BmpWriter.h"
#include "mapview/mapfile/MapFile.h"

#include <QFile>

#include <functional>

namespace map_file_test {

// Seed 1 fills with (70, 225, 11) and seed 2 with (140, 195, 22). The corner pixel differs from
// the fill, so an image that comes out flipped is noticed.
QImage Picture(int seed, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(seed * 70 & 0xFF, 255 - seed * 30, seed * 11 & 0xFF));
    image.setPixel(0, 0, qRgb(seed, 0, 0));
    return image;
}

// Entries are written in the order given, so the caller sorts them. {0x02, 6, 4321} becomes the
// bytes 02 00 06 00 E1 10 00 00.
std::string AccessList(std::initializer_list<AccessEntry> entries)
{
    // The kernel's layout of an access list: a version, then tag, permission
    // and id of each entry, little-endian, sorted by tag and id.
    std::string bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    };
    put(2, 4);
    for (const AccessEntry& e : entries) {
        put(e.tag, 2);
        put(e.permissions, 2);
        put(e.id, 4);
    }
    return bytes;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

// The hash tells apart files of equal size without printing their bytes.
void PrintTo(const Entry& e, std::ostream* os)
{
    *os << e.kind << " " << std::oct << e.mode << std::dec << " " << e.uid << ":" << e.gid << " x" << e.links << " "
        << (e.kind == "file"
                   ? std::to_string(e.content.size()) + " bytes " + std::to_string(std::hash<std::string>()(e.content))
                   : e.content);
    if (e.flags != 0)
        *os << " flags " << std::hex << e.flags << std::dec;
    // Names only: an access list's value is binary.
    for (std::size_t at = 0; at < e.attributes.size();) {
        const std::size_t end = e.attributes.find('\n', at);
        *os << " " << e.attributes.substr(at, e.attributes.find('=', at) - at);
        at = end == std::string::npos ? e.attributes.size() : end + 1;
    }
}

std::vector<std::string> Names(const Entries& entries)
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : entries)
        names.push_back(name);
    return names;
}

Outcome Save(const QImage& image, int depth, const String& fileName)
{
    try {
        SaveBitmapFile(image, depth, fileName);
        return {};
    } catch (const EFCreateError& e) {
        return {"EFCreateError", e.Message()};
    } catch (const EWriteError& e) {
        return {"EWriteError", e.Message()};
    } catch (const Exception& e) {
        return {"Exception", e.Message()};
    }
}

// Splits at the first newline, so a message may hold more of them. A save that worked reports a
// lone newline, which gives an empty kind and message.
Outcome OutcomeOf(const std::string& report)
{
    const std::size_t newline = report.find('\n');
    if (newline == std::string::npos)
        return {"setup", "the saving process said nothing"};
    return {report.substr(0, newline), report.substr(newline + 1)};
}

std::string Report(const Outcome& outcome) { return outcome.kind + "\n" + outcome.message; }

QByteArray EarlierMap(bool small) { return EncodeBmp(small ? Picture(1) : Picture(1, 641, 505), 32); }
const QImage& NewPicture()
{
    static const QImage picture = Picture(2, 641, 505);
    return picture;
}
QByteArray NewMap() { return EncodeBmp(NewPicture(), 32); }

}  // namespace map_file_test
