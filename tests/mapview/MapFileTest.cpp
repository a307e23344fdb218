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

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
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

// Every entry under a folder with its kind, permission bits and contents, so
// one comparison shows a changed byte, a changed mode and a stray file.
void AddEntries(const QString& root, const QString& prefix, std::map<std::string, std::string>& entries)
{
    const QDir dir(root + "/" + prefix);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString relative = prefix.isEmpty() ? name : prefix + "/" + name;
        const QByteArray path = QFile::encodeName(root + "/" + relative);
        struct stat st {};
        if (lstat(path.constData(), &st) != 0) {
            entries[relative.toStdString()] = "<gone>";
            continue;
        }
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        std::string& entry = entries[relative.toStdString()];
        if (S_ISLNK(st.st_mode)) {
            entry = "link -> " + QFile::symLinkTarget(QString::fromLocal8Bit(path)).toStdString();
        } else if (S_ISDIR(st.st_mode)) {
            entry = std::string("dir ") + mode;
            AddEntries(root, relative, entries);
        } else {
            const QByteArray bytes = ReadAll(QString::fromLocal8Bit(path));
            entry = std::string("file ") + mode + " " + std::to_string(bytes.size()) + " "
                + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString();
        }
    }
}

std::map<std::string, std::string> Snapshot(const QString& root)
{
    std::map<std::string, std::string> entries;
    AddEntries(root, QString(), entries);
    return entries;
}

std::vector<std::string> Names(const std::map<std::string, std::string>& entries)
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : entries)
        names.push_back(name);
    return names;
}

unsigned ModeOf(const QString& path)
{
    struct stat st {};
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

struct FailureCase {
    const char* name;
    String fileName;
    bool earlierFile;
    void (*cause)(const QString& dir);
    void (*removeCause)(const QString& dir);
    std::vector<std::string> entriesAfter;
};

const FailureCase failureCases[] = {
    {"ReadOnlyFile", "1.bmp", true, [](const QString&) { SetMode("1.bmp", 0444); },
        [](const QString&) { SetMode("1.bmp", 0644); }, {"1.bmp"}},
    {"UnwritableFolder", "1.bmp", false, [](const QString& dir) { SetMode(dir, 0555); },
        [](const QString& dir) { SetMode(dir, 0755); }, {"1.bmp"}},
    {"UnwritableFolderAndFile", "1.bmp", true,
        [](const QString& dir) {
            SetMode("1.bmp", 0444);
            SetMode(dir, 0555);
        },
        [](const QString& dir) {
            SetMode(dir, 0755);
            SetMode("1.bmp", 0644);
        },
        {"1.bmp"}},
    {"FolderInTheWay", "1.bmp", false,
        [](const QString&) {
            ASSERT_TRUE(QDir().mkdir("1.bmp"));
            QFile inner("1.bmp/inner.txt");
            ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
            inner.write("kept");
            inner.close();
            GiveToUser("1.bmp");
            GiveToUser("1.bmp/inner.txt");
        },
        [](const QString&) { ASSERT_TRUE(QDir("1.bmp").removeRecursively()); }, {"1.bmp"}},
    {"MissingFolder", "maps/1.bmp", false, [](const QString&) {},
        [](const QString&) {
            ASSERT_TRUE(QDir().mkdir("maps"));
            GiveToUser("maps");
        },
        {"maps", "maps/1.bmp"}},
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class MapFileFailureTest : public MapFileTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(MapFileFailureTest, CannotCreateLeavesEverythingAsItWas)
{
    const FailureCase& c = GetParam();
    if (c.earlierFile) {
        ASSERT_EQ(Save(Picture(1), 24, c.fileName).kind, "");
        GiveToUser(QString::fromStdString(c.fileName));
        SetMode(QString::fromStdString(c.fileName), 0644);
    }
    c.cause(dir_);
    const auto before = Snapshot(dir_);

    const Outcome failed = SaveAsUser(Picture(2), 24, c.fileName);
    EXPECT_EQ(failed.kind, "EFCreateError");
    EXPECT_EQ(failed.message, "Cannot create file " + c.fileName);
    EXPECT_EQ(Snapshot(dir_), before);

    c.removeCause(dir_);
    const Outcome saved = SaveAsUser(Picture(2), 24, c.fileName);
    EXPECT_EQ(saved.kind, "") << saved.message;
    EXPECT_EQ(ReadAll(QString::fromStdString(c.fileName)), EncodeBmp(Picture(2), 24));
    EXPECT_EQ(Names(Snapshot(dir_)), c.entriesAfter);
}

INSTANTIATE_TEST_SUITE_P(Causes, MapFileFailureTest, testing::ValuesIn(failureCases),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(MapFileTest, SavingTwiceReplacesWithTheLaterPicture)
{
    // The later file is shorter, so a stale tail of the earlier one would show.
    ASSERT_EQ(Save(Picture(1, 641, 505), 32, "1.bmp").kind, "");
    EXPECT_EQ(ReadAll("1.bmp"), EncodeBmp(Picture(1, 641, 505), 32));
    ASSERT_EQ(Save(Picture(2, 3, 2), 24, "1.bmp").kind, "");
    EXPECT_EQ(ReadAll("1.bmp"), EncodeBmp(Picture(2, 3, 2), 24));
    EXPECT_EQ(Names(Snapshot(dir_)), std::vector<std::string>{"1.bmp"});
}

TEST_F(MapFileTest, WritableFileInUnwritableFolderIsWrittenInPlace)
{
    ASSERT_EQ(Save(Picture(1), 24, "1.bmp").kind, "");
    GiveToUser("1.bmp");
    SetMode("1.bmp", 0644);
    SetMode(dir_, 0555);

    const Outcome saved = SaveAsUser(Picture(2), 24, "1.bmp");
    EXPECT_EQ(saved.kind, "") << saved.message;
    EXPECT_EQ(ReadAll("1.bmp"), EncodeBmp(Picture(2), 24));
    EXPECT_EQ(ModeOf("1.bmp"), 0644u);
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

class MapFileLinkTest : public MapFileTest, public testing::WithParamInterface<bool> {};

TEST_P(MapFileLinkTest, LinkStaysAndItsTargetIsReplaced)
{
    const bool targetExists = GetParam();
    ASSERT_TRUE(QDir().mkdir("maps"));
    if (targetExists) {
        ASSERT_EQ(Save(Picture(1), 24, "maps/real.bmp").kind, "");
        SetMode("maps/real.bmp", 0640);
    }
    ASSERT_EQ(symlink("maps/real.bmp", "1.bmp"), 0) << strerror(errno);

    ASSERT_EQ(Save(Picture(2), 24, "1.bmp").kind, "");

    struct stat st {};
    ASSERT_EQ(lstat("1.bmp", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    char target[64] = {};
    ASSERT_GT(readlink("1.bmp", target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "maps/real.bmp");
    EXPECT_EQ(ReadAll("maps/real.bmp"), EncodeBmp(Picture(2), 24));
    if (targetExists) {
        EXPECT_EQ(ModeOf("maps/real.bmp"), 0640u);
    }
    EXPECT_EQ(Names(Snapshot(dir_)), (std::vector<std::string>{"1.bmp", "maps", "maps/real.bmp"}));
}

INSTANTIATE_TEST_SUITE_P(Target, MapFileLinkTest, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Existing" : "NotYetThere"; });

// Fills a file system, then gives back the given number of bytes.
void FillDisk(const char* fileName, off_t leaveFree)
{
    const int fd = open(fileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

class MapFileFullDiskTest : public MapFileTest, public testing::WithParamInterface<off_t> {};

TEST_P(MapFileFullDiskTest, FailedWriteKeepsTheEarlierFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a full disk is a small tmpfs mounted by the test, which needs root";
    const QString disk = dir_ + "/disk";
    ASSERT_TRUE(QDir().mkdir(disk));
    if (mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0755") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
    struct Unmount {
        QString dir;
        QString disk;
        ~Unmount()
        {
            QDir::setCurrent(dir);
            umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
        }
    } unmount{dir_, disk};
    ASSERT_TRUE(QDir::setCurrent(disk));

    const QImage first = Picture(1, 641, 505);
    const QImage second = Picture(2, 641, 505);
    ASSERT_EQ(Save(first, 32, "1.bmp").kind, "");
    FillDisk("filler", GetParam());
    const auto before = Snapshot(disk);

    const Outcome failed = Save(second, 32, "1.bmp");
    EXPECT_EQ(failed.kind, "EWriteError");
    EXPECT_EQ(failed.message, "Stream write error");
    EXPECT_EQ(Snapshot(disk), before);

    ASSERT_TRUE(QFile::remove("filler"));
    const Outcome saved = Save(second, 32, "1.bmp");
    EXPECT_EQ(saved.kind, "") << saved.message;
    EXPECT_EQ(ReadAll("1.bmp"), EncodeBmp(second, 32));
    EXPECT_EQ(Names(Snapshot(disk)), std::vector<std::string>{"1.bmp"});
}

INSTANTIATE_TEST_SUITE_P(FreeBytes, MapFileFullDiskTest, testing::Values(off_t{0}, off_t{256 * 1024}),
    [](const testing::TestParamInfo<off_t>& info) { return info.param == 0 ? std::string("NoRoom") : "RoomForPart"; });

}  // namespace
