#pragma once
// The map-file tests' situations on Linux: owners, modes, links, devices,
// small disks, overlays, access lists, attributes and flags.
// Included by MapFileScene.h.

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace map_file_test {

std::string ReadBytes(const std::string& path);
// The entries of a folder but . and .., each as prefix + its name; none
// when it cannot be read. Names stay bytes: they need not be valid UTF-8.
std::vector<std::string> NamesIn(const std::string& folder, const std::string& prefix);
unsigned ModeOf(const QString& path);

// Root ignores permission bits, so a save that must meet them runs in a
// child process that has become "nobody"; a test run by an ordinary user
// saves as that user.
struct TestUser {
    uid_t uid;
    gid_t gid;
    bool drop;
};

TestUser Unprivileged();
// Hands a path over to the test user, so that only its permission bits
// decide what that user may do.
void GiveToUser(const QString& path);
void SetMode(const QString& path, unsigned mode);

// Runs work in a child process, as the unprivileged test user where drop
// says so, and returns what it returned; where the child died, "died" and
// how on two lines.
std::string RunInChild(bool drop, const std::function<std::string()>& work);
Outcome SaveAsUser(const QImage& image, int depth, const String& fileName);

TestUser UserFor(Saver saver);

// Whether the tests run as root, which may make every situation.
inline bool RunAsRoot() { return geteuid() == 0; }

void RemoveContents(const std::string& folder);

// Builds a case's situation in the test's folder, as root or as the test
// user, and takes it down again: small disks are unmounted, sockets closed.
class Scene {
public:
    Scene(const QString& root, Saver saver) : root_(QFile::encodeName(root).toStdString()), saver_(UserFor(saver))
    {
        Own(".", Owner::Saver);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene()
    {
        // An append-only or immutable file cannot be removed.
        for (const std::string& path : flagged_) {
            const int fd = open(Path(path).c_str(), O_RDONLY | O_NONBLOCK);
            if (fd >= 0) {
                int none = 0;
                ioctl(fd, FS_IOC_SETFLAGS, &none);
                close(fd);
            }
        }
        for (int fd : sockets_)
            close(fd);
        for (auto it = disks_.rbegin(); it != disks_.rend(); ++it)
            umount2(it->c_str(), MNT_DETACH);
        // Qt cannot remove a name that is not valid UTF-8.
        chmod(root_.c_str(), 0755);
        RemoveContents(root_);
    }

    // The flags that the cases set, as chattr sets them.
    static constexpr int kAppendOnly = FS_APPEND_FL;
    static constexpr int kNoDump = FS_NODUMP_FL;

    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    // Removes a file, or a folder and what it holds.
    void Remove(const std::string& path)
    {
        struct stat st = {};
        ASSERT_EQ(lstat(Path(path).c_str(), &st), 0) << path << ": " << strerror(errno);
        if (S_ISDIR(st.st_mode)) {
            RemoveContents(Path(path));
            ASSERT_EQ(rmdir(Path(path).c_str()), 0) << path << ": " << strerror(errno);
        } else {
            ASSERT_EQ(unlink(Path(path).c_str()), 0) << path << ": " << strerror(errno);
        }
    }

    void Own(const std::string& path, Owner owner)
    {
        uid_t uid = 0;
        gid_t gid = 0;
        if (owner == Owner::Saver) {
            uid = saver_.uid;
            gid = saver_.gid;
        } else if (owner == Owner::Other) {
            uid = kOtherUid;
            gid = kOtherGid;
        }
        struct stat st = {};
        ASSERT_EQ(lstat(Path(path).c_str(), &st), 0) << path;
        if (st.st_uid != uid || st.st_gid != gid) {
            ASSERT_EQ(lchown(Path(path).c_str(), uid, gid), 0) << path << ": " << strerror(errno);
        }
    }
    void Mode(const std::string& path, unsigned mode)
    {
        ASSERT_EQ(chmod(Path(path).c_str(), mode), 0) << path << ": " << strerror(errno);
    }
    void File(const std::string& path, const QByteArray& bytes, unsigned mode = 0644, Owner owner = Owner::Saver)
    {
        const int fd = open(Path(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << path << ": " << strerror(errno);
        const bool whole = write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
        close(fd);
        ASSERT_TRUE(whole) << path;
        Own(path, owner);
        Mode(path, mode);
    }
    void Folder(const std::string& path, unsigned mode = 0755, Owner owner = Owner::Saver)
    {
        ASSERT_EQ(mkdir(Path(path).c_str(), 0700), 0) << path << ": " << strerror(errno);
        Own(path, owner);
        Mode(path, mode);
    }
    void Link(const std::string& path, const char* target, Owner owner = Owner::Saver)
    {
        ASSERT_EQ(symlink(target, Path(path).c_str()), 0) << path << ": " << strerror(errno);
        Own(path, owner);
    }
    void HardLink(const std::string& path, const std::string& existing)
    {
        ASSERT_EQ(link(Path(existing).c_str(), Path(path).c_str()), 0) << path << ": " << strerror(errno);
    }
    void Device(const std::string& path, unsigned majorNumber, unsigned minorNumber)
    {
        ASSERT_EQ(mknod(Path(path).c_str(), S_IFCHR | 0600, makedev(majorNumber, minorNumber)), 0)
            << path << ": " << strerror(errno);
        Mode(path, 0666);
    }
    void Fifo(const std::string& path)
    {
        ASSERT_EQ(mkfifo(Path(path).c_str(), 0666), 0) << path << ": " << strerror(errno);
        Own(path, Owner::Saver);
    }
    void Socket(const std::string& path)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockets_.push_back(fd);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string where = Path(path);
        ASSERT_LT(where.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, where.c_str(), where.size() + 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << strerror(errno);
        ASSERT_EQ(listen(fd, 1), 0);
        Own(path, Owner::Saver);
    }
    // A small disk of its own at path, owned by the saver.
    void Disk(const std::string& path, long bytes)
    {
        Mount(path, "tmpfs", "size=" + std::to_string(bytes) + ",mode=0755");
    }
    // An overlay at path over a lower folder made by fill, with its upper
    // and work folders beside it, all on a small disk of their own.
    void Overlay(const std::string& path, void (*fill)(Scene&, const std::string& lower))
    {
        Disk("layers", 4 << 20);
        for (const char* folder : {"layers/lower", "layers/upper", "layers/work"})
            Folder(folder);
        fill(*this, "layers/lower");
        Folder(path);
        const std::string options = "lowerdir=" + Path("layers/lower") + ",upperdir=" + Path("layers/upper")
            + ",workdir=" + Path("layers/work");
        if (mount("overlay", Path(path).c_str(), "overlay", 0, options.c_str()) != 0) {
            unsupported_ = std::string("cannot mount an overlay here: ") + strerror(errno);
            return;
        }
        disks_.push_back(Path(path));
    }
    // A disk that can reserve no room ahead of writing.
    void DiskWithoutReserve(const std::string& path) { Mount(path, "ramfs", "mode=0755"); }
    void Mount(const std::string& path, const char* type, const std::string& options)
    {
        Folder(path);
        ASSERT_EQ(mount(type, Path(path).c_str(), type, MS_NOSUID | MS_NODEV, options.c_str()), 0) << strerror(errno);
        disks_.push_back(Path(path));
        Own(path, Owner::Saver);
    }
    // Fills the disk that holds path, then gives back the given number of bytes.
    void Fill(const std::string& path, off_t leaveFree)
    {
        const int fd = open(Path(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << strerror(errno);
        std::vector<char> chunk(1 << 16, 'x');
        off_t size = 0;
        for (std::size_t length = chunk.size(); length > 0;) {
            const ssize_t n = write(fd, chunk.data(), length);
            if (n > 0)
                size += n;
            else
                length /= 2;
        }
        ASSERT_EQ(ftruncate(fd, size > leaveFree ? size - leaveFree : 0), 0);
        close(fd);
    }

    // Sets an extended attribute; where the file system keeps none, the
    // scene says so and the case is skipped.
    void Attribute(const std::string& path, const std::string& name, const std::string& value)
    {
        if (lsetxattr(Path(path).c_str(), name.c_str(), value.data(), value.size(), 0) != 0 && errno == ENOTSUP) {
            unsupported_ = "this file system keeps no extended attribute " + name;
            return;
        }
        ASSERT_EQ(lsetxattr(Path(path).c_str(), name.c_str(), value.data(), value.size(), 0), 0)
            << path << " " << name << ": " << strerror(errno);
    }
    void Flags(const std::string& path, int flags)
    {
        const int fd = open(Path(path).c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << path << ": " << strerror(errno);
        const int result = ioctl(fd, FS_IOC_SETFLAGS, &flags);
        const int error = errno;
        close(fd);
        if (result != 0 && (error == ENOTTY || error == EOPNOTSUPP)) {
            unsupported_ = "this file system keeps no such flags";
            return;
        }
        ASSERT_EQ(result, 0) << path << ": " << strerror(error);
        flagged_.push_back(path);
    }
    // Makes a file sparse up to the given size.
    void Extend(const std::string& path, off_t size)
    {
        ASSERT_EQ(truncate(Path(path).c_str(), size), 0) << path << ": " << strerror(errno);
    }
    // Why the scene cannot be built here; empty where it can.
    const std::string& Unsupported() const { return unsupported_; }

    const TestUser& SavingUser() const { return saver_; }

private:
    std::string root_;
    TestUser saver_;
    std::vector<std::string> disks_;
    std::vector<int> sockets_;
    std::vector<std::string> flagged_;
    std::string unsupported_;
};

// A fresh folder given to the unprivileged user, saved in under the usual
// umask; it regains its write permission at the end, so that it can be
// removed whatever the case did to it.
class FreshFolderRights {
public:
    explicit FreshFolderRights(const QString& dir) : dir_(dir)
    {
        GiveToUser(dir_);
        previousMask_ = umask(022);
    }
    FreshFolderRights(const FreshFolderRights&) = delete;
    FreshFolderRights& operator=(const FreshFolderRights&) = delete;
    ~FreshFolderRights()
    {
        umask(previousMask_);
        chmod(QFile::encodeName(dir_).constData(), 0755);
    }

private:
    QString dir_;
    mode_t previousMask_ = 0;
};

}  // namespace map_file_test
