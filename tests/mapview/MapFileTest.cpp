// Saving the map file: the new picture replaces the old one only once it is
// whole; a save that cannot create or write the file leaves the folder as it
// was and raises the platform's exception; links and permission bits stay.

#include "MapFileScene.h"
#include "forms/SysUtils.h"
#include "mapview/mapfile/BmpWriter.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace map_file_test;

using MapFileTest = InFreshFolder<testing::Test>;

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
    // The saving process's file-size limit (ulimit -f) in bytes; 0 for none.
    rlim_t fileSizeLimit = 0;
};

const long kMapBytes = 54 + 641 * 4 * 505;
// As "ulimit -f 500" sets it: less than one map.
constexpr rlim_t kFileSizeLimit = 500 << 10;
// "карты" in KOI8-R, which is not valid UTF-8.
const char kKoi8Folder[] = "\xcb\xc1\xd2\xd4\xd9";

const SaveCase saveCases[] = {
    {"FirstSave", false, [](Scene&) {}, Result::Works, Result::Works, {"1.bmp"}},
    {"ReplacesOwnFile", false, [](Scene& s) { s.File("1.bmp", EarlierMap(false), 0640); }, Result::Works, Result::Works,
        {"1.bmp"}},
    // A map that no one may write is kept, also from root.
    {"ReadOnlyFile", false, [](Scene& s) { s.File("1.bmp", EarlierMap(false), 0444); }, Result::CannotCreate,
        Result::CannotCreate, {"1.bmp"}, "1.bmp", ".", [](Scene& s) { s.Mode("1.bmp", 0644); }},
    {"AnotherUsersReadOnlyFile", true, [](Scene& s) { s.File("1.bmp", EarlierMap(false), 0444, Owner::Other); },
        Result::CannotCreate, Result::CannotCreate, {"1.bmp"}, "1.bmp", ".", [](Scene& s) { s.Mode("1.bmp", 0666); }},
    {"LinkToReadOnlyFile", false,
        [](Scene& s) {
            s.Folder("maps");
            s.File("maps/real.bmp", EarlierMap(false), 0400);
            s.Link("1.bmp", "maps/real.bmp");
        },
        Result::CannotCreate, Result::CannotCreate, {"maps/real.bmp"}, "1.bmp", ".",
        [](Scene& s) { s.Mode("maps/real.bmp", 0600); }},
    // One write bit is enough for root; the owner itself may not write here.
    {"OnlyTheGroupMayWrite", false, [](Scene& s) { s.File("1.bmp", EarlierMap(false), 0464); }, Result::Works,
        Result::CannotCreate, {"1.bmp"}, "1.bmp", ".", [](Scene& s) { s.Mode("1.bmp", 0664); }},
    {"UnwritableFolder", false, [](Scene& s) { s.Mode(".", 0555); }, Result::Works, Result::CannotCreate, {"1.bmp"},
        "1.bmp", ".", [](Scene& s) { s.Mode(".", 0755); }},
    {"UnwritableFolderAndFile", false,
        [](Scene& s) {
            s.File("1.bmp", EarlierMap(false), 0444);
            s.Mode(".", 0555);
        },
        Result::CannotCreate, Result::CannotCreate, {"1.bmp"}, "1.bmp", ".", [](Scene& s) { s.Mode("1.bmp", 0644); }},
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
    // A file-size limit fails the write like a full disk; it must not end
    // the program with SIGXFSZ.
    {"FileSizeLimitFirstSave", false, [](Scene&) {}, Result::WriteError, Result::WriteError, {"1.bmp"}, "1.bmp", ".",
        nullptr, kFileSizeLimit},
    {"FileSizeLimit", false, [](Scene& s) { s.File("1.bmp", EarlierMap(false), 0640); }, Result::WriteError,
        Result::WriteError, {"1.bmp"}, "1.bmp", ".", nullptr, kFileSizeLimit},
    // The earlier map is larger than the limit: only the bytes that the
    // failing write overwrote go back, and they lie below the limit.
    {"FileSizeLimitInPlace", false,
        [](Scene& s) {
            s.File("1.bmp", EarlierMap(false), 0640);
            s.HardLink("copy.bmp", "1.bmp");
        },
        Result::WriteError, Result::WriteError, {"1.bmp", "copy.bmp"}, "1.bmp", ".", nullptr, kFileSizeLimit},
    // An access list, an attribute and a flag come along with a rename, and
    // the list's mask does not turn into group permission.
    {"AccessListAttributeAndFlag", false, ArrangeAccessListAttributeAndFlag, Result::Works, Result::Works, {"1.bmp"}},
    // A new file takes the access list that its folder hands down; the
    // earlier map had none, so the new one must have none either.
    {"FolderHandsDownAnAccessList", false,
        [](Scene& s) {
            s.Folder("maps");
            s.File("maps/1.bmp", EarlierMap(false), 0644);
            s.Attribute("maps", "system.posix_acl_default",
                AccessList({{0x01, 6}, {0x02, 6, kOtherUid}, {0x04, 6}, {0x10, 6}, {0x20, 6}}));
        },
        Result::Works, Result::Works, {"maps/1.bmp"}, "1.bmp", "maps"},
    {"AppendOnlyFile", true,
        [](Scene& s) {
            s.File("1.bmp", EarlierMap(false), 0644);
            s.Flags("1.bmp", FS_APPEND_FL);
        },
        Result::CannotCreate, Result::CannotCreate, {"1.bmp"}, "1.bmp", ".", [](Scene& s) { s.Flags("1.bmp", 0); }},
    // Written in place, a huge earlier map costs no more than a small one:
    // only the bytes that the new map covers are kept aside.
    {"HugeSparseFileBesideASecondLink", false,
        [](Scene& s) {
            s.File("1.bmp", EarlierMap(false), 0640);
            s.Extend("1.bmp", off_t{100} << 30);
            s.HardLink("copy.bmp", "1.bmp");
        },
        Result::Works, Result::Works, {"1.bmp", "copy.bmp"}},
    // Another user's link in a shared sticky folder is not followed, to a
    // file of ours or to none yet, nor anywhere along a chain; the saver's
    // own link and the folder owner's are.
    {"AnotherUsersLinkInAStickyFolder", true,
        [](Scene& s) {
            s.File("mine.bmp", EarlierMap(false), 0644);
            s.Link("1.bmp", "mine.bmp", Owner::Other);
            s.Own(".", Owner::Root);
            s.Mode(".", 01777);
        },
        Result::CannotCreate, Result::CannotCreate, {}},
    {"AnotherUsersDanglingLinkInAStickyFolder", true,
        [](Scene& s) {
            s.Folder("private", 0700);
            s.Link("1.bmp", "private/made.bmp", Owner::Other);
            s.Own(".", Owner::Root);
            s.Mode(".", 01777);
        },
        Result::CannotCreate, Result::CannotCreate, {}},
    {"AnotherUsersLinkAlongAChain", true,
        [](Scene& s) {
            s.Folder("shared", 01777, Owner::Root);
            s.File("mine.bmp", EarlierMap(false), 0644);
            s.Link("shared/map.bmp", "../mine.bmp", Owner::Other);
            s.Link("1.bmp", "shared/map.bmp");
        },
        Result::CannotCreate, Result::CannotCreate, {}},
    {"OwnLinkInAStickyFolder", true,
        [](Scene& s) {
            s.File("mine.bmp", EarlierMap(false), 0644);
            s.Link("1.bmp", "mine.bmp");
            s.Own(".", Owner::Root);
            s.Mode(".", 01777);
        },
        Result::Works, Result::Works, {"mine.bmp"}},
    {"FolderOwnersLinkInAStickyFolder", true,
        [](Scene& s) {
            s.File("theirs.bmp", EarlierMap(false), 0666, Owner::Other);
            s.Link("1.bmp", "theirs.bmp", Owner::Other);
            s.Own(".", Owner::Other);
            s.Mode(".", 01777);
        },
        Result::Works, Result::Works, {"theirs.bmp"}},
    // A read-only map in an overlay's lower layer is refused before
    // anything could copy it up into the upper one.
    {"ReadOnlyFileOnAnOverlay", true,
        [](Scene& s) {
            s.Overlay("merged",
                [](Scene& o, const std::string& lower) { o.File(lower + "/1.bmp", EarlierMap(false), 0444); });
        },
        Result::CannotCreate, Result::CannotCreate, {}, "1.bmp", "merged"},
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

// Saves in a child process whose files may grow to limit bytes at most.
Outcome SaveUnderLimit(const TestUser& user, const String& fileName, rlim_t limit)
{
    return OutcomeOf(RunInChild(user.drop, [&] {
        const rlimit fileSize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
            return Report({"setup", "cannot limit the file size"});
        return Report(Save(NewPicture(), 32, fileName));
    }));
}

class MapFileSaveTest : public MapFileTest, public testing::WithParamInterface<std::tuple<SaveCase, Saver>> {
protected:
    // Saves from the case's folder, then returns to the test's folder.
    Outcome SaveFrom(const SaveCase& c, const Scene& scene)
    {
        if (chdir(scene.Path(c.savingIn).c_str()) != 0)
            return {"setup", strerror(errno)};
        const Outcome outcome = c.fileSizeLimit ? SaveUnderLimit(scene.SavingUser(), c.fileName, c.fileSizeLimit)
                                                : SaveAs(scene.SavingUser(), c.fileName);
        EXPECT_EQ(chdir(QFile::encodeName(dir_).constData()), 0);
        return outcome;
    }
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
    if (!scene.Unsupported().empty())
        GTEST_SKIP() << scene.Unsupported();
    const Entries before = Snapshot(dir_);

    const Result expected = saver == Saver::Root ? c.asRoot : c.asUser;
    const Outcome outcome = SaveFrom(c, scene);
    EXPECT_EQ(Said(outcome), ExpectedMessage(expected, c.fileName));
    const Entries after = Snapshot(dir_);
    if (expected == Result::Works) {
        EXPECT_EQ(after, WithNewMap(before, c.newMapAt, scene));
    } else {
        EXPECT_EQ(after, before);
    }

    if (expected != Result::Works && c.lift) {
        c.lift(scene);
        const Entries lifted = Snapshot(dir_);
        const Outcome again = SaveFrom(c, scene);
        EXPECT_EQ(Said(again), "") << "once the cause is gone";
        EXPECT_EQ(Snapshot(dir_), WithNewMap(lifted, c.newMapAt, scene)) << "once the cause is gone";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapFileSaveTest,
    testing::Combine(testing::ValuesIn(saveCases), testing::Values(Saver::Root, Saver::User)),
    [](const testing::TestParamInfo<std::tuple<SaveCase, Saver>>& info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == Saver::Root ? "_AsRoot" : "_AsUser");
    });

}  // namespace

namespace {

using namespace map_file_test;

// Two first saves at the same moment in one folder: both work, and the map
// is one of the two, whole.
TEST_F(MapFileTest, TwoFirstSavesAtOnceBothWork)
{
    const QByteArray maps[] = {EncodeBmp(Picture(1), 32), EncodeBmp(Picture(2), 32)};
    for (int round = 0; round < 40; ++round) {
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t savers[2];
        for (int i = 0; i < 2; ++i) {
            savers[i] = fork();
            if (savers[i] == 0) {
                close(go[1]);
                char byte;
                // Both start when the pipe closes.
                [[maybe_unused]] const ssize_t n = read(go[0], &byte, 1);
                _exit(Save(Picture(i + 1), 32, "1.bmp").kind.empty() ? 0 : 1);
            }
        }
        close(go[0]);
        close(go[1]);
        for (const pid_t saver : savers) {
            int status = 0;
            ASSERT_EQ(waitpid(saver, &status, 0), saver);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const QByteArray saved = ReadAll("1.bmp");
        EXPECT_TRUE(saved == maps[0] || saved == maps[1]) << "round " << round;
        EXPECT_EQ(Names(Snapshot(dir_)), std::vector<std::string>{"1.bmp"}) << "round " << round;
        ASSERT_TRUE(QFile::remove("1.bmp"));
    }
}

}  // namespace

namespace {

using namespace map_file_test;

// A power cut right after a save has returned: the disk keeps only what
// was flushed. It is a loop device over a file that a small FUSE program
// (disk_log.py) shows; that program writes the disk as it was at its last
// flush each time it is told, here right after each save returns. Each
// such disk, mounted, must hold the new map.
struct PowerCutDisk {
    const char* name;
    const char* mkfs;
};

const PowerCutDisk powerCutDisks[] = {
    {"ext4", "mkfs.ext4 -q -F -E nodiscard"},
    {"xfs", "mkfs.xfs -q -f -K"},
    {"btrfs", "mkfs.btrfs -q -f -K"},
};

void PrintTo(const PowerCutDisk& d, std::ostream* os) { *os << d.name; }

bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Takes down what the test set up, in reverse order, also when it fails.
class Teardown {
public:
    Teardown() = default;
    Teardown(const Teardown&) = delete;
    Teardown& operator=(const Teardown&) = delete;
    ~Teardown()
    {
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
            (*it)();
    }
    void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }

private:
    std::vector<std::function<void()>> steps_;
};

class MapFilePowerCutTest : public testing::TestWithParam<PowerCutDisk> {};

TEST_P(MapFilePowerCutTest, ASaveThatReturnedIsOnTheDisk)
{
    const PowerCutDisk& disk = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "loop devices and mounts need root";
    if (access("/dev/loop-control", F_OK) != 0 || access("/dev/fuse", F_OK) != 0)
        GTEST_SKIP() << "this machine has no loop devices or no FUSE";
    if (!Succeeds("/usr/bin/python3 -c 'import fusepy'"))
        GTEST_SKIP() << "Python's FUSE binding (python3-fusepy) is missing";
    const std::string tool = std::string(disk.mkfs).substr(0, std::string(disk.mkfs).find(' '));
    if (!Succeeds("command -v " + tool))
        GTEST_SKIP() << tool << " is missing";

    const std::string work = QFile::encodeName(testing_support::MakeTempDir()).toStdString();
    const std::string fuseAt = work + "/fuse";
    const std::string mountAt = work + "/disk";
    const std::string cuts = work + "/cut";
    ASSERT_EQ(mkdir(fuseAt.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(mountAt.c_str(), 0700), 0);
    const std::string script = std::filesystem::path(__FILE__).parent_path() / "disk_log.py";
    // xfs takes no smaller disk.
    const long size = 320L << 20;

    Teardown teardown;
    const pid_t logger = fork();
    if (logger == 0) {
        execl("/usr/bin/python3", "python3", script.c_str(), fuseAt.c_str(), std::to_string(size).c_str(), cuts.c_str(),
            static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(logger, 0);
    teardown.Add([=] {
        umount2(fuseAt.c_str(), MNT_DETACH);
        int status = 0;
        waitpid(logger, &status, 0);
    });
    const std::string backing = fuseAt + "/disk";
    for (int tries = 0; tries < 200 && access(backing.c_str(), F_OK) != 0; ++tries)
        usleep(50000);
    ASSERT_EQ(access(backing.c_str(), F_OK), 0) << "the logging disk did not start";
    const std::string loop = Output("losetup -f --show --direct-io=off " + backing);
    ASSERT_EQ(loop.rfind("/dev/loop", 0), 0u) << "no loop device: " << loop;
    teardown.Add([=] { Succeeds("losetup -d " + loop); });
    ASSERT_TRUE(Succeeds(std::string(disk.mkfs) + " " + loop));
    // What mount says, should it fail.
    const std::string mounted = Output("{ mount " + loop + " " + mountAt + " && echo mount-ok; } 2>&1");
    ASSERT_NE(mounted.find("mount-ok"), std::string::npos) << "mount " << loop << ": " << mounted;
    teardown.Add([=] { umount2(mountAt.c_str(), MNT_DETACH); });

    struct Situation {
        const char* name;
        QByteArray earlier;
        bool secondLink;  // so that the save goes in place
    };
    const Situation situations[] = {
        {"first", QByteArray(), false},
        {"replacing", EarlierMap(false), false},
        {"longer", EarlierMap(false) + QByteArray(64 << 10, 'x'), true},
        {"shorter", EarlierMap(true), true},
    };
    for (const Situation& s : situations) {
        const std::string folder = mountAt + "/" + s.name;
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        if (!s.earlier.isEmpty()) {
            QFile file(QString::fromStdString(folder + "/1.bmp"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(s.earlier), s.earlier.size());
        }
        if (s.secondLink) {
            ASSERT_EQ(link((folder + "/1.bmp").c_str(), (folder + "/copy.bmp").c_str()), 0);
        }
    }
    // The earlier maps are on the disk before any save.
    ASSERT_TRUE(Succeeds("sync -f " + mountAt));

    const std::string here = QFile::encodeName(QDir::currentPath()).toStdString();
    for (std::size_t i = 0; i < std::size(situations); ++i) {
        ASSERT_EQ(chdir((mountAt + "/" + situations[i].name).c_str()), 0);
        const Outcome outcome = Save(NewPicture(), 32, "1.bmp");
        ASSERT_EQ(chdir(here.c_str()), 0);
        ASSERT_EQ(outcome.kind, "") << situations[i].name << ": " << outcome.message;
        // The power cut, right after the save has returned.
        const int mark = open((fuseAt + "/mark").c_str(), O_WRONLY);
        ASSERT_GE(mark, 0) << strerror(errno);
        const std::string number = std::to_string(i);
        ASSERT_EQ(write(mark, number.data(), number.size()), static_cast<ssize_t>(number.size()));
        close(mark);
    }

    // The disk goes away before its cuts come, which are the same file
    // system to the kernel.
    ASSERT_EQ(umount2(mountAt.c_str(), 0), 0) << strerror(errno);
    ASSERT_TRUE(Succeeds("losetup -d " + loop));
    const std::string newMap = NewMap().toStdString();
    for (std::size_t i = 0; i < std::size(situations); ++i) {
        SCOPED_TRACE(std::string(situations[i].name) + " save on " + disk.name);
        const std::string cut = cuts + "-" + std::to_string(i);
        const std::string cutLoop = Output("losetup -f --show " + cut);
        ASSERT_EQ(cutLoop.rfind("/dev/loop", 0), 0u) << "no loop device for " << cut;
        const std::string cutAt = work + "/after-" + std::to_string(i);
        ASSERT_EQ(mkdir(cutAt.c_str(), 0700), 0);
        // Mounting replays the journal, as a start after a power cut does.
        const bool mounted = Succeeds("mount " + cutLoop + " " + cutAt);
        const std::string folder = cutAt + "/" + situations[i].name;
        const std::string map = mounted ? ReadBytes(folder + "/1.bmp") : "<cannot mount>";
        const std::string copy = mounted && situations[i].secondLink ? ReadBytes(folder + "/copy.bmp") : newMap;
        if (mounted)
            umount2(cutAt.c_str(), 0);
        Succeeds("losetup -d " + cutLoop);
        unlink(cut.c_str());
        EXPECT_TRUE(map == newMap) << "1.bmp after the power cut: "
                                   << (map == "<cannot read>" ? map : std::to_string(map.size()) + " bytes");
        EXPECT_TRUE(copy == newMap) << "copy.bmp after the power cut: " << copy.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, MapFilePowerCutTest, testing::ValuesIn(powerCutDisks),
    [](const testing::TestParamInfo<PowerCutDisk>& info) { return std::string(info.param.name); });

}  // namespace
