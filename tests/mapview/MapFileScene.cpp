#include "MapFileScene.h"
#include "forms/SysUtils.h"
#include "mapview/mapfile/BmpWriter.h"
#include "mapview/mapfile/MapFile.h"

#include <QFile>

#include <cerrno>

#include <algorithm>

#include <dirent.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/xattr.h>

namespace map_file_test {

QImage Picture(int seed, int width, int height)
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

std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "<cannot read>";
    // A huge file is told by its size and its first bytes.
    constexpr std::size_t kMostRead = 64 << 20;
    struct stat st = {};
    if (fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) > kMostRead)
        bytes.append("<").append(std::to_string(st.st_size)).append(" bytes>");
    char buffer[65536];
    for (ssize_t n; bytes.size() < kMostRead && (n = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return bytes;
}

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

namespace {

// Every extended attribute that this user may see, the access list among
// them, as name=value lines.
std::string AttributesOf(const std::string& path)
{
    char names[4096];
    const ssize_t size = llistxattr(path.c_str(), names, sizeof names);
    if (size <= 0)
        return "";
    std::vector<std::string> lines;
    for (const char* name = names; name < names + size; name += std::strlen(name) + 1) {
        char value[4096];
        const ssize_t n = lgetxattr(path.c_str(), name, value, sizeof value);
        lines.push_back(
            std::string(name) + "=" + std::string(value, static_cast<std::size_t>(std::max<ssize_t>(n, 0))));
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The flags that chattr sets, without those that the file system keeps.
int FlagsOf(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        flags = 0;
    close(fd);
    return flags & ~(FS_EXTENT_FL | FS_INLINE_DATA_FL | FS_HUGE_FILE_FL | FS_INDEX_FL);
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
        entry.attributes = AttributesOf(path);
        if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
            entry.flags = FlagsOf(path);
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

}  // namespace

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

std::string RunInChild(bool drop, const std::function<std::string()>& work)
{
    const TestUser user = Unprivileged();
    int fds[2];
    if (pipe(fds) != 0)
        return "setup\npipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        // Changing the user leaves a process undumpable, with /proc/self
        // owned by root; a program that the user starts is not.
        if (drop
            && (setgroups(0, nullptr) != 0 || setresgid(user.gid, user.gid, user.gid) != 0
                || setresuid(user.uid, user.uid, user.uid) != 0 || prctl(PR_SET_DUMPABLE, 1) != 0))
            report = "setup\ncannot become the unprivileged user";
        else
            report = work();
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
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return "setup\ncannot start the saving process";
    if (WIFSIGNALED(status))
        return "died\nby signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "died\nwith status " + std::to_string(WEXITSTATUS(status));
    return report;
}

Outcome OutcomeOf(const std::string& report)
{
    const std::size_t newline = report.find('\n');
    if (newline == std::string::npos)
        return {"setup", "the saving process said nothing"};
    return {report.substr(0, newline), report.substr(newline + 1)};
}

std::string Report(const Outcome& outcome) { return outcome.kind + "\n" + outcome.message; }

Outcome SaveAsUser(const QImage& image, int depth, const String& fileName)
{
    if (!Unprivileged().drop)
        return Save(image, depth, fileName);
    return OutcomeOf(RunInChild(true, [&] { return Report(Save(image, depth, fileName)); }));
}

TestUser UserFor(Saver saver) { return saver == Saver::Root ? TestUser{0, 0, false} : Unprivileged(); }

// The earlier map of a case and the map that the save writes.
void ArrangeAccessListAttributeAndFlag(Scene& scene)
{
    scene.File("1.bmp", EarlierMap(false), 0640);
    scene.Attribute("1.bmp", "system.posix_acl_access",
        AccessList({{0x01, 6}, {0x02, 6, kOtherUid}, {0x04, 4}, {0x10, 6}, {0x20, 0}}));
    scene.Attribute("1.bmp", "user.tag", "the lower level");
    scene.Flags("1.bmp", FS_NODUMP_FL);
}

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

Outcome SaveAs(const TestUser& user, const String& fileName)
{
    return user.drop ? SaveAsUser(NewPicture(), 32, fileName) : Save(NewPicture(), 32, fileName);
}
Entries WithNewMap(Entries entries, const std::vector<std::string>& newMapAt, const Scene& scene)
{
    for (const std::string& name : newMapAt) {
        Entry& entry = entries[name];
        if (entry.kind.empty()) {
            entry = {"file", 0644, scene.SavingUser().uid, scene.SavingUser().gid, 1, {}, {}, 0};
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

}  // namespace map_file_test
