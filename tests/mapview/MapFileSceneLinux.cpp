/*
 * Turns a folder tree into comparable entries, and runs saves under the user that a case asks for.
 * Snapshot walks the tree through AddEntries, which takes the metadata from lstat and the
 * contents, attributes and flags from the helpers above it. SaveAs either saves in the test
 * process or goes through SaveAsUser to RunInChild, which forks, gives up root's rights and sends
 * the outcome back through a pipe. WithNewMap edits a snapshot into the one expected after the
 * save, so it must fill in the same fields as AddEntries.
 */
#include "MapFileScene.h"
#include "mapview/mapfile/BmpWriter.h"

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
    // The size note counts towards the limit, and the last read may pass it by less than one
    // buffer.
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
    // The kernel returns the names one after another, each ended by a zero byte, so the step is
    // the name's length plus one.
    for (const char* name = names; name < names + size; name += std::strlen(name) + 1) {
        char value[4096];
        const ssize_t n = lgetxattr(path.c_str(), name, value, sizeof value);
        lines.push_back(
            std::string(name) + "=" + std::string(value, static_cast<std::size_t>(std::max<ssize_t>(n, 0))));
    }
    // The order of the listing is not guaranteed, and entries are compared as whole strings.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The flags that chattr sets, without those that the file system keeps.
int FlagsOf(const std::string& path)
{
    // O_NOFOLLOW refuses a link put in the file's place, and O_NONBLOCK keeps the open from
    // waiting on a pipe.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        flags = 0;
    close(fd);
    return flags & ~(FS_EXTENT_FL | FS_INLINE_DATA_FL | FS_HUGE_FILE_FL | FS_INDEX_FL);
}

// Walks depth first. The prefix is empty at the root and "a/b" two folders down, so the keys read
// "a/b/1.bmp" whatever the root is.
void AddEntries(const std::string& root, const std::string& prefix, Entries& entries)
{
    for (const std::string& relative : NamesIn(root + "/" + prefix, prefix.empty() ? "" : prefix + "/")) {
        const std::string path = root + "/" + relative;
        struct stat st = {};
        // References into a std::map survive later insertions, so this one stays valid while the
        // recursion below adds entries.
        Entry& entry = entries[relative];
        if (lstat(path.c_str(), &st) != 0) {
            entry.kind = "gone";
            continue;
        }
        entry.mode = st.st_mode & 07777;
        entry.uid = st.st_uid;
        entry.gid = st.st_gid;
        // A folder's link count can change with its subfolders, so it is left out of the
        // comparison.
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

// Follows links. The failure value has bits beyond 07777, so it cannot equal a real mode.
unsigned ModeOf(const QString& path)
{
    struct stat st = {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFFFFF;
}

// Only root can change to another user, so drop is false for an ordinary user, who is then the
// test user already. 65534 stands in where the system has no "nobody".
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
    // A setup failure has the same two-line form as a report, so OutcomeOf turns it into an
    // Outcome of kind "setup".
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
        // A write to a pipe may take only part of the report, so the rest is sent in further
        // rounds.
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t n = write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        // Leaves without exit handlers or flushing stdio buffers, which are copies of the test
        // process's own.
        _exit(0);
    }
    // While the parent holds a writing end open, the read loop below never sees the end of the
    // pipe.
    close(fds[1]);
    std::string report;
    char buffer[256];
    // Reads to the end before waiting: a child whose report overfills the pipe blocks in write
    // until someone reads, and waiting first would hang both.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return "setup\ncannot start the saving process";
    // A child that died loses whatever it had reported; signal 11 gives "died" and "by signal 11".
    if (WIFSIGNALED(status))
        return "died\nby signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "died\nwith status " + std::to_string(WEXITSTATUS(status));
    return report;
}

Outcome SaveAsUser(const QImage& image, int depth, const String& fileName)
{
    if (!Unprivileged().drop)
        return Save(image, depth, fileName);
    return OutcomeOf(RunInChild(true, [&] { return Report(Save(image, depth, fileName)); }));
}

// Root gets drop = false, so SaveAs saves in the test process itself, which must then be running
// as root.
TestUser UserFor(Saver saver) { return saver == Saver::Root ? TestUser{0, 0, false} : Unprivileged(); }

void ArrangeAccessListAttributeAndFlag(Scene& scene)
{
    scene.File("1.bmp", EarlierMap(false), 0640);
    // Owner and user 4321 may read and write, the group may read, others nothing. With an access
    // list the group bits of the mode show the mask, so 0640 reads as 0660 from here on.
    scene.Attribute("1.bmp", "system.posix_acl_access",
        AccessList({{0x01, 6}, {0x02, 6, kOtherUid}, {0x04, 4}, {0x10, 6}, {0x20, 0}}));
    scene.Attribute("1.bmp", "user.tag", "the lower level");
    scene.Flags("1.bmp", Scene::kNoDump);
}

// Empties the folder but leaves the folder itself. lstat keeps a link to a folder from being
// entered: the link is unlinked and its target stays.
void RemoveContents(const std::string& folder)
{
    for (const std::string& path : NamesIn(folder, folder + "/")) {
        struct stat st = {};
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // Without write and search permission on the folder its owner could not remove what it
            // holds.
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
        // Indexing adds an empty entry for a name not yet there, and the empty kind marks it as
        // new. An entry already present keeps its mode, owner, links and attributes, and only its
        // content changes.
        Entry& entry = entries[name];
        if (entry.kind.empty()) {
            // 0644 is what 0666 leaves under the umask 022 that FreshFolderRights sets.
            entry = {"file", 0644, scene.SavingUser().uid, scene.SavingUser().gid, 1, {}, {}, 0};
            // A new file takes the group of a folder that hands its group on.
            struct stat folder = {};
            const std::size_t slash = name.rfind('/');
            // "sub/1.bmp" looks at "sub", and a name without a slash at the scene's root. The
            // folder must still exist when this runs.
            if (stat(scene.Path(slash == std::string::npos ? "." : name.substr(0, slash)).c_str(), &folder) == 0
                && (folder.st_mode & S_ISGID))
                entry.gid = folder.st_gid;
        }
        entry.content = NewMap().toStdString();
    }
    return entries;
}

// The current folder belongs to the whole process: called in a forked child, this leaves the
// test's own folder unchanged.
bool EnterFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

}  // namespace map_file_test
