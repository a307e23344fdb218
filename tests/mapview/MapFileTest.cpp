// Saving the map file: the new picture replaces the old one only once it is
// whole; a save that cannot create or write the file leaves the folder as it
// was and raises the platform's exception; links and permission bits stay.

#include "mapview/MapFile.h"
#include "forms/SysUtils.h"
#include "mapview/BmpWriter.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QImage Picture(int seed, int width = 7, int height = 5)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(seed * 70 & 0xFF, 255 - seed * 30, seed * 11 & 0xFF));
    image.setPixel(0, 0, qRgb(seed, 0, 0));
    return image;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

// What a person can see of one entry of a folder.
struct Entry {
    std::string kind;  // file, dir, link, char, fifo, socket
    unsigned mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    nlink_t links = 0;
    std::string content;  // a file's bytes, a link's target, a device's numbers
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os)
{
    *os << e.kind << " " << std::oct << e.mode << std::dec << " " << e.uid << ":" << e.gid << " x" << e.links << " "
        << (e.kind == "file"
                   ? std::to_string(e.content.size()) + " bytes " + std::to_string(std::hash<std::string>()(e.content))
                   : e.content);
}

using Entries = std::map<std::string, Entry>;

std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "<cannot read>";
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return bytes;
}

// The entries of a folder but . and .., each as prefix + its name; none
// when it cannot be read. Names stay bytes: they need not be valid UTF-8.
std::vector<std::string> NamesIn(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name != "." && name != "..")
            names.push_back(prefix + name);
    }
    closedir(dir);
    return names;
}

void AddEntries(const std::string& root, const std::string& prefix, Entries& entries)
{
    for (const std::string& relative : NamesIn(root + "/" + prefix, prefix.empty() ? "" : prefix + "/")) {
        const std::string path = root + "/" + relative;
        struct stat st = {};
        Entry& entry = entries[relative];
        if (lstat(path.c_str(), &st) != 0) {
            entry.kind = "gone";
            continue;
        }
        entry.mode = st.st_mode & 07777;
        entry.uid = st.st_uid;
        entry.gid = st.st_gid;
        entry.links = S_ISDIR(st.st_mode) ? 0 : st.st_nlink;
        if (S_ISLNK(st.st_mode)) {
            char target[512] = {};
            entry.kind = "link";
            entry.content.assign(
                target, static_cast<std::size_t>(std::max<ssize_t>(readlink(path.c_str(), target, sizeof target), 0)));
        } else if (S_ISDIR(st.st_mode)) {
            entry.kind = "dir";
            AddEntries(root, relative, entries);
        } else if (S_ISREG(st.st_mode)) {
            entry.kind = "file";
            entry.content = ReadBytes(path);
        } else if (S_ISCHR(st.st_mode)) {
            entry.kind = "char";
            entry.content = std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev));
        } else {
            entry.kind = S_ISFIFO(st.st_mode) ? "fifo" : "socket";
        }
    }
}

Entries Snapshot(const QString& root)
{
    Entries entries;
    AddEntries(QFile::encodeName(root).toStdString(), std::string(), entries);
    return entries;
}

std::vector<std::string> Names(const Entries& entries)
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : entries)
        names.push_back(name);
    return names;
}

unsigned ModeOf(const QString& path)
{
    struct stat st = {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFFFFF;
}

// What a save raised: no kind when it worked.
struct Outcome {
    std::string kind;
    std::string message;
};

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

// Root ignores permission bits, so a save that must meet them runs in a
// child process that has become "nobody"; a test run by an ordinary user
// saves as that user.
struct TestUser {
    uid_t uid;
    gid_t gid;
    bool drop;
};

TestUser Unprivileged()
{
    if (geteuid() != 0)
        return {geteuid(), getegid(), false};
    const passwd* user = getpwnam("nobody");
    const group* group = getgrnam("nogroup");
    if (!user)
        return {65534, 65534, true};
    return {user->pw_uid, group ? group->gr_gid : user->pw_gid, true};
}

// Hands a path over to the test user, so that only its permission bits
// decide what that user may do.
void GiveToUser(const QString& path)
{
    const TestUser user = Unprivileged();
    if (user.drop) {
        ASSERT_EQ(lchown(QFile::encodeName(path).constData(), user.uid, user.gid), 0) << strerror(errno);
    }
}

void SetMode(const QString& path, unsigned mode)
{
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString() << ": " << strerror(errno);
}

Outcome SaveAsUser(const QImage& image, int depth, const String& fileName)
{
    const TestUser user = Unprivileged();
    if (!user.drop)
        return Save(image, depth, fileName);

    int fds[2];
    if (pipe(fds) != 0)
        return {"setup", "pipe failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Outcome outcome;
        if (setgroups(0, nullptr) != 0 || setresgid(user.gid, user.gid, user.gid) != 0
            || setresuid(user.uid, user.uid, user.uid) != 0)
            outcome = {"setup", "cannot become the unprivileged user"};
        else
            outcome = Save(image, depth, fileName);
        const std::string report = outcome.kind + "\n" + outcome.message;
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t n = write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::size_t newline = report.find('\n');
    if (pid < 0 || newline == std::string::npos)
        return {"setup", "the saving process died"};
    return {report.substr(0, newline), report.substr(newline + 1)};
}

class MapFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testing_support::MakeTempDir();
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_));
        GiveToUser(dir_);
    }

    void TearDown() override
    {
        chmod(QFile::encodeName(dir_).constData(), 0755);
        QDir::setCurrent(previous_);
    }

    QString dir_;
    QString previous_;
};

TEST_F(MapFileTest, SavingTwiceReplacesWithTheLaterPicture)
{
    // The later file is shorter, so a stale tail of the earlier one would show.
    ASSERT_EQ(Save(Picture(1, 641, 505), 32, "1.bmp").kind, "");
    EXPECT_EQ(ReadAll("1.bmp"), EncodeBmp(Picture(1, 641, 505), 32));
    ASSERT_EQ(Save(Picture(2, 3, 2), 24, "1.bmp").kind, "");
    EXPECT_EQ(ReadAll("1.bmp"), EncodeBmp(Picture(2, 3, 2), 24));
    EXPECT_EQ(Names(Snapshot(dir_)), std::vector<std::string>{"1.bmp"});
}

TEST_F(MapFileTest, ExistingFileKeepsItsPermissionBits)
{
    for (unsigned mode : {0600u, 0640u, 0604u, 0664u, 0666u, 0700u, 0755u}) {
        ASSERT_EQ(Save(Picture(1), 24, "1.bmp").kind, "");
        SetMode("1.bmp", mode);
        ASSERT_EQ(Save(Picture(2), 32, "1.bmp").kind, "");
        EXPECT_EQ(ModeOf("1.bmp"), mode) << std::oct << mode;
        EXPECT_EQ(ReadAll("1.bmp"), EncodeBmp(Picture(2), 32)) << std::oct << mode;
    }
}

TEST_F(MapFileTest, NewFileFollowsTheUmask)
{
    for (unsigned mask : {022u, 077u, 002u}) {
        const mode_t previous = umask(mask);
        const Outcome saved = Save(Picture(1), 24, "1.bmp");
        umask(previous);
        ASSERT_EQ(saved.kind, "") << saved.message;
        EXPECT_EQ(ModeOf("1.bmp"), 0666u & ~mask) << std::oct << mask;
        ASSERT_TRUE(QFile::remove("1.bmp"));
    }
}

// A saving user: root, or the unprivileged test user.
enum class Saver { Root, User };

TestUser UserFor(Saver saver) { return saver == Saver::Root ? TestUser{0, 0, false} : Unprivileged(); }

// A user who is neither the saver nor root; needs no entry in the user list.
constexpr uid_t kOtherUid = 4321;
constexpr gid_t kOtherGid = 4321;

enum class Owner { Saver, Other, Root };

// The earlier map of a case and the map that the save writes.
QByteArray EarlierMap(bool small) { return EncodeBmp(small ? Picture(1) : Picture(1, 641, 505), 32); }
const QImage& NewPicture()
{
    static const QImage picture = Picture(2, 641, 505);
    return picture;
}
QByteArray NewMap() { return EncodeBmp(NewPicture(), 32); }

void RemoveContents(const std::string& folder)
{
    for (const std::string& path : NamesIn(folder, folder + "/")) {
        struct stat st = {};
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            chmod(path.c_str(), 0755);
            RemoveContents(path);
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
    }
}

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
        for (int fd : sockets_)
            close(fd);
        for (auto it = disks_.rbegin(); it != disks_.rend(); ++it)
            umount2(it->c_str(), MNT_DETACH);
        // Qt cannot remove a name that is not valid UTF-8.
        chmod(root_.c_str(), 0755);
        RemoveContents(root_);
    }

    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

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
    void Link(const std::string& path, const char* target)
    {
        ASSERT_EQ(symlink(target, Path(path).c_str()), 0) << path << ": " << strerror(errno);
        Own(path, Owner::Saver);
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

    const TestUser& SavingUser() const { return saver_; }

private:
    std::string root_;
    TestUser saver_;
    std::vector<std::string> disks_;
    std::vector<int> sockets_;
};

Outcome SaveAs(const TestUser& user, const String& fileName)
{
    return user.drop ? SaveAsUser(NewPicture(), 32, fileName) : Save(NewPicture(), 32, fileName);
}

// What a save does: works, or raises one of the two errors.
enum class Result { Works, CannotCreate, WriteError };

struct SaveCase {
    const char* name;
    // What the situation needs of the test process beyond an ordinary user:
    // a mount, a device node or a file of another user.
    bool needsRoot;
    void (*arrange)(Scene&);
    Result asRoot;
    Result asUser;
    // Where the new map must show once the save works; every other entry
    // stays as it was, owner, mode and links included.
    std::vector<std::string> newMapAt;
    const char* fileName = "1.bmp";
    // The folder that is current while saving, as bytes.
    const char* savingIn = ".";
    // Takes the cause of a failure away; the next save then works.
    void (*lift)(Scene&) = nullptr;
};

const long kMapBytes = 54 + 641 * 4 * 505;
// "карты" in KOI8-R, which is not valid UTF-8.
const char kKoi8Folder[] = "\xcb\xc1\xd2\xd4\xd9";

const SaveCase saveCases[] = {
    {"FirstSave", false, [](Scene&) {}, Result::Works, Result::Works, {"1.bmp"}},
    {"ReplacesOwnFile", false, [](Scene& s) { s.File("1.bmp", EarlierMap(false), 0640); }, Result::Works, Result::Works,
        {"1.bmp"}},
    {"ReadOnlyFile", false, [](Scene& s) { s.File("1.bmp", EarlierMap(false), 0444); }, Result::Works,
        Result::CannotCreate, {"1.bmp"}, "1.bmp", ".", [](Scene& s) { s.Mode("1.bmp", 0644); }},
    {"UnwritableFolder", false, [](Scene& s) { s.Mode(".", 0555); }, Result::Works, Result::CannotCreate, {"1.bmp"},
        "1.bmp", ".", [](Scene& s) { s.Mode(".", 0755); }},
    {"UnwritableFolderAndFile", false,
        [](Scene& s) {
            s.File("1.bmp", EarlierMap(false), 0444);
            s.Mode(".", 0555);
        },
        Result::Works, Result::CannotCreate, {"1.bmp"}, "1.bmp", ".", [](Scene& s) { s.Mode("1.bmp", 0644); }},
    {"OwnFileInUnwritableFolder", false,
        [](Scene& s) {
            s.File("1.bmp", EarlierMap(true), 0604);
            s.Mode(".", 0555);
        },
        Result::Works, Result::Works, {"1.bmp"}},
    {"LongerFileInUnwritableFolder", false,
        [](Scene& s) {
            s.File("1.bmp", EarlierMap(false) + QByteArray(4096, 'x'), 0644);
            s.Mode(".", 0555);
        },
        Result::Works, Result::Works, {"1.bmp"}},
    {"UnwritableFolderNoReserve", true,
        [](Scene& s) {
            s.DiskWithoutReserve("disk");
            s.File("disk/1.bmp", EarlierMap(true));
            s.Mode("disk", 0555);
        },
        Result::Works, Result::Works, {"disk/1.bmp"}, "1.bmp", "disk"},
    {"FolderInTheWay", false,
        [](Scene& s) {
            s.Folder("1.bmp");
            s.File("1.bmp/inner.txt", "kept");
        },
        Result::CannotCreate, Result::CannotCreate, {"1.bmp"}, "1.bmp", ".",
        [](Scene& s) {
            ASSERT_EQ(unlink(s.Path("1.bmp/inner.txt").c_str()), 0);
            ASSERT_EQ(rmdir(s.Path("1.bmp").c_str()), 0);
        }},
    {"MissingFolder", false, [](Scene&) {}, Result::CannotCreate, Result::CannotCreate, {"maps/1.bmp"}, "maps/1.bmp",
        ".", [](Scene& s) { s.Folder("maps"); }},
    {"LinkStaysALink", false,
        [](Scene& s) {
            s.Folder("maps");
            s.File("maps/real.bmp", EarlierMap(false), 0640);
            s.Link("1.bmp", "maps/real.bmp");
        },
        Result::Works, Result::Works, {"maps/real.bmp"}},
    {"LinkToNothingYet", false,
        [](Scene& s) {
            s.Folder("maps");
            s.Link("1.bmp", "maps/real.bmp");
        },
        Result::Works, Result::Works, {"maps/real.bmp"}},
    {"LinkIntoMissingFolder", false, [](Scene& s) { s.Link("1.bmp", "maps/real.bmp"); }, Result::CannotCreate,
        Result::CannotCreate, {"maps/real.bmp"}, "1.bmp", ".", [](Scene& s) { s.Folder("maps"); }},
    {"LinkLoop", false, [](Scene& s) { s.Link("1.bmp", "1.bmp"); }, Result::CannotCreate, Result::CannotCreate, {}},
    {"SecondHardLink", false,
        [](Scene& s) {
            s.File("1.bmp", EarlierMap(true), 0640);
            s.HardLink("copy.bmp", "1.bmp");
        },
        Result::Works, Result::Works, {"1.bmp", "copy.bmp"}},
    {"NotValidUtf8Folder", false, [](Scene& s) { s.Folder(kKoi8Folder); }, Result::Works, Result::Works,
        {std::string(kKoi8Folder) + "/1.bmp"}, "1.bmp", kKoi8Folder},
    {"Fifo", false, [](Scene& s) { s.Fifo("1.bmp"); }, Result::CannotCreate, Result::CannotCreate, {}},
    {"Socket", false, [](Scene& s) { s.Socket("1.bmp"); }, Result::CannotCreate, Result::CannotCreate, {}},
    {"FullDisk", true,
        [](Scene& s) {
            s.Disk("disk", 4 << 20);
            s.File("disk/1.bmp", EarlierMap(false));
            s.Fill("disk/filler", 0);
        },
        Result::WriteError, Result::WriteError, {"disk/1.bmp"}, "1.bmp", "disk",
        [](Scene& s) { ASSERT_EQ(unlink(s.Path("disk/filler").c_str()), 0); }},
    {"RoomForPartOfACopy", true,
        [](Scene& s) {
            s.Disk("disk", 4 << 20);
            s.File("disk/1.bmp", EarlierMap(false));
            s.Fill("disk/filler", 256 << 10);
        },
        Result::WriteError, Result::WriteError, {"disk/1.bmp"}, "1.bmp", "disk",
        [](Scene& s) { ASSERT_EQ(unlink(s.Path("disk/filler").c_str()), 0); }},
    {"RoomForOneCopyOnly", true,
        [](Scene& s) {
            s.Disk("disk", kMapBytes + (64 << 10));
            s.File("disk/1.bmp", EarlierMap(false));
        },
        Result::WriteError, Result::WriteError, {"disk/1.bmp"}, "1.bmp", "disk"},
    {"UnwritableFolderSmallDisk", true,
        [](Scene& s) {
            s.Disk("disk", 1 << 20);
            s.File("disk/1.bmp", EarlierMap(true));
            s.Mode("disk", 0555);
        },
        Result::WriteError, Result::WriteError, {"disk/1.bmp"}, "1.bmp", "disk"},
    {"LinkIntoUnwritableFolderSmallDisk", true,
        [](Scene& s) {
            s.Disk("disk", 1 << 20);
            s.File("disk/1.bmp", EarlierMap(true));
            s.Mode("disk", 0555);
            s.Link("1.bmp", "disk/1.bmp");
        },
        Result::WriteError, Result::WriteError, {"disk/1.bmp"}},
    // Written in place the new map takes the old one's room; beside it, it cannot.
    {"UnwritableFolderFullDisk", true,
        [](Scene& s) {
            s.Disk("disk", 4 << 20);
            s.File("disk/1.bmp", EarlierMap(false));
            s.Fill("disk/filler", 0);
            s.Mode("disk", 0555);
        },
        Result::WriteError, Result::Works, {"disk/1.bmp"}, "1.bmp", "disk"},
    {"LinkToNullDevice", true,
        [](Scene& s) {
            s.Device("null", 1, 3);
            s.Link("1.bmp", "null");
        },
        Result::Works, Result::Works, {}},
    {"LinkToFullDevice", true,
        [](Scene& s) {
            s.Device("full", 1, 7);
            s.Link("1.bmp", "full");
        },
        Result::WriteError, Result::WriteError, {}},
    {"DeviceNamedLikeTheMap", true, [](Scene& s) { s.Device("1.bmp", 1, 3); }, Result::Works, Result::Works, {}},
    {"AnotherUsersWritableFile", true, [](Scene& s) { s.File("1.bmp", EarlierMap(false), 0666, Owner::Other); },
        Result::Works, Result::Works, {"1.bmp"}},
    {"AnotherUsersFileAndGroup", true, [](Scene& s) { s.File("1.bmp", EarlierMap(false), 0664, Owner::Other); },
        Result::Works, Result::CannotCreate, {"1.bmp"}},
    {"StickySharedFolder", true,
        [](Scene& s) {
            s.File("1.bmp", EarlierMap(false), 0666, Owner::Other);
            s.Own(".", Owner::Root);
            s.Mode(".", 01777);
        },
        Result::Works, Result::Works, {"1.bmp"}},
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

std::string ExpectedMessage(Result result, const std::string& fileName)
{
    switch (result) {
    case Result::Works:
        return "";
    case Result::CannotCreate:
        return "EFCreateError: Cannot create file " + fileName;
    case Result::WriteError:
        return "EWriteError: Stream write error";
    }
    return "?";
}

std::string Said(const Outcome& outcome) { return outcome.kind.empty() ? "" : outcome.kind + ": " + outcome.message; }

class MapFileSaveTest : public MapFileTest, public testing::WithParamInterface<std::tuple<SaveCase, Saver>> {
protected:
    void SetUp() override
    {
        MapFileTest::SetUp();
        previousMask_ = umask(022);
    }
    void TearDown() override
    {
        umask(previousMask_);
        MapFileTest::TearDown();
    }

    // Saves from the case's folder, then returns to the test's folder.
    Outcome SaveFrom(const SaveCase& c, const Scene& scene)
    {
        if (chdir(scene.Path(c.savingIn).c_str()) != 0)
            return {"setup", strerror(errno)};
        const Outcome outcome = SaveAs(scene.SavingUser(), c.fileName);
        EXPECT_EQ(chdir(QFile::encodeName(dir_).constData()), 0);
        return outcome;
    }

    // The entries as they must be once the new map is saved.
    Entries WithNewMap(Entries entries, const SaveCase& c, const Scene& scene) const
    {
        for (const std::string& name : c.newMapAt) {
            Entry& entry = entries[name];
            if (entry.kind.empty()) {
                entry = {"file", 0644, scene.SavingUser().uid, scene.SavingUser().gid, 1, {}};
                // A new file takes the group of a folder that hands its group on.
                struct stat folder = {};
                const std::size_t slash = name.rfind('/');
                if (stat(scene.Path(slash == std::string::npos ? "." : name.substr(0, slash)).c_str(), &folder) == 0
                    && (folder.st_mode & S_ISGID))
                    entry.gid = folder.st_gid;
            }
            entry.content = NewMap().toStdString();
        }
        return entries;
    }

    mode_t previousMask_ = 0;
};

TEST_P(MapFileSaveTest, KeepsTheEarlierMapOrWritesTheNewOne)
{
    const auto& [c, saver] = GetParam();
    if ((c.needsRoot || saver == Saver::Root) && geteuid() != 0)
        GTEST_SKIP() << (c.needsRoot ? "making this situation needs root: a mount, a device node or another user's file"
                                     : "this case saves as root, which needs root");
    Scene scene(dir_, saver);
    c.arrange(scene);
    if (HasFatalFailure())
        return;
    const Entries before = Snapshot(dir_);

    const Result expected = saver == Saver::Root ? c.asRoot : c.asUser;
    const Outcome outcome = SaveFrom(c, scene);
    EXPECT_EQ(Said(outcome), ExpectedMessage(expected, c.fileName));
    const Entries after = Snapshot(dir_);
    if (expected == Result::Works) {
        EXPECT_EQ(after, WithNewMap(before, c, scene));
    } else {
        EXPECT_EQ(after, before);
    }

    if (expected != Result::Works && c.lift) {
        c.lift(scene);
        const Entries lifted = Snapshot(dir_);
        const Outcome again = SaveFrom(c, scene);
        EXPECT_EQ(Said(again), "") << "once the cause is gone";
        EXPECT_EQ(Snapshot(dir_), WithNewMap(lifted, c, scene)) << "once the cause is gone";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapFileSaveTest,
    testing::Combine(testing::ValuesIn(saveCases), testing::Values(Saver::Root, Saver::User)),
    [](const testing::TestParamInfo<std::tuple<SaveCase, Saver>>& info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == Saver::Root ? "_AsRoot" : "_AsUser");
    });

}  // namespace
