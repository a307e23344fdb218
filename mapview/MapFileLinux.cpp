// The save on Linux. The new picture goes to a file beside the old one and
// is renamed into place once it is whole. Where a rename would change what
// the old file is (its owner, group or mode, its other hard links) or the
// folder allows no new file, the old file is written in place: its new size
// is reserved before its first byte changes, and a write failing part way
// puts the earlier bytes back (where this user may read them; a file it may
// only write is left half-written then). Devices are written as they are.
// Every name is looked up relative to an open folder, never as a path made
// into text.

#include "MapFileWriter.h"

#if defined(__linux__)
#include "forms/SysUtils.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileHandle {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

[[noreturn]] void CannotCreate(const String& fileName) { throw EFCreateError("Cannot create file " + fileName); }

[[noreturn]] void WriteFailed() { throw EWriteError("Stream write error"); }

// A name inside an open folder.
struct Place {
    FileHandle folder;
    std::string name;
};

// The folder part of a path is opened relative to base (the current folder
// for AT_FDCWD), so that its name is never decoded.
bool OpenPlace(int base, const std::string& path, Place& place)
{
    const std::size_t slash = path.rfind('/');
    const bool bare = slash == std::string::npos;
    const std::string folder = bare ? std::string(1, '.') : slash == 0 ? std::string(1, '/') : path.substr(0, slash);
    const int fd = openat(base, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    place.folder = FileHandle(fd);
    place.name = bare ? path : path.substr(slash + 1);
    // "maps/" names the folder itself, which is never a file.
    if (place.name.empty())
        place.name.push_back('.');
    return true;
}

bool ReadLink(const Place& place, std::string& target)
{
    for (std::size_t size = 256; size <= 65536; size *= 2) {
        target.resize(size);
        const ssize_t n = readlinkat(place.folder.Get(), place.name.c_str(), target.data(), size);
        if (n < 0)
            return false;
        if (static_cast<std::size_t>(n) < size) {
            target.resize(static_cast<std::size_t>(n));
            return true;
        }
    }
    return false;
}

// A symbolic link stays a link: the save goes to the file at its end, which
// may not exist yet.
void FollowLinks(Place& place, const String& fileName)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st = {};
        if (fstatat(place.folder.Get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
            return;
        std::string target;
        Place next;
        if (!ReadLink(place, target) || !OpenPlace(place.folder.Get(), target, next))
            CannotCreate(fileName);
        place = std::move(next);
    }
    CannotCreate(fileName);
}

// Calls writeSome until every byte is written, again after a signal.
template <class WriteSome>
bool WriteWhole(const char* data, std::size_t size, WriteSome writeSome)
{
    while (size > 0) {
        const ssize_t n = writeSome(data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    return WriteWhole(data, size, [fd](const char* at, std::size_t n) { return write(fd, at, n); });
}

bool WriteAllAt(int fd, const char* data, std::size_t size, off_t offset)
{
    return WriteWhole(data, size, [fd, &offset](const char* at, std::size_t n) {
        const ssize_t written = pwrite(fd, at, n, offset);
        if (written > 0)
            offset += written;
        return written;
    });
}

bool ReadAllAt(int fd, std::string& bytes, std::size_t size)
{
    bytes.resize(size);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside the old one, removed again unless it is kept.
class SideFile {
public:
    SideFile(const Place& place, mode_t mode) : folder_(place.folder.Get())
    {
        // A short stem keeps the side file's name within the longest name a
        // folder takes.
        std::string stem(1, '.');
        stem.append(place.name, 0, 200).push_back('.');
        for (int tries = 0; tries < 100 && !fd_.IsOpen(); ++tries) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%08x", QRandomGenerator::global()->generate());
            name_ = stem + suffix;
            fd_ = FileHandle(openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            if (!fd_.IsOpen() && errno != EEXIST)
                break;
        }
        if (!fd_.IsOpen())
            name_.clear();
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;
    ~SideFile()
    {
        if (!name_.empty())
            unlinkat(folder_, name_.c_str(), 0);
    }

    bool IsOpen() const { return fd_.IsOpen(); }

    bool WriteWhole(const QByteArray& bytes) const
    {
        return WriteAll(fd_.Get(), bytes.constData(), static_cast<std::size_t>(bytes.size())) && fsync(fd_.Get()) == 0;
    }

    // Gives the file the old one's owner, group and mode; false when this
    // user may not.
    bool TakeOver(const struct stat& old) const
    {
        struct stat now = {};
        if (fstat(fd_.Get(), &now) != 0)
            return false;
        if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && fchown(fd_.Get(), old.st_uid, old.st_gid) != 0)
            return false;
        // After the owner: a change of owner clears the set-user and set-group bits.
        if (fchmod(fd_.Get(), old.st_mode & 07777) != 0 || fstat(fd_.Get(), &now) != 0)
            return false;
        // The kernel drops a set-group bit quietly where the group is not ours.
        return now.st_uid == old.st_uid && now.st_gid == old.st_gid && (now.st_mode & 07777) == (old.st_mode & 07777);
    }

    bool RenameTo(const std::string& name, unsigned flags)
    {
        if (renameat2(folder_, name_.c_str(), folder_, name.c_str(), flags) != 0) {
            // Some file systems know no flags.
            if (flags == 0 || errno != EINVAL || renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0)
                return false;
        }
        name_.clear();
        return true;
    }

private:
    int folder_;
    FileHandle fd_;
    std::string name_;
};

void WriteNewFile(const Place& place, const QByteArray& bytes, const String& fileName)
{
    SideFile side(place, 0666);
    if (!side.IsOpen())
        CannotCreate(fileName);
    if (!side.WriteWhole(bytes))
        WriteFailed();
    // Something that took the name meanwhile is left alone.
    if (!side.RenameTo(place.name, RENAME_NOREPLACE)) {
        if (errno == EEXIST)
            CannotCreate(fileName);
        WriteFailed();
    }
}

void WriteDevice(const Place& place, const QByteArray& bytes, const String& fileName)
{
    const FileHandle device(
        openat(place.folder.Get(), place.name.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st = {};
    if (!device.IsOpen() || fstat(device.Get(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))
        CannotCreate(fileName);
    if (!WriteAll(device.Get(), bytes.constData(), static_cast<std::size_t>(bytes.size())))
        WriteFailed();
}

// False when the old file must be written in place instead.
bool ReplaceByRename(const Place& place, const struct stat& old, const QByteArray& bytes)
{
    if (old.st_nlink != 1)
        return false;
    SideFile side(place, 0600);
    if (!side.IsOpen() || !side.TakeOver(old))
        return false;
    if (!side.WriteWhole(bytes))
        WriteFailed();
    if (!side.RenameTo(place.name, 0)) {
        // A sticky folder lets only the owners replace a file.
        if (errno == EPERM || errno == EACCES)
            return false;
        WriteFailed();
    }
    return true;
}

// Makes room for the new size without touching the old bytes.
bool Reserve(int fd, off_t oldSize, off_t newSize)
{
    if (fallocate(fd, 0, 0, newSize) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    // Where the file system reserves nothing, zeros past the old end make
    // the room; write reports a full disk there at once.
    static const char zeros[65536] = {};
    for (off_t at = oldSize; at < newSize;) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<off_t>(newSize - at, sizeof zeros));
        if (!WriteAllAt(fd, zeros, chunk, at))
            return false;
        at += static_cast<off_t>(chunk);
    }
    return true;
}

void WriteInPlace(const FileHandle& file, bool readable, const struct stat& old, const QByteArray& bytes)
{
    const off_t oldSize = old.st_size;
    const off_t newSize = bytes.size();
    std::string earlier;
    if (readable && !ReadAllAt(file.Get(), earlier, static_cast<std::size_t>(oldSize)))
        WriteFailed();
    if (!Reserve(file.Get(), oldSize, newSize)) {
        (void)!ftruncate(file.Get(), oldSize);
        WriteFailed();
    }
    if (WriteAllAt(file.Get(), bytes.constData(), static_cast<std::size_t>(newSize), 0)
        && ftruncate(file.Get(), newSize) == 0 && fsync(file.Get()) == 0)
        return;
    // The earlier bytes fit in the room they had.
    if (readable) {
        (void)!WriteAllAt(file.Get(), earlier.data(), earlier.size(), 0);
        (void)!ftruncate(file.Get(), oldSize);
        (void)!fsync(file.Get());
    }
    WriteFailed();
}

void ReplaceFile(const Place& place, const QByteArray& bytes, const String& fileName)
{
    // Opening the old file for writing is what proves that this user may
    // change it; nothing of it changes yet.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool readable = true;
    FileHandle file(openat(place.folder.Get(), place.name.c_str(), O_RDWR | flags));
    if (!file.IsOpen() && errno == EACCES) {
        readable = false;
        file = FileHandle(openat(place.folder.Get(), place.name.c_str(), O_WRONLY | flags));
    }
    struct stat old = {};
    if (!file.IsOpen() || fstat(file.Get(), &old) != 0 || !S_ISREG(old.st_mode))
        CannotCreate(fileName);
    if (!ReplaceByRename(place, old, bytes))
        WriteInPlace(file, readable, old, bytes);
}

}  // namespace

void WriteMapFile(const QByteArray& bytes, const String& fileName)
{
    Place place;
    if (fileName.empty() || !OpenPlace(AT_FDCWD, fileName, place))
        CannotCreate(fileName);
    FollowLinks(place, fileName);

    struct stat st = {};
    if (fstatat(place.folder.Get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            CannotCreate(fileName);
        WriteNewFile(place, bytes, fileName);
    } else if (S_ISREG(st.st_mode)) {
        ReplaceFile(place, bytes, fileName);
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        WriteDevice(place, bytes, fileName);
    } else {
        // A folder, a FIFO or a socket: a FIFO would wait for a reader.
        CannotCreate(fileName);
    }
}
#endif
