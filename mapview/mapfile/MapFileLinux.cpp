// The save on Linux. The new picture goes into a new file in the map's folder
// and takes the old one's name once it is whole and synced. Where the file
// system allows it, that file has no name at all until then (O_TMPFILE), so
// that a save cut short leaves nothing behind. Where a rename would change
// what the old file is (its owner, group or mode, its access list, extended
// attributes or flags, its other hard links) or the folder takes no new file,
// the old file is written in place: its new size is reserved before its first
// byte changes, and a write failing part way puts back the bytes it overwrote
// (where this user may read them; a file it may only write is left
// half-written then). Devices are written as they are. Every name is looked
// up relative to an open folder, never as a path made into text, and every
// call to the system goes through SaveCalls(). A save that returns is on the
// disk: the new bytes are synced before the file gets its name, and the
// folder is synced after that, so that a power cut a moment later finds the
// new map; in place, the cut of the old tail is synced too.

#include "MapFileWriter.h"

#if defined(__linux__)
#include "SystemCalls.h"
#include "forms/SysUtils.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const SystemCalls& Sys() { return SaveCalls(); }

// Makes the call again as long as a signal interrupts it.
template <class Call>
auto Retried(Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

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
    ~FileHandle() { Close(); }
    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

    // False when closing reports an error, as some file systems do for the
    // last writes. The descriptor is gone either way, also after a signal,
    // so it is never closed a second time.
    bool Close()
    {
        if (fd_ < 0)
            return true;
        return Sys().close(std::exchange(fd_, -1)) == 0 || errno == EINTR;
    }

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
    const int fd = Retried([&] { return Sys().openat(base, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0); });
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
        const ssize_t n =
            Retried([&] { return Sys().readlinkat(place.folder.Get(), place.name.c_str(), target.data(), size); });
        if (n < 0)
            return false;
        if (static_cast<std::size_t>(n) < size) {
            target.resize(static_cast<std::size_t>(n));
            return true;
        }
    }
    return false;
}

// In a sticky folder that anyone may write (a shared /tmp), another user can
// plant a link to a file of ours. Such a link is followed only where it
// belongs to this user or to the folder's owner, as the kernel's own
// protection has it (fs.protected_symlinks), whatever that is set to: the
// save reads links itself, so the kernel never sees them.
bool MayFollow(const Place& place, const struct stat& link)
{
    struct stat folder = {};
    if (Retried([&] { return Sys().fstat(place.folder.Get(), &folder); }) != 0)
        return false;
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// A symbolic link stays a link: the save goes to the file at its end, which
// may not exist yet.
void FollowLinks(Place& place, const String& fileName)
{
    // As many hops as the kernel follows in one path before it gives up
    // (ELOOP), so that a loop is refused here as open() would refuse it.
    constexpr int kMostHops = 40;
    for (int hops = 0; hops < kMostHops; ++hops) {
        struct stat st = {};
        if (Retried([&] { return Sys().fstatat(place.folder.Get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW); })
                != 0
            || !S_ISLNK(st.st_mode))
            return;
        std::string target;
        Place next;
        if (!MayFollow(place, st) || !ReadLink(place, target) || !OpenPlace(place.folder.Get(), target, next))
            CannotCreate(fileName);
        place = std::move(next);
    }
    CannotCreate(fileName);
}

// Calls step(done, left) until size bytes are moved, again after a signal;
// returns how many were moved, fewer where a call failed or moved nothing.
template <class Step>
std::size_t MoveWhole(std::size_t size, Step step)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = step(done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    return MoveWhole(size, [&](std::size_t done, std::size_t left) { return Sys().write(fd, data + done, left); })
        == size;
}

std::size_t WriteAllAt(int fd, const char* data, std::size_t size, off_t offset)
{
    return MoveWhole(size, [&](std::size_t done, std::size_t left) {
        return Sys().pwrite(fd, data + done, left, offset + static_cast<off_t>(done));
    });
}

bool ReadAllAt(int fd, std::string& bytes, std::size_t size)
{
    bytes.resize(size);
    return MoveWhole(size, [&](std::size_t done, std::size_t left) {
        return Sys().pread(fd, bytes.data() + done, left, static_cast<off_t>(done));
    }) == size;
}

bool Sync(int fd)
{
    return Retried([&] { return Sys().fsync(fd); }) == 0;
}

bool Truncate(int fd, off_t size)
{
    return Retried([&] { return Sys().ftruncate(fd, size); }) == 0;
}

// A list or a value that the system sizes first; read again where it grew
// in between.
template <class Read>
bool ReadSized(std::string& out, Read read)
{
    for (int tries = 0; tries < 8; ++tries) {
        const ssize_t size = Retried([&] { return read(nullptr, 0); });
        if (size <= 0) {
            out.clear();
            return size == 0;
        }
        out.resize(static_cast<std::size_t>(size));
        const ssize_t n = Retried([&] { return read(out.data(), out.size()); });
        if (n >= 0) {
            out.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// A file's extended attributes, the access list among them (as
// system.posix_acl_access): name and value. None where the file system keeps
// none.
using Attributes = std::vector<std::pair<std::string, std::string>>;

bool ReadAttributes(int fd, Attributes& attributes)
{
    std::string names;
    if (!ReadSized(names, [&](char* at, std::size_t size) { return Sys().flistxattr(fd, at, size); }))
        return errno == ENOTSUP;
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = std::min(names.find('\0', at), names.size());
        std::string name = names.substr(at, end - at);
        at = end + 1;
        std::string value;
        if (!ReadSized(
                value, [&](char* into, std::size_t size) { return Sys().fgetxattr(fd, name.c_str(), into, size); })) {
            // Removed in between.
            if (errno == ENODATA)
                continue;
            return false;
        }
        attributes.emplace_back(std::move(name), std::move(value));
    }
    std::sort(attributes.begin(), attributes.end());
    return true;
}

// Makes the attributes of file "to" those of file "from"; false where the
// file system or this user's rights do not allow it. A new file may have
// attributes of its own, such as an access list handed down by its folder.
bool CopyAttributes(int from, int to)
{
    Attributes wanted;
    Attributes present;
    if (!ReadAttributes(from, wanted) || !ReadAttributes(to, present))
        return false;
    // The names are taken by reference, not bound: clang before 16 lets no lambda capture a structured binding.
    for (const auto& attribute : present) {
        const std::string& name = attribute.first;
        const bool kept = std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) { return w.first == name; });
        if (!kept && Retried([&] { return Sys().fremovexattr(to, name.c_str()); }) != 0)
            return false;
    }
    for (const auto& attribute : wanted) {
        if (std::find(present.begin(), present.end(), attribute) != present.end())
            continue;
        const std::string& name = attribute.first;
        const auto& value = attribute.second;
        if (Retried([&] { return Sys().fsetxattr(to, name.c_str(), value.data(), value.size(), 0); }) != 0)
            return false;
    }
    return true;
}

// The flags that a new file must carry over (chattr's d, A, S, c, m and C).
// The others are the file system's own (extents, inline data); append-only
// and immutable files cannot be opened for writing, so never reach here.
constexpr int kCarriedFlags = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_COMPR_FL | FS_NOCOMP_FL | FS_NOCOW_FL;

bool ReadFlags(int fd, int& flags)
{
    flags = 0;
    if (Retried([&] { return Sys().getFlags(fd, &flags); }) == 0)
        return true;
    flags = 0;
    // A file system without flags.
    return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS;
}

bool CopyFlags(int from, int to)
{
    int wanted = 0;
    int present = 0;
    if (!ReadFlags(from, wanted) || !ReadFlags(to, present))
        return false;
    if (((wanted ^ present) & kCarriedFlags) == 0)
        return true;
    const int flags = (present & ~kCarriedFlags) | (wanted & kCarriedFlags);
    return Retried([&] { return Sys().setFlags(to, flags); }) == 0 && ReadFlags(to, present)
        && ((wanted ^ present) & kCarriedFlags) == 0;
}

// Why a save writes the old file in place instead of renaming a new one
// over it; No where the rename went through.
enum class InPlace { No, OtherLinks, NoNewFile, OwnerOrMode, Attributes, StickyFolder };

// The new picture's file in the map's folder: unnamed where the file system
// allows it, else a hidden file beside the map that is removed again unless
// it takes the map's name.
class NewFile {
public:
    NewFile(const Place& place, mode_t mode) : folder_(place.folder.Get())
    {
        // A short stem keeps the hidden name within the longest name a
        // folder takes.
        stem_.push_back('.');
        stem_.append(place.name, 0, 200).push_back('.');
        if (!OpenUnnamed(mode))
            OpenNamed(mode);
        // Opened before anything has a name, so that no descriptor can be
        // missing once the name is given. A folder that this user may enter
        // but not read cannot be opened; the whole disk is synced then.
        if (fd_.IsOpen()) {
            folderHandle_ =
                FileHandle(Retried([&] { return Sys().openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); }));
            if (!folderHandle_.IsOpen() && errno != EACCES)
                fd_ = FileHandle();
        }
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile()
    {
        if (!name_.empty())
            Retried([&] { return Sys().unlinkat(folder_, name_.c_str(), 0); });
    }

    bool IsOpen() const { return fd_.IsOpen(); }

    bool Fill(const QByteArray& bytes) const
    {
        return WriteAll(fd_.Get(), bytes.constData(), static_cast<std::size_t>(bytes.size())) && Sync(fd_.Get());
    }

    // Gives the file what the old one is besides its bytes: owner and group,
    // attributes, flags and mode; says what it could not give.
    InPlace TakeOver(const struct stat& old, int oldFd) const
    {
        const int fd = fd_.Get();
        struct stat now = {};
        if (Retried([&] { return Sys().fstat(fd, &now); }) != 0)
            return InPlace::OwnerOrMode;
        if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid)
            && Retried([&] { return Sys().fchown(fd, old.st_uid, old.st_gid); }) != 0)
            return InPlace::OwnerOrMode;
        if (!CopyAttributes(oldFd, fd) || !CopyFlags(oldFd, fd))
            return InPlace::Attributes;
        // After the owner, which clears the set-user and set-group bits, and
        // after the access list, which sets the group bits to its mask.
        if (Retried([&] { return Sys().fchmod(fd, old.st_mode & 07777); }) != 0
            || Retried([&] { return Sys().fstat(fd, &now); }) != 0)
            return InPlace::OwnerOrMode;
        // The kernel drops a set-group bit quietly where the group is not ours.
        const bool same =
            now.st_uid == old.st_uid && now.st_gid == old.st_gid && (now.st_mode & 07777) == (old.st_mode & 07777);
        return same ? InPlace::No : InPlace::OwnerOrMode;
    }

    // Gives the file the map's name, in place of an earlier file of that name
    // or only where there is none; errno says why it did not. The file is
    // closed only once it has its name, and that close can lose nothing: the
    // file is synced.
    bool PutAt(const std::string& name, bool replace)
    {
        // The link is the whole of a first save: the name shows the new map
        // or nothing. No call replaces a name with an unnamed file, so a
        // replacing save links a hidden name first, for the moment between
        // the link and the rename.
        if (unnamed_ && !replace)
            return LinkAs(name);
        if (unnamed_ && !LinkHidden())
            return false;
        if (!RenameTo(name, replace))
            return false;
        name_.clear();
        return true;
    }

    // Makes the name that PutAt gave as lasting as the file's bytes.
    bool SyncFolder() const
    {
        if (folderHandle_.IsOpen())
            return Sync(folderHandle_.Get());
        return Retried([&] { return Sys().syncfs(fd_.Get()); }) == 0;
    }

private:
    bool OpenUnnamed(mode_t mode)
    {
        FileHandle fd(Retried([&] { return Sys().openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); }));
        if (!fd.IsOpen())
            return false;
        // It gets its name through /proc; where that is missing or not ours,
        // a named file is used instead.
        std::string path = "/proc/self/fd/" + std::to_string(fd.Get());
        struct stat viaProc = {};
        struct stat direct = {};
        if (Retried([&] { return Sys().fstatat(AT_FDCWD, path.c_str(), &viaProc, 0); }) != 0
            || Retried([&] { return Sys().fstat(fd.Get(), &direct); }) != 0 || viaProc.st_dev != direct.st_dev
            || viaProc.st_ino != direct.st_ino)
            return false;
        fd_ = std::move(fd);
        procPath_ = std::move(path);
        unnamed_ = true;
        return true;
    }

    void OpenNamed(mode_t mode)
    {
        for (int tries = 0; tries < 100 && !fd_.IsOpen(); ++tries) {
            name_ = RandomName();
            fd_ = FileHandle(Retried(
                [&] { return Sys().openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode); }));
            if (!fd_.IsOpen() && errno != EEXIST)
                break;
        }
        if (!fd_.IsOpen())
            name_.clear();
    }

    std::string RandomName() const
    {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", QRandomGenerator::global()->generate());
        return stem_ + suffix;
    }

    bool LinkAs(const std::string& name) const
    {
        return Retried([&] {
            return Sys().linkat(AT_FDCWD, procPath_.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
        }) == 0;
    }

    bool LinkHidden()
    {
        for (int tries = 0; tries < 100; ++tries) {
            std::string name = RandomName();
            if (LinkAs(name)) {
                name_ = std::move(name);
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    bool RenameTo(const std::string& name, bool replace) const
    {
        const auto rename = [&](unsigned how) {
            return Retried([&] { return Sys().renameat2(folder_, name_.c_str(), folder_, name.c_str(), how); });
        };
        if (rename(replace ? 0 : RENAME_NOREPLACE) == 0)
            return true;
        if (replace || errno != EINVAL)
            return false;
        // Some file systems know no flags; a second link fails just as well
        // where the name is taken, and the hidden one goes after it.
        if (Retried([&] { return Sys().linkat(folder_, name_.c_str(), folder_, name.c_str(), 0); }) != 0)
            return false;
        (void)Retried([&] { return Sys().unlinkat(folder_, name_.c_str(), 0); });
        return true;
    }

    int folder_;
    std::string stem_;
    FileHandle fd_;
    FileHandle folderHandle_;
    bool unnamed_ = false;
    std::string procPath_;
    // The hidden name while it has one.
    std::string name_;
};

// False where another file took the name meanwhile (a second saver, say),
// which is left alone here: the save goes on as any later save would.
bool WriteNewFile(const Place& place, const QByteArray& bytes, const String& fileName)
{
    NewFile file(place, 0666);
    if (!file.IsOpen())
        CannotCreate(fileName);
    if (!file.Fill(bytes))
        WriteFailed();
    if (!file.PutAt(place.name, false)) {
        if (errno == EEXIST)
            return false;
        WriteFailed();
    }
    if (!file.SyncFolder())
        WriteFailed();
    return true;
}

void WriteDevice(const Place& place, const QByteArray& bytes, const String& fileName)
{
    const FileHandle device(Retried([&] {
        return Sys().openat(place.folder.Get(), place.name.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0);
    }));
    struct stat st = {};
    if (!device.IsOpen() || Retried([&] { return Sys().fstat(device.Get(), &st); }) != 0
        || !(S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))
        CannotCreate(fileName);
    if (!WriteAll(device.Get(), bytes.constData(), static_cast<std::size_t>(bytes.size())))
        WriteFailed();
}

InPlace ReplaceByRename(const Place& place, const FileHandle& old, const struct stat& st, const QByteArray& bytes)
{
    // A rename would leave the other names with the earlier map.
    if (st.st_nlink != 1)
        return InPlace::OtherLinks;
    NewFile file(place, 0600);
    // The folder takes no new file: no write permission, or no room for one.
    if (!file.IsOpen())
        return InPlace::NoNewFile;
    if (const InPlace why = file.TakeOver(st, old.Get()); why != InPlace::No)
        return why;
    if (!file.Fill(bytes))
        WriteFailed();
    if (!file.PutAt(place.name, true)) {
        // A sticky folder lets only the owners replace a file.
        if (errno == EPERM || errno == EACCES)
            return InPlace::StickyFolder;
        WriteFailed();
    }
    if (!file.SyncFolder())
        WriteFailed();
    return InPlace::No;
}

// Makes room for the new size without touching the old bytes or the length.
bool Reserve(int fd, off_t oldSize, off_t newSize)
{
    if (Retried([&] { return Sys().fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize); }) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    // Where the file system reserves nothing, zeros past the old end make
    // the room; write reports a full disk there at once.
    static const char zeros[65536] = {};
    for (off_t at = oldSize; at < newSize;) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<off_t>(newSize - at, sizeof zeros));
        if (WriteAllAt(fd, zeros, chunk, at) != chunk)
            return false;
        at += static_cast<off_t>(chunk);
    }
    return true;
}

// Writes the new bytes over the old ones. Only the old bytes that the new
// ones cover are kept aside, for only they can be lost by a failing write:
// the old file's tail stays as it was until the new bytes are written and
// synced, and is cut off last, and that cut is synced too. So a huge earlier
// file costs no more than a small one. Once the tail is cut, the earlier map
// cannot come back: a failing sync after it is reported over the new map.
void WriteInPlace(const FileHandle& file, bool readable, const struct stat& old, const QByteArray& bytes)
{
    const int fd = file.Get();
    const off_t oldSize = old.st_size;
    const off_t newSize = bytes.size();
    const std::size_t covered = static_cast<std::size_t>(std::min(oldSize, newSize));
    std::string earlier;
    if (readable && !ReadAllAt(fd, earlier, covered))
        WriteFailed();
    std::size_t written = 0;
    if (Reserve(fd, oldSize, newSize)) {
        written = WriteAllAt(fd, bytes.constData(), static_cast<std::size_t>(newSize), 0);
        if (written == static_cast<std::size_t>(newSize) && Sync(fd)) {
            if (newSize >= oldSize)
                return;
            if (Truncate(fd, newSize)) {
                if (!Sync(fd))
                    WriteFailed();
                return;
            }
        }
    }
    // The earlier bytes fit in the room they had. A file that this user may
    // not read has none to put back.
    (void)WriteAllAt(fd, earlier.data(), std::min(written, earlier.size()), 0);
    if (newSize > oldSize)
        (void)Truncate(fd, oldSize);
    (void)Sync(fd);
    WriteFailed();
}

// False where the file went away meanwhile: the save goes on as a first one.
bool ReplaceFile(const Place& place, const struct stat& seen, const QByteArray& bytes, const String& fileName)
{
    // Refused before anything opens the file for writing: on some file
    // systems that open alone changes it (overlayfs copies it up).
    if ((seen.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        CannotCreate(fileName);
    // Opening the old file for writing is what proves that this user may
    // change it; nothing of it changes yet. O_NONBLOCK because the name may
    // have become a FIFO since it was looked at, and opening one for writing
    // waits for a reader; on a regular file it changes nothing.
    const auto open = [&](int access) {
        return FileHandle(Retried([&] {
            return Sys().openat(
                place.folder.Get(), place.name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        }));
    };
    bool readable = true;
    FileHandle file = open(O_RDWR);
    if (!file.IsOpen() && errno == EACCES) {
        readable = false;
        file = open(O_WRONLY);
    }
    if (!file.IsOpen() && errno == ENOENT)
        return false;
    struct stat old = {};
    if (!file.IsOpen() || Retried([&] { return Sys().fstat(file.Get(), &old); }) != 0 || !S_ISREG(old.st_mode))
        CannotCreate(fileName);
    // A map that no one may write is kept, also from root; its mode may
    // have changed since it was looked at.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        CannotCreate(fileName);
    if (ReplaceByRename(place, file, old, bytes) != InPlace::No)
        WriteInPlace(file, readable, old, bytes);
    return true;
}

// A file-size limit (ulimit -f) ends a program with SIGXFSZ when a write
// goes past it. Ignored for the save, the write fails with EFBIG instead and
// the save reports it as any failed write.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        restore_ = sigaction(SIGXFSZ, &ignore, &previous_) == 0;
    }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
    ~FileSizeSignalIgnored()
    {
        if (restore_)
            sigaction(SIGXFSZ, &previous_, nullptr);
    }

private:
    struct sigaction previous_ = {};
    bool restore_ = false;
};

}  // namespace

void WriteMapFile(const QByteArray& bytes, const String& fileName)
{
    const FileSizeSignalIgnored ignored;
    // Another program may take the name or remove the file between a look
    // and a change; the save then looks again, a few times.
    constexpr int kMostLooks = 8;
    for (int looks = 0; looks < kMostLooks; ++looks) {
        Place place;
        if (fileName.empty() || !OpenPlace(AT_FDCWD, fileName, place))
            CannotCreate(fileName);
        FollowLinks(place, fileName);

        struct stat st = {};
        if (Retried([&] { return Sys().fstatat(place.folder.Get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW); })
            != 0) {
            if (errno != ENOENT)
                CannotCreate(fileName);
            if (WriteNewFile(place, bytes, fileName))
                return;
        } else if (S_ISREG(st.st_mode)) {
            if (ReplaceFile(place, st, bytes, fileName))
                return;
        } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
            WriteDevice(place, bytes, fileName);
            return;
        } else {
            // A folder, a FIFO or a socket: a FIFO would wait for a reader.
            CannotCreate(fileName);
        }
    }
    CannotCreate(fileName);
}
#endif
