// Every call that the save makes to the system, made to fail in turn: the
// first, then the second, and so on until a save runs through with no call
// left to fail. Each error is one that the call can really give: no room, a
// quota, an input/output error, a signal; and the process killed at that
// call. After each run the message must be one that the user may see (none
// where the save must work) and the folder must hold the earlier map or the
// new one, owner, mode and links included, and nothing else. The only
// exceptions are shown by the cases that allow them: a file written in place
// whose earlier bytes cannot be put back, and a hidden file whose removal
// failed too or whose save was killed between its link and its rename.

#include "MapFileFaults.h"
#include "MapFileScene.h"
#include "forms/SysUtils.h"
#include "mapview/mapfile/SystemCalls.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <sstream>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace map_file_test;

// The calls that can give an error. A signal may interrupt any of them.
bool CanGive(const std::string& call, int error)
{
    static const std::vector<std::string> noRoom{
        "openat", "close", "write", "pwrite", "fallocate", "fsync", "syncfs", "renameat2", "linkat", "fsetxattr"};
    static const std::vector<std::string> noInputOutput{"fstat", "fstatat", "getFlags"};
    const auto in = [&](const std::vector<std::string>& calls) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    switch (error) {
    case ENOSPC:
        return in(noRoom);
    case EDQUOT:
        // A new owner's quota counts the file too.
        return in(noRoom) || call == "fchown";
    case EIO:
        return !in(noInputOutput);
    default:
        return true;
    }
}

// What the save's calls did in one run, besides the count of them.
struct Injector : FaultCounter {
    // What each call was about to change or sync, as "what/device/inode/call
    // number": "data" for a file's bytes, size or attributes, "name" for a
    // folder given the name of a file that is not hidden, "sync" for a file
    // or folder synced, "disk" for a whole disk synced (inode 0).
    std::vector<std::string> touched;
    // The descriptors that the save opened and has not closed yet.
    OpenFiles<int> open;
} injector;

// Called just before the call that it counts, or by a call that has been
// counted already (after, true).
void Touch(const char* what, int fd, bool after = false)
{
    struct stat st = {};
    if (fstat(fd, &st) != 0)
        return;
    const std::size_t number = injector.calls.size() + (after ? 0 : 1);
    injector.touched.push_back(std::string(what) + "/" + std::to_string(st.st_dev) + "/"
        + std::to_string(std::string(what) == "disk" ? 0 : st.st_ino) + "/" + std::to_string(number));
}

void TouchName(int folder, const char* name)
{
    const char* base = std::strrchr(name, '/');
    if ((base ? base[1] : name[0]) != '.')
        Touch("name", folder == AT_FDCWD ? -1 : folder, true);
}

ssize_t WriteInjected(int fd, const void* data, size_t size)
{
    Touch("data", fd);
    if (!injector.FailHere("write"))
        return RealSystemCalls().write(fd, data, size);
    return injector.CutShort(size) ? RealSystemCalls().write(fd, data, size / 2) : -1;
}

ssize_t PwriteInjected(int fd, const void* data, size_t size, off_t offset)
{
    Touch("data", fd);
    if (!injector.FailHere("pwrite"))
        return RealSystemCalls().pwrite(fd, data, size, offset);
    return injector.CutShort(size) ? RealSystemCalls().pwrite(fd, data, size / 2, offset) : -1;
}

#define INJECTED(call)                                                                                                 \
    [](auto... args) -> decltype(RealSystemCalls().call(args...)) {                                                    \
        if (injector.FailHere(#call))                                                                                  \
            return -1;                                                                                                 \
        return RealSystemCalls().call(args...);                                                                        \
    }

// The same for a call that changes or syncs what fd names.
#define INJECTED_ON_FD(call, what)                                                                                     \
    [](int fd, auto... args) -> decltype(RealSystemCalls().call(fd, args...)) {                                        \
        Touch(what, fd);                                                                                               \
        if (injector.FailHere(#call))                                                                                  \
            return -1;                                                                                                 \
        return RealSystemCalls().call(fd, args...);                                                                    \
    }

// Someone else who takes the map's name just before the save gives it; run
// once, by the first call that would give the name.
void (*rival)() = nullptr;

void RivalTakesTheName(const char* name)
{
    if (rival && std::string(name) == "1.bmp")
        std::exchange(rival, nullptr)();
}

SystemCalls InjectedCalls()
{
    SystemCalls calls = RealSystemCalls();
    calls.openat = [](int folder, const char* name, int flags, mode_t mode) {
        if (injector.FailHere("openat"))
            return -1;
        const int fd = RealSystemCalls().openat(folder, name, flags, mode);
        if (fd >= 0)
            injector.open.Opened(fd);
        return fd;
    };
    // The descriptor is gone even where close reports an error; closing one
    // twice could close another part of the program's file.
    calls.close = [](int fd) {
        injector.open.Closed(fd, injector.failed);
        const int result = RealSystemCalls().close(fd);
        return injector.FailHere("close") ? -1 : result;
    };
    calls.fstat = INJECTED(fstat);
    calls.fstatat = INJECTED(fstatat);
    calls.readlinkat = INJECTED(readlinkat);
    calls.pread = INJECTED(pread);
    calls.write = WriteInjected;
    calls.pwrite = PwriteInjected;
    calls.fallocate = INJECTED_ON_FD(fallocate, "data");
    calls.fsync = INJECTED_ON_FD(fsync, "sync");
    calls.syncfs = INJECTED_ON_FD(syncfs, "disk");
    calls.ftruncate = INJECTED_ON_FD(ftruncate, "data");
    calls.fchown = INJECTED_ON_FD(fchown, "data");
    calls.fchmod = INJECTED_ON_FD(fchmod, "data");
    calls.renameat2 = [](int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
        if (injector.FailHere("renameat2"))
            return -1;
        if (flags & RENAME_NOREPLACE)
            RivalTakesTheName(to);
        const int result = RealSystemCalls().renameat2(fromFolder, from, toFolder, to, flags);
        if (result == 0)
            TouchName(toFolder, to);
        return result;
    };
    calls.linkat = [](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
        if (injector.FailHere("linkat"))
            return -1;
        RivalTakesTheName(to);
        const int result = RealSystemCalls().linkat(fromFolder, from, toFolder, to, flags);
        if (result == 0)
            TouchName(toFolder, to);
        return result;
    };
    calls.unlinkat = INJECTED(unlinkat);
    calls.getFlags = INJECTED(getFlags);
    calls.setFlags = INJECTED_ON_FD(setFlags, "data");
    calls.flistxattr = INJECTED(flistxattr);
    calls.fgetxattr = INJECTED(fgetxattr);
    calls.fsetxattr = INJECTED_ON_FD(fsetxattr, "data");
    calls.fremovexattr = INJECTED_ON_FD(fremovexattr, "data");
    return calls;
}

#undef INJECTED
#undef INJECTED_ON_FD

// One run of the save: what it said and which calls it made and had fail.
struct SaveRun {
    Outcome outcome;
    std::vector<std::string> calls;
    std::vector<std::string> failed;
    std::vector<std::string> touched;
};

SaveRun SaveWithFault(int failAt, int error, Fault how)
{
    injector = {};
    injector.Aim(failAt, error, how, CanGive);
    const Outcome outcome = SaveWith(InjectedCalls());
    return {outcome, injector.calls, injector.failed, injector.touched};
}

std::string ReportOf(const SaveRun& run)
{
    return Report(run.outcome) + "\n" + Joined(run.calls) + "\n" + Joined(run.failed) + "\n" + Joined(run.touched);
}

SaveRun RunOf(const std::string& report)
{
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    lines.resize(5);
    return {{lines[0], lines[1]}, Split(lines[2]), Split(lines[3]), Split(lines[4])};
}

// What a save that returned must have made lasting, in this order: the
// bytes of the file now at the map's name synced after their last change,
// before that file got its name, and the folder synced after the name was
// given. Says what is missing; empty where nothing is.
std::string NotLasting(const SaveRun& run, const std::string& mapPath, const std::string& folderPath)
{
    struct stat map = {};
    struct stat folder = {};
    if (stat(mapPath.c_str(), &map) != 0 || stat(folderPath.c_str(), &folder) != 0)
        return "";
    const auto id = [](const struct stat& st) { return std::to_string(st.st_dev) + "/" + std::to_string(st.st_ino); };
    const std::string disk = std::to_string(map.st_dev) + "/0";
    long lastData = -1;
    long naming = -1;
    std::vector<long> mapSyncs;
    std::vector<long> folderSyncs;
    for (const std::string& t : run.touched) {
        const std::size_t at = t.rfind('/');
        const std::string what = t.substr(0, t.find('/'));
        const std::string target = t.substr(t.find('/') + 1, at - t.find('/') - 1);
        const long n = std::stol(t.substr(at + 1));
        if (what == "data" && target == id(map))
            lastData = n;
        else if (what == "name" && target == id(folder))
            naming = n;
        else if ((what == "sync" && target == id(map)) || (what == "disk" && target == disk))
            mapSyncs.push_back(n);
        if ((what == "sync" && target == id(folder)) || (what == "disk" && target == disk))
            folderSyncs.push_back(n);
    }
    const auto syncAfter = [](const std::vector<long>& syncs, long n) {
        return std::any_of(syncs.begin(), syncs.end(), [&](long s) { return s > n; });
    };
    const auto syncBetween = [](const std::vector<long>& syncs, long from, long to) {
        return std::any_of(syncs.begin(), syncs.end(), [&](long s) { return s > from && s < to; });
    };
    if (lastData >= 0 && !syncAfter(mapSyncs, lastData))
        return "the map's bytes were not synced after their last change";
    if (lastData >= 0 && naming > lastData && !syncBetween(mapSyncs, lastData, naming))
        return "the map got its name before its bytes were synced";
    if (naming >= 0 && !syncAfter(folderSyncs, naming))
        return "the folder was not synced after the map got its name";
    return "";
}

int OpenDescriptors() { return static_cast<int>(NamesIn("/proc/self/fd", "").size()); }

using FaultParam = std::tuple<FaultKind, Saver, FaultError>;

class MapFileFaultTest : public InFreshFolder<testing::TestWithParam<FaultParam>> {
protected:
    // Saves from the kind's folder, here or in a child process.
    SaveRun SaveFrom(const Scene& scene, const FaultKind& kind, Saver saver, int failAt, const FaultError& error)
    {
        const bool drop = saver == Saver::User && Unprivileged().drop;
        if (chdir(scene.Path(kind.savingIn).c_str()) != 0)
            return {{"setup", strerror(errno)}, {}, {}, {}};
        SaveRun run;
        if (drop || error.how == Fault::Kill) {
            const std::string report =
                RunInChild(drop, [&] { return ReportOf(SaveWithFault(failAt, error.error, error.how)); });
            run = RunOf(report);
        } else {
            const int open = OpenDescriptors();
            run = SaveWithFault(failAt, error.error, error.how);
            EXPECT_EQ(OpenDescriptors(), open) << "a descriptor left open or closed twice";
        }
        EXPECT_EQ(chdir(QFile::encodeName(dir_).constData()), 0);
        return run;
    }
};

TEST_P(MapFileFaultTest, EveryFailingCallLeavesTheEarlierMapOrTheNewOne)
{
    // Named references, not a structured binding: the lambdas below use them.
    const FaultKind& kind = std::get<0>(GetParam());
    const Saver saver = std::get<1>(GetParam());
    const FaultError error = std::get<2>(GetParam());
    if (saver == Saver::Root && geteuid() != 0)
        GTEST_SKIP() << "this case saves as root, which needs root";
    if (kind.writeOnly && geteuid() != 0)
        GTEST_SKIP() << "the test must read a map that the saver may not read, which needs root";

    // The map's file and folder once a save has returned.
    const auto lasting = [&](const Scene& scene, const SaveRun& run) {
        if (kind.newMapAt.empty())
            return std::string();
        const std::string& map = kind.newMapAt.front();
        const std::size_t slash = map.rfind('/');
        return NotLasting(run, scene.Path(map), scene.Path(slash == std::string::npos ? "." : map.substr(0, slash)));
    };

    // The calls of a save without a fault.
    std::vector<std::string> calls;
    {
        Scene scene(dir_, saver);
        kind.arrange(scene);
        ASSERT_FALSE(HasFatalFailure());
        if (!scene.Unsupported().empty())
            GTEST_SKIP() << scene.Unsupported();
        const SaveRun clean = SaveFrom(scene, kind, saver, 0, error);
        ASSERT_EQ(clean.outcome.kind, "") << clean.outcome.message;
        EXPECT_EQ(lasting(scene, clean), "");
        calls = clean.calls;
    }
    ASSERT_FALSE(calls.empty());
    const auto firstNewByte = std::find(calls.begin(), calls.end(), "pwrite") - calls.begin() + 1;
    // Once the new map has its name, or the earlier map's tail is cut off,
    // the earlier map is gone: a failure after that is told over the new map.
    long pastReturn = 0;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == "linkat" || calls[i] == "renameat2" || (calls[i] == "ftruncate" && kind.inPlace))
            pastReturn = static_cast<long>(i) + 1;

    Tally tally;
    for (int n = 1; n <= static_cast<int>(calls.size()); ++n) {
        const std::string& call = calls[static_cast<std::size_t>(n) - 1];
        if (error.how != Fault::Kill && !CanGive(call, error.error))
            continue;
        SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls.size()) + ", " + call + ", fails");
        Scene scene(dir_, saver);
        kind.arrange(scene);
        ASSERT_FALSE(HasFatalFailure());
        const Entries before = Snapshot(dir_);
        const SaveRun run = SaveFrom(scene, kind, saver, n, error);
        const Entries after = Snapshot(dir_);
        const Left left =
            Classify(after, before, WithNewMap(before, kind.newMapAt, scene), kind, run.outcome.kind.empty());

        if (error.how == Fault::Kill) {
            EXPECT_EQ(run.outcome.kind, "died");
            EXPECT_EQ(run.outcome.message, "by signal " + std::to_string(SIGKILL));
        } else {
            ASSERT_GE(run.calls.size(), static_cast<std::size_t>(n));
            // The calls before the fault are those of a clean save.
            EXPECT_EQ(run.calls[static_cast<std::size_t>(n) - 1], call);
            ASSERT_FALSE(run.failed.empty());
            EXPECT_EQ(lasting(scene, run), "") << "the save returned";
            EXPECT_EQ(std::count(run.failed.begin(), run.failed.end(), "closed-twice"), 0)
                << "a descriptor closed twice";
            // These calls change the map or make it last; a save that one of
            // them failed has not worked.
            const std::vector<std::string> mustWork{
                "write", "pwrite", "fallocate", "ftruncate", "fsync", "syncfs", "linkat", "renameat2"};
            if (error.error != EINTR && std::find(mustWork.begin(), mustWork.end(), call) != mustWork.end()) {
                EXPECT_NE(run.outcome.kind, "") << "a failed " << call << " reported as success";
            }
        }

        // A hidden file is left where its removal failed too, or where the
        // save was killed between its link and its rename.
        const bool failedRemoval = std::find(run.failed.begin(), run.failed.end(), "unlinkat") != run.failed.end();
        const bool killedBeforeRename = error.how == Fault::Kill && call == "renameat2" && n > 1
            && calls[static_cast<std::size_t>(n) - 2] == "linkat";
        // Written in place, the earlier map cannot come back where the save
        // was killed once the new bytes were in but before the earlier tail
        // was cut off, where writing the earlier bytes back fails too, and
        // where the saver may not read them and fails once the first new
        // byte is written.
        const bool killedBeforeTheCut = error.how == Fault::Kill && n > firstNewByte;
        const bool cutShort = std::find(run.failed.begin(), run.failed.end(), "half-pwrite") != run.failed.end();
        const bool cannotPutBack =
            (error.how == Fault::FromThenOn || kind.writeOnly) && (n >= firstNewByte || cutShort);

        if (error.error == EINTR) {
            EXPECT_EQ(run.outcome.kind, "") << "a signal is never shown: " << run.outcome.message;
            EXPECT_EQ(left, Left::NewMap);
        } else if (error.how != Fault::Kill) {
            if (run.outcome.kind.empty()) {
                EXPECT_EQ(left, Left::NewMap) << "no message, so the save must have worked";
            } else {
                EXPECT_TRUE(run.outcome.kind == "EFCreateError" || run.outcome.kind == "EWriteError")
                    << run.outcome.kind << ": " << run.outcome.message;
                if (left == Left::NewMap) {
                    EXPECT_TRUE((kind.inPlace && cannotPutBack) || n > pastReturn)
                        << "a message, so the save must not have worked, or the earlier map must be back";
                }
                ExpectFailureMessage(run.outcome, run.failed, {"openat", "fstatat", "fstat", "readlinkat"});
            }
        }

        // What else may be left, and only where.
        ExpectLeft(
            left, after, kind.inPlace && (killedBeforeTheCut || cannotPutBack), failedRemoval || killedBeforeRename);
        tally.Add(left, run.outcome);
    }
    std::cout << kind.name << ", " << error.name << ": " << calls.size() << " calls, " << tally.Text() << "\n";
    RecordProperty("left", tally.Text());
}

// Each kind as root and as the test user, but a kind that holds only for a
// user bound by permission bits: as root that save goes by a rename.
std::vector<FaultParam> FaultParams()
{
    std::vector<FaultParam> params;
    for (const FaultKind& kind : FaultKinds())
        for (Saver saver : {Saver::Root, Saver::User})
            for (const FaultError& error : FaultErrors())
                if (saver == Saver::User || !kind.userOnly)
                    params.emplace_back(kind, saver, error);
    return params;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MapFileFaultTest, testing::ValuesIn(FaultParams()), [](const testing::TestParamInfo<FaultParam>& info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == Saver::Root ? "_AsRoot_" : "_AsUser_") + std::get<2>(info.param).name;
    });

// Where the file system has no unnamed files, or /proc cannot name one (it
// is missing, or belongs to root after a change of user), the new picture
// goes to a hidden file beside the map, and the save still works.
struct HiddenFileCase {
    const char* name;
    SystemCalls (*calls)();
    bool earlierMap;
};

SystemCalls WithoutUnnamedFiles()
{
    SystemCalls calls = InjectedCalls();
    calls.openat = [](int folder, const char* name, int flags, mode_t mode) {
        injector.calls.emplace_back("openat");
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return RealSystemCalls().openat(folder, name, flags, mode);
    };
    return calls;
}

SystemCalls WithoutProc()
{
    SystemCalls calls = InjectedCalls();
    calls.fstatat = [](int folder, const char* name, struct stat* st, int flags) {
        injector.calls.emplace_back("fstatat");
        if (std::string(name).rfind("/proc/", 0) == 0) {
            errno = EACCES;
            return -1;
        }
        return RealSystemCalls().fstatat(folder, name, st, flags);
    };
    return calls;
}

const HiddenFileCase hiddenFileCases[] = {
    {"NoUnnamedFilesFirstSave", WithoutUnnamedFiles, false},
    {"NoUnnamedFilesReplacing", WithoutUnnamedFiles, true},
    {"NoProcFirstSave", WithoutProc, false},
    {"NoProcReplacing", WithoutProc, true},
};

void PrintTo(const HiddenFileCase& c, std::ostream* os) { *os << c.name; }

class MapFileHiddenFileTest : public testing::TestWithParam<HiddenFileCase> {};

TEST_P(MapFileHiddenFileTest, SavesThroughAHiddenFileAndLeavesNoneBehind)
{
    const HiddenFileCase& c = GetParam();
    const QString dir = testing_support::MakeTempDir();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir));
    {
        // The save runs here, as whoever runs the test.
        Scene scene(dir, geteuid() == 0 ? Saver::Root : Saver::User);
        if (c.earlierMap)
            scene.File("1.bmp", EarlierMap(false), 0640);
        ASSERT_FALSE(HasFatalFailure());
        const Entries before = Snapshot(dir);
        injector = {};
        const Outcome outcome = SaveWith(c.calls());
        EXPECT_EQ(outcome.kind, "") << outcome.message;
        EXPECT_EQ(Snapshot(dir), WithNewMap(before, {"1.bmp"}, scene));
        const auto made = [&](const char* call) {
            return std::count(injector.calls.begin(), injector.calls.end(), call);
        };
        EXPECT_EQ(made("linkat"), 0) << "no unnamed file to link";
        EXPECT_EQ(made("renameat2"), 1) << "the hidden file takes the map's name";
    }
    QDir::setCurrent(previous);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapFileHiddenFileTest, testing::ValuesIn(hiddenFileCases),
    [](const testing::TestParamInfo<HiddenFileCase>& info) { return std::string(info.param.name); });

// Another saver takes the name between a first save's look and its link:
// the save then goes on as any later save would, with the same checks.
struct RivalCase {
    const char* name;
    void (*rivalDoes)();
    SystemCalls (*calls)();
    // What the save says; empty where it works.
    const char* said;
    // The mode of 1.bmp afterwards, and the names where the new map shows.
    unsigned mode;
    std::vector<std::string> newMapAt;
};

void RivalFile(unsigned mode)
{
    const QByteArray earlier = EarlierMap(true);
    const int fd = open("1.bmp", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << strerror(errno);
    ASSERT_EQ(write(fd, earlier.constData(), static_cast<std::size_t>(earlier.size())), earlier.size());
    ASSERT_EQ(fchmod(fd, mode), 0);
    close(fd);
}

const RivalCase rivalCases[] = {
    {"ReadOnlyMap", [] { RivalFile(0444); }, InjectedCalls, "Cannot create file 1.bmp", 0444, {}},
    {"ReadOnlyMapHidden", [] { RivalFile(0444); }, WithoutUnnamedFiles, "Cannot create file 1.bmp", 0444, {}},
    {"PrivateMap", [] { RivalFile(0600); }, InjectedCalls, "", 0600, {"1.bmp"}},
    {"PrivateMapHidden", [] { RivalFile(0600); }, WithoutUnnamedFiles, "", 0600, {"1.bmp"}},
    {"MapWithASecondLink",
        [] {
            RivalFile(0640);
            ASSERT_EQ(link("1.bmp", "copy.bmp"), 0);
        },
        InjectedCalls, "", 0640, {"1.bmp", "copy.bmp"}},
};

void PrintTo(const RivalCase& c, std::ostream* os) { *os << c.name; }

using MapFileRivalTest = InFreshFolder<testing::TestWithParam<RivalCase>>;

TEST_P(MapFileRivalTest, ANameTakenMeanwhileIsReplacedAsALaterSaveWould)
{
    const RivalCase& c = GetParam();
    injector = {};
    rival = c.rivalDoes;
    const Outcome outcome = SaveWith(c.calls());
    ASSERT_EQ(rival, nullptr) << "the rival never came";
    EXPECT_EQ(outcome.message, c.said);
    EXPECT_EQ(ModeOf("1.bmp"), c.mode);
    std::vector<std::string> names = NamesIn(QFile::encodeName(dir_).toStdString(), "");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.newMapAt.size() > 1 ? c.newMapAt : std::vector<std::string>{"1.bmp"}) << "no hidden file";
    const std::string shown = c.newMapAt.empty() ? EarlierMap(true).toStdString() : NewMap().toStdString();
    EXPECT_TRUE(ReadBytes("1.bmp") == shown) << "1.bmp holds the wrong map";
    for (const std::string& name : c.newMapAt) {
        EXPECT_TRUE(ReadBytes(name) == shown) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapFileRivalTest, testing::ValuesIn(rivalCases),
    [](const testing::TestParamInfo<RivalCase>& info) { return std::string(info.param.name); });

}  // namespace
