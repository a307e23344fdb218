// The save on Windows. The new picture goes into a hidden file beside the map
// that is marked to go when it is closed, so that a save cut short, by a
// failure or by the end of the process, leaves nothing behind (but for a
// process ended just after the file is made and before its mark, or between
// the mark's removal and the new name). Once whole and flushed it loses that
// mark and takes the map's name: a first save moves it there only where the
// name is still free, and a later one replaces the old file with ReplaceFileW,
// which gives the new file the old one's security descriptor; the old file's
// attributes it is given first, since Wine's ReplaceFileW does not. Where the
// old file has other hard links, is reached through a link, or the folder
// takes no new file, it is written in place: its new size is reserved before
// its first byte changes, and a write failing part way puts back the bytes it
// overwrote (where this user may read them). Every call to the system goes
// through SaveCalls(). The new bytes are flushed before the file gets its
// name, and a first save's move is written through; Windows has no call that
// flushes a folder's names.

#include "MapFileWriter.h"

#if defined(_WIN32)
#include "SystemCalls.h"
#include "forms/SysUtils.h"

#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace {

const SystemCalls& Sys() { return SaveCalls(); }

class FileHandle {
public:
    explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    FileHandle(FileHandle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        std::swap(handle_, other.handle_);
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }
    HANDLE Get() const { return handle_; }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

    // False when closing reports an error; the handle is gone either way.
    bool Close()
    {
        if (!IsOpen())
            return true;
        return Sys().closeHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != FALSE;
    }

private:
    HANDLE handle_;
};

[[noreturn]] void CannotCreate(const String& fileName) { throw EFCreateError("Cannot create file " + fileName); }

[[noreturn]] void WriteFailed() { throw EWriteError("Stream write error"); }

bool LastErrorIs(DWORD error) { return GetLastError() == error; }

bool NameTaken() { return LastErrorIs(ERROR_FILE_EXISTS) || LastErrorIs(ERROR_ALREADY_EXISTS); }

// The map's name and its folder, as a whole path: Wine's ReplaceFileW
// takes no relative one.
struct Place {
    std::wstring folder;  // with its last separator
    std::wstring name;
    std::wstring Path() const { return folder + name; }
};

bool PlaceOf(const String& fileName, Place& place)
{
    const std::wstring path = QString::fromStdString(fileName).toStdWString();
    std::wstring whole(MAX_PATH, L'\0');
    for (int tries = 0; tries < 4; ++tries) {
        const DWORD size = Sys().getFullPathName(path.c_str(), static_cast<DWORD>(whole.size()), whole.data(), nullptr);
        if (size == 0)
            return false;
        if (size < whole.size()) {
            whole.resize(size);
            const std::size_t cut = whole.find_last_of(L"\\/");
            place = {whole.substr(0, cut + 1), whole.substr(cut + 1)};
            return true;
        }
        whole.resize(size);
    }
    return false;
}

// Moves size bytes through step(done, left, moved) in pieces that a DWORD
// holds; returns how many were moved, fewer where a call failed or moved
// nothing.
template <class Step>
std::size_t MoveWhole(std::size_t size, Step step)
{
    constexpr std::size_t kMostAtOnce = 1u << 30;
    std::size_t done = 0;
    while (done < size) {
        DWORD moved = 0;
        if (!step(done, static_cast<DWORD>(std::min(size - done, kMostAtOnce)), &moved) || moved == 0)
            break;
        done += moved;
    }
    return done;
}

OVERLAPPED At(std::uint64_t offset)
{
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

std::size_t WriteAllAt(HANDLE file, const char* data, std::size_t size, std::uint64_t offset)
{
    return MoveWhole(size, [&](std::size_t done, DWORD left, DWORD* moved) {
        OVERLAPPED at = At(offset + done);
        return Sys().writeFile(file, data + done, left, moved, &at) != FALSE;
    });
}

bool ReadAllAt(HANDLE file, std::string& bytes, std::size_t size)
{
    bytes.resize(size);
    return MoveWhole(size, [&](std::size_t done, DWORD left, DWORD* moved) {
        OVERLAPPED at = At(done);
        return Sys().readFile(file, bytes.data() + done, left, moved, &at) != FALSE;
    }) == size;
}

bool Flush(HANDLE file) { return Sys().flushFileBuffers(file) != FALSE; }

bool SetLength(HANDLE file, std::uint64_t size)
{
    FILE_END_OF_FILE_INFO end = {};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return Sys().setFileInformation(file, FileEndOfFileInfo, &end, sizeof end) != FALSE;
}

// A file marked to go is removed by the system when its last handle closes,
// also when the process ends without closing it.
bool MarkToGo(HANDLE file, bool go)
{
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = go ? TRUE : FALSE;
    return Sys().setFileInformation(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// What became of the new file's attempt to take the map's name.
enum class Named { Yes, Taken, Refused, Failed };

// The new picture's hidden file beside the map, removed again unless it
// takes the map's name.
class NewFile {
public:
    explicit NewFile(const Place& place)
    {
        // A short stem keeps the hidden name within the longest name a
        // folder takes.
        const std::wstring stem = place.folder + L"." + place.name.substr(0, 200) + L".";
        for (int tries = 0; tries < 100; ++tries) {
            wchar_t suffix[16];
            std::swprintf(suffix, 16, L"%08x", static_cast<unsigned>(QRandomGenerator::global()->generate()));
            name_ = stem + suffix;
            handle_ = FileHandle(Sys().createFile(
                name_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
            if (handle_.IsOpen() || !NameTaken())
                break;
        }
        if (!handle_.IsOpen()) {
            name_.clear();
            return;
        }
        // Without the mark a killed save would leave the file behind.
        marked_ = MarkToGo(handle_.Get(), true);
        if (!marked_)
            handle_.Close();
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile()
    {
        // Closing a marked file removes it.
        const bool gone = marked_ && handle_.IsOpen() && handle_.Close();
        if (!name_.empty() && !gone)
            (void)Sys().deleteFile(name_.c_str());
    }

    bool IsOpen() const { return handle_.IsOpen(); }

    // Writes the bytes, flushes them, gives the file its attributes and
    // closes it, to be kept.
    bool Fill(const QByteArray& bytes, DWORD attributes)
    {
        const HANDLE file = handle_.Get();
        if (WriteAllAt(file, bytes.constData(), static_cast<std::size_t>(bytes.size()), 0)
                != static_cast<std::size_t>(bytes.size())
            || !Flush(file) || !SetAttributes(attributes) || !MarkToGo(file, false))
            return false;
        marked_ = false;
        return handle_.Close();
    }

    // Gives the filled file the map's name, where that name is free, or in
    // place of the old file there.
    Named PutAt(const Place& place, bool replace)
    {
        const std::wstring path = place.Path();
        const BOOL done = replace ? Sys().replaceFile(path.c_str(), name_.c_str(), nullptr, 0, nullptr, nullptr)
                                  : Sys().moveFile(name_.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
        if (done) {
            name_.clear();
            return Named::Yes;
        }
        // Someone else's file took the name, or the old one went away.
        if (replace ? LastErrorIs(ERROR_FILE_NOT_FOUND) : NameTaken())
            return Named::Taken;
        return replace && LastErrorIs(ERROR_ACCESS_DENIED) ? Named::Refused : Named::Failed;
    }

private:
    bool SetAttributes(DWORD attributes)
    {
        FILE_BASIC_INFO basic = {};
        basic.FileAttributes = attributes;
        return Sys().setFileInformation(handle_.Get(), FileBasicInfo, &basic, sizeof basic) != FALSE;
    }

    FileHandle handle_;
    bool marked_ = false;
    // The hidden name while it has one.
    std::wstring name_;
};

// What a first save's file is: not hidden. A replacing save's file takes
// the attributes that the old one has and a file may be given; Wine's
// ReplaceFileW does not carry them over itself.
constexpr DWORD kNewFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kCarriedAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

DWORD CarriedAttributes(DWORD old)
{
    const DWORD carried = old & kCarriedAttributes;
    return carried != 0 ? carried : FILE_ATTRIBUTE_NORMAL;
}

// Fills the new file and gives it the map's name; a failure of either is
// the write's.
Named FillAndName(NewFile& file, const Place& place, const QByteArray& bytes, DWORD attributes, bool replace)
{
    if (!file.Fill(bytes, attributes))
        WriteFailed();
    const Named named = file.PutAt(place, replace);
    if (named == Named::Failed)
        WriteFailed();
    return named;
}

// False where another file took the name meanwhile (a second saver, say),
// which is left alone here: the save goes on as any later save would.
bool WriteNewFile(const Place& place, const QByteArray& bytes, const String& fileName)
{
    NewFile file(place);
    if (!file.IsOpen())
        CannotCreate(fileName);
    return FillAndName(file, place, bytes, kNewFileAttributes, false) == Named::Yes;
}

// Makes room for the new size without touching the old bytes or the length.
bool Reserve(HANDLE file, std::uint64_t oldSize, std::uint64_t newSize)
{
    // A smaller allocation would cut the file.
    if (newSize <= oldSize)
        return true;
    FILE_ALLOCATION_INFO room = {};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(newSize);
    if (Sys().setFileInformation(file, FileAllocationInfo, &room, sizeof room))
        return true;
    // Wine reserves nothing (ERROR_CALL_NOT_IMPLEMENTED).
    if (!LastErrorIs(ERROR_INVALID_PARAMETER) && !LastErrorIs(ERROR_NOT_SUPPORTED)
        && !LastErrorIs(ERROR_CALL_NOT_IMPLEMENTED))
        return false;
    // Where the file system reserves nothing, zeros past the old end make
    // the room; a write reports a full disk there at once.
    static const char zeros[65536] = {};
    for (std::uint64_t at = oldSize; at < newSize;) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(newSize - at, sizeof zeros));
        if (WriteAllAt(file, zeros, chunk, at) != chunk)
            return false;
        at += chunk;
    }
    return true;
}

// Writes the new bytes over the old ones, as the Linux save does: only the
// old bytes that the new ones cover are kept aside; the old tail is cut off
// last, once the new bytes are written and flushed.
void WriteInPlace(const FileHandle& file, bool readable, std::uint64_t oldSize, const QByteArray& bytes)
{
    const HANDLE handle = file.Get();
    const std::uint64_t newSize = static_cast<std::uint64_t>(bytes.size());
    const std::size_t covered = static_cast<std::size_t>(std::min(oldSize, newSize));
    std::string earlier;
    if (readable && !ReadAllAt(handle, earlier, covered))
        WriteFailed();
    std::size_t written = 0;
    if (Reserve(handle, oldSize, newSize)) {
        written = WriteAllAt(handle, bytes.constData(), static_cast<std::size_t>(newSize), 0);
        if (written == newSize && Flush(handle)) {
            if (newSize >= oldSize)
                return;
            if (SetLength(handle, newSize)) {
                if (!Flush(handle))
                    WriteFailed();
                return;
            }
        }
    }
    // The earlier bytes fit in the room they had. A file that this user may
    // not read has none to put back.
    (void)WriteAllAt(handle, earlier.data(), std::min(written, earlier.size()), 0);
    if (newSize > oldSize)
        (void)SetLength(handle, oldSize);
    (void)Flush(handle);
    WriteFailed();
}

// Opening the old file for writing is what proves that this user may change
// it; nothing of it changes yet. Empty where it went away meanwhile.
FileHandle OpenOld(const Place& place, bool& readable, const String& fileName)
{
    const std::wstring path = place.Path();
    const auto open = [&](DWORD access) {
        return FileHandle(Sys().createFile(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    readable = true;
    FileHandle file = open(GENERIC_READ | GENERIC_WRITE);
    if (!file.IsOpen() && LastErrorIs(ERROR_ACCESS_DENIED)) {
        readable = false;
        file = open(GENERIC_WRITE);
    }
    if (!file.IsOpen() && !LastErrorIs(ERROR_FILE_NOT_FOUND))
        CannotCreate(fileName);
    return file;
}

// False where the file went away meanwhile: the save goes on as a first one.
bool ReplaceFile(const Place& place, DWORD seen, const QByteArray& bytes, const String& fileName)
{
    bool readable = true;
    FileHandle file = OpenOld(place, readable, fileName);
    if (!file.IsOpen())
        return false;
    BY_HANDLE_FILE_INFORMATION old = {};
    if (!Sys().getFileInformation(file.Get(), &old) || (old.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        CannotCreate(fileName);
    // Its attributes may have changed since it was looked at.
    if (old.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        CannotCreate(fileName);
    const std::uint64_t oldSize = (std::uint64_t{old.nFileSizeHigh} << 32) | old.nFileSizeLow;
    // A new file would leave the other names with the earlier map, or put a
    // file in place of a link.
    if (old.nNumberOfLinks == 1 && !(seen & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // The old file is replaced by name, which its open handle would hinder.
        file.Close();
        NewFile fresh(place);
        // The folder takes no new file: no right to add one, or no room.
        if (fresh.IsOpen()) {
            // Refused: this user may not replace the old file by name.
            const Named named = FillAndName(fresh, place, bytes, CarriedAttributes(old.dwFileAttributes), true);
            if (named != Named::Refused)
                return named == Named::Yes;
        }
        file = OpenOld(place, readable, fileName);
        if (!file.IsOpen())
            return false;
    }
    WriteInPlace(file, readable, oldSize, bytes);
    return true;
}

}  // namespace

void WriteMapFile(const QByteArray& bytes, const String& fileName)
{
    // Another program may take the name or remove the file between a look
    // and a change; the save then looks again, a few times.
    constexpr int kMostLooks = 8;
    Place place;
    // "maps/" names the folder itself, which is never a file.
    if (fileName.empty() || !PlaceOf(fileName, place) || place.name.empty())
        CannotCreate(fileName);
    for (int looks = 0; looks < kMostLooks; ++looks) {
        const DWORD attributes = Sys().getFileAttributes(place.Path().c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            // A missing folder, a name no file may have.
            if (!LastErrorIs(ERROR_FILE_NOT_FOUND))
                CannotCreate(fileName);
            if (WriteNewFile(place, bytes, fileName))
                return;
            continue;
        }
        // A map that no one may write is kept, also from an administrator,
        // and refused before anything opens it for writing.
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
            CannotCreate(fileName);
        if (ReplaceFile(place, attributes, bytes, fileName))
            return;
    }
    CannotCreate(fileName);
}
#endif
