// Saving the map file: the new picture replaces the old one only once it is
// whole; a save that cannot create or write the file leaves the folder as it
// was and raises the platform's exception; links and permission bits stay.
// One table of situations for every system; each system's scene makes those
// it can and says why it cannot make the others.

#include "MapFileScene.h"
#include "forms/SysUtils.h"
#include "mapview/mapfile/BmpWriter.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#endif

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
    std::uint64_t fileSizeLimit = 0;
};

const long kMapBytes = 54 + 641 * 4 * 505;
// As "ulimit -f 500" sets it: less than one map.
constexpr std::uint64_t kFileSizeLimit = 500 << 10;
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
        Result::CannotCreate, Result::CannotCreate, {"1.bmp"}, "1.bmp", ".", [](Scene& s) { s.Remove("1.bmp"); }},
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
        [](Scene& s) { s.Remove("disk/filler"); }},
    {"RoomForPartOfACopy", true,
        [](Scene& s) {
            s.Disk("disk", 4 << 20);
            s.File("disk/1.bmp", EarlierMap(false));
            s.Fill("disk/filler", 256 << 10);
        },
        Result::WriteError, Result::WriteError, {"disk/1.bmp"}, "1.bmp", "disk",
        [](Scene& s) { s.Remove("disk/filler"); }},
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
            s.Flags("1.bmp", Scene::kAppendOnly);
        },
        Result::CannotCreate, Result::CannotCreate, {"1.bmp"}, "1.bmp", ".", [](Scene& s) { s.Flags("1.bmp", 0); }},
    // Written in place, a huge earlier map costs no more than a small one:
    // only the bytes that the new map covers are kept aside.
    {"HugeSparseFileBesideASecondLink", false,
        [](Scene& s) {
            s.File("1.bmp", EarlierMap(false), 0640);
            s.Extend("1.bmp", std::int64_t{100} << 30);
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
Outcome SaveUnderLimit(const TestUser& user, const String& fileName, std::uint64_t limit)
{
#if defined(__linux__)
    return OutcomeOf(RunInChild(user.drop, [&] {
        const rlimit fileSize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
            return Report({"setup", "cannot limit the file size"});
        return Report(Save(NewPicture(), 32, fileName));
    }));
#else
    (void)user;
    (void)fileName;
    (void)limit;
    return {"setup", "this system has no file-size limit"};
#endif
}

// Why this system cannot make the case's situation; empty where it can.
std::string CannotMake(const SaveCase& c, Saver saver)
{
#if defined(__linux__)
    if ((c.needsRoot || saver == Saver::Root) && !RunAsRoot())
        return c.needsRoot ? "making this situation needs root: a mount, a device node or another user's file"
                           : "this case saves as root, which needs root";
#else
    if (saver == Saver::Root)
        return "Windows has no root; the user here, Wine's, is an administrator, and saves in the _AsUser case";
    if (c.needsRoot)
        return "a mount, a device node or another user's file: Linux's own, not made on Windows";
    if (c.fileSizeLimit)
        return "Windows has no file-size limit";
#endif
    return "";
}

class MapFileSaveTest : public MapFileTest, public testing::WithParamInterface<std::tuple<SaveCase, Saver>> {
protected:
    // Saves from the case's folder, then returns to the test's folder.
    Outcome SaveFrom(const SaveCase& c, const Scene& scene)
    {
        if (!EnterFolder(scene.Path(c.savingIn)))
            return {"setup", strerror(errno)};
        const Outcome outcome = c.fileSizeLimit ? SaveUnderLimit(scene.SavingUser(), c.fileName, c.fileSizeLimit)
                                                : SaveAs(scene.SavingUser(), c.fileName);
        EXPECT_TRUE(QDir::setCurrent(dir_));
        return outcome;
    }
};

TEST_P(MapFileSaveTest, KeepsTheEarlierMapOrWritesTheNewOne)
{
    const auto& [c, saver] = GetParam();
    if (const std::string why = CannotMake(c, saver); !why.empty())
        GTEST_SKIP() << why;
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
