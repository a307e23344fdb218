// Every call that the Windows save makes, made to fail in turn, as the Linux
// fault test does with its calls: the first, then the second, and so on until
// a save runs through with no call left to fail. Each error is one that the
// call can give: a full disk, a quota, an input/output error, once or from
// then on; and the process ended at that call, in a child process. After each
// run the message must be one that the user may see (none where the save must
// work), no handle may be left open, and the folder must hold the earlier map
// or the new one and nothing else, but where the kind allows it: a file
// written in place whose earlier bytes cannot be put back, and the hidden file
// of a save ended between its last flush and its rename.

#include "MapFileFaults.h"
#include "MapFileScene.h"
#include "forms/SysUtils.h"
#include "mapview/mapfile/SystemCalls.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace map_file_test;

// The calls that can give an error. Making a path whole is text alone.
bool CanGive(const std::string& call, int error)
{
    if (call == "getFullPathName")
        return false;
    static const std::vector<std::string> noRoom{"createFile", "writeFile", "setFileInformation:basic",
        "setFileInformation:go", "setFileInformation:keep", "setFileInformation:allocation", "setFileInformation:end",
        "flushFileBuffers", "moveFile", "replaceFile"};
    if (error == ERROR_DISK_FULL || error == ERROR_NOT_ENOUGH_QUOTA)
        return std::find(noRoom.begin(), noRoom.end(), call) != noRoom.end();
    return call != "closeHandle";
}

struct Injector : FaultCounter {
    // The handles that the save opened and has not closed yet.
    OpenFiles<HANDLE> open;
} injector;

std::string InformationCall(FILE_INFO_BY_HANDLE_CLASS what, LPVOID info)
{
    switch (what) {
    case FileBasicInfo:
        return "setFileInformation:basic";
    case FileDispositionInfo:
        return static_cast<FILE_DISPOSITION_INFO*>(info)->DeleteFile ? "setFileInformation:go"
                                                                     : "setFileInformation:keep";
    case FileAllocationInfo:
        return "setFileInformation:allocation";
    case FileEndOfFileInfo:
        return "setFileInformation:end";
    default:
        return "setFileInformation:other";
    }
}

#define INJECTED(call, failure)                                                                                        \
    [](auto... args) {                                                                                                 \
        if (injector.FailHere(#call))                                                                                  \
            return decltype(RealSystemCalls().call(args...))(failure);                                                 \
        return RealSystemCalls().call(args...);                                                                        \
    }

SystemCalls InjectedCalls()
{
    SystemCalls calls = RealSystemCalls();
    calls.getFullPathName = INJECTED(getFullPathName, 0);
    calls.getFileAttributes = INJECTED(getFileAttributes, INVALID_FILE_ATTRIBUTES);
    calls.createFile = [](LPCWSTR name, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                           DWORD flags, HANDLE model) {
        if (injector.FailHere("createFile"))
            return INVALID_HANDLE_VALUE;
        const HANDLE file = RealSystemCalls().createFile(name, access, sharing, security, disposition, flags, model);
        if (file != INVALID_HANDLE_VALUE)
            injector.open.Opened(file);
        return file;
    };
    calls.closeHandle = [](HANDLE file) {
        injector.open.Closed(file, injector.failed);
        const BOOL closed = RealSystemCalls().closeHandle(file);
        return injector.FailHere("closeHandle") ? FALSE : closed;
    };
    calls.getFileInformation = INJECTED(getFileInformation, FALSE);
    calls.readFile = INJECTED(readFile, FALSE);
    calls.writeFile = [](HANDLE file, LPCVOID data, DWORD size, LPDWORD done, LPOVERLAPPED at) {
        if (!injector.FailHere("writeFile"))
            return RealSystemCalls().writeFile(file, data, size, done, at);
        return injector.CutShort(size) ? RealSystemCalls().writeFile(file, data, size / 2, done, at) : FALSE;
    };
    calls.setFileInformation = [](HANDLE file, FILE_INFO_BY_HANDLE_CLASS what, LPVOID info, DWORD size) {
        if (injector.FailHere(InformationCall(what, info)))
            return FALSE;
        return RealSystemCalls().setFileInformation(file, what, info, size);
    };
    calls.flushFileBuffers = INJECTED(flushFileBuffers, FALSE);
    calls.moveFile = INJECTED(moveFile, FALSE);
    calls.replaceFile = INJECTED(replaceFile, FALSE);
    calls.deleteFile = INJECTED(deleteFile, FALSE);
    return calls;
}

#undef INJECTED

struct SaveRun {
    Outcome outcome;
    std::vector<std::string> calls;
    std::vector<std::string> failed;
    std::size_t leftOpen = 0;
};

SaveRun SaveWithFault(int failAt, int error, Fault how)
{
    injector = {};
    injector.Aim(failAt, error, how, CanGive);
    const Outcome outcome = SaveWith(InjectedCalls());
    return {outcome, injector.calls, injector.failed, injector.open.Count()};
}

// The child's side: a save in the current folder that ends at the call the
// parent names. Only run as that child.
TEST(MapFileWindowsSaveChild, SavesAndEndsAtTheNamedCall)
{
    const char* call = std::getenv("MAZEMAP_END_SAVE_AT");
    if (!call)
        GTEST_SKIP() << "run by the fault test as a child process, which it ends at a call of the save";
    // It starts elsewhere: the tests' start leaves a folder of its own.
    ASSERT_TRUE(EnterFolder(std::getenv("MAZEMAP_SAVE_IN")));
    const SaveRun run = SaveWithFault(std::atoi(call), 0, Fault::Kill);
    std::cout << "save-said:" << run.outcome.kind << "\n";
}

// Runs this program again as a child that saves in folder and ends at call n.
Outcome SaveEndedAt(const QString& folder, int n)
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MAZEMAP_END_SAVE_AT", QString::number(n));
    environment.insert("MAZEMAP_SAVE_IN", folder);
    child.setProcessEnvironment(environment);
    static const QString startsIn = testing_support::MakeTempDir();
    child.setWorkingDirectory(startsIn);
    child.start(QString::fromWCharArray(self, static_cast<int>(length)),
        {"--gtest_filter=MapFileWindowsSaveChild.SavesAndEndsAtTheNamedCall"});
    if (!child.waitForFinished(60000))
        return {"setup", "the saving process did not end"};
    if (child.exitCode() == kEndedStatus)
        return {"died", "at its call"};
    return {"setup", "the saving process was not ended: " + child.readAllStandardOutput().toStdString()};
}

using FaultParam = std::tuple<FaultKind, FaultError>;

class MapFileWindowsFaultTest : public InFreshFolder<testing::TestWithParam<FaultParam>> {
protected:
    SaveRun SaveFrom(const Scene& scene, const FaultKind& kind, int failAt, const FaultError& error)
    {
        if (error.how == Fault::Kill)
            return {SaveEndedAt(QString::fromStdString(scene.Path(kind.savingIn)), failAt), {}, {}, 0};
        if (!EnterFolder(scene.Path(kind.savingIn)))
            return {{"setup", "cannot enter the folder"}, {}, {}, 0};
        const SaveRun run = SaveWithFault(failAt, error.error, error.how);
        EXPECT_TRUE(QDir::setCurrent(dir_));
        return run;
    }
};

std::size_t IndexOf(const std::vector<std::string>& calls, const std::string& call)
{
    return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin()) + 1;
}

bool Any(const std::vector<std::string>& calls, const std::vector<std::string>& these)
{
    return std::any_of(calls.begin(), calls.end(),
        [&](const std::string& call) { return std::find(these.begin(), these.end(), call) != these.end(); });
}

TEST_P(MapFileWindowsFaultTest, EveryFailingCallLeavesTheEarlierMapOrTheNewOne)
{
    const FaultKind& kind = std::get<0>(GetParam());
    const FaultError error = std::get<1>(GetParam());
    if (kind.userOnly)
        GTEST_SKIP() << "this kind needs a folder that the saver may not write, which is Linux's own here";

    std::vector<std::string> calls;
    {
        Scene scene(dir_, Saver::User);
        kind.arrange(scene);
        ASSERT_FALSE(HasFatalFailure());
        if (!scene.Unsupported().empty())
            GTEST_SKIP() << scene.Unsupported();
        const SaveRun clean = SaveFrom(scene, kind, 0, FaultError{"None", 0, Fault::Once});
        ASSERT_EQ(clean.outcome.kind, "") << clean.outcome.message;
        EXPECT_EQ(clean.leftOpen, 0u);
        calls = clean.calls;
    }
    ASSERT_FALSE(calls.empty());
    // The calls that give the map its name, or cut the earlier map's tail:
    // a failure after them is told over the new map.
    std::size_t pastReturn = 0;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == "moveFile" || calls[i] == "replaceFile"
            || (calls[i] == "setFileInformation:end" && kind.inPlace))
            pastReturn = i + 1;
    const std::size_t firstNewByte = IndexOf(calls, "writeFile");
    const std::size_t kept = IndexOf(calls, "setFileInformation:keep");

    Tally tally;
    for (int n = 1; n <= static_cast<int>(calls.size()); ++n) {
        const std::size_t at = static_cast<std::size_t>(n);
        const std::string& call = calls[at - 1];
        if (error.how != Fault::Kill && !CanGive(call, error.error))
            continue;
        SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls.size()) + ", " + call + ", fails");
        Scene scene(dir_, Saver::User);
        kind.arrange(scene);
        ASSERT_FALSE(HasFatalFailure());
        const Entries before = Snapshot(dir_);
        const SaveRun run = SaveFrom(scene, kind, n, error);
        const Entries after = Snapshot(dir_);
        const Left left =
            Classify(after, before, WithNewMap(before, kind.newMapAt, scene), kind, run.outcome.kind.empty());

        if (error.how == Fault::Kill) {
            EXPECT_EQ(run.outcome.kind, "died") << run.outcome.message;
        } else {
            ASSERT_GE(run.calls.size(), at);
            EXPECT_EQ(run.calls[at - 1], call);
            EXPECT_EQ(run.leftOpen, 0u) << "a handle left open";
            EXPECT_EQ(std::count(run.failed.begin(), run.failed.end(), "closed-twice"), 0) << "a handle closed twice";
            // These calls write the map or give it its name; a save that
            // one of them failed has not worked.
            const std::vector<std::string> mustWork{"writeFile", "flushFileBuffers", "moveFile", "replaceFile"};
            if (std::find(mustWork.begin(), mustWork.end(), call) != mustWork.end()) {
                EXPECT_NE(run.outcome.kind, "") << "a failed " << call << " reported as success";
            }
            if (run.outcome.kind.empty()) {
                EXPECT_EQ(left, Left::NewMap) << "no message, so the save must have worked";
            } else {
                EXPECT_TRUE(run.outcome.kind == "EFCreateError" || run.outcome.kind == "EWriteError")
                    << run.outcome.kind << ": " << run.outcome.message;
            }
        }

        const bool failedRemoval = Any(run.failed, {"deleteFile"});
        const bool cutShort = Any(run.failed, {"half-writeFile"});
        const bool cannotPutBack = error.how == Fault::FromThenOn && (at >= firstNewByte || cutShort);
        // The hidden file goes with the process but just after it is made
        // and from its last flush on, until it has the map's name.
        const bool endedBeforeMark = error.how == Fault::Kill && call == "setFileInformation:go";
        const bool endedBeforeRename = error.how == Fault::Kill && at > kept && at <= pastReturn && !kind.inPlace;
        const bool endedBeforeTheCut = error.how == Fault::Kill && at > firstNewByte;
        if (!run.outcome.kind.empty() && error.how != Fault::Kill) {
            if (left == Left::NewMap) {
                EXPECT_TRUE((kind.inPlace && cannotPutBack) || at > pastReturn)
                    << "a message, so the save must not have worked, or the earlier map must be back";
            }
            ExpectFailureMessage(run.outcome, run.failed,
                {"getFullPathName", "getFileAttributes", "createFile", "getFileInformation", "setFileInformation:go"});
        }
        ExpectLeft(left, after, kind.inPlace && (endedBeforeTheCut || cannotPutBack),
            failedRemoval || endedBeforeMark || endedBeforeRename);
        tally.Add(left, run.outcome);
    }
    std::cout << kind.name << ", " << error.name << ": " << calls.size() << " calls, " << tally.Text() << "\n";
    RecordProperty("left", tally.Text());
}

INSTANTIATE_TEST_SUITE_P(Faults, MapFileWindowsFaultTest,
    testing::Combine(testing::ValuesIn(FaultKinds()), testing::ValuesIn(FaultErrors())),
    [](const testing::TestParamInfo<FaultParam>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace

namespace {

using namespace map_file_test;

// Another saver takes the name between a first save's look and its move:
// the save then goes on as any later save would, with the same checks.
struct RivalCase {
    const char* name;
    bool readOnly;
    bool secondLink;
    // What the save says; empty where it works.
    const char* said;
};

const RivalCase rivalCases[] = {
    {"ReadOnlyMap", true, false, "Cannot create file 1.bmp"},
    {"WritableMap", false, false, ""},
    {"MapWithASecondLink", false, true, ""},
};

void PrintTo(const RivalCase& c, std::ostream* os) { *os << c.name; }

const RivalCase* rival = nullptr;

void RivalSaves(const RivalCase& c)
{
    QFile file("1.bmp");
    ASSERT_TRUE(file.open(QIODevice::NewOnly));
    ASSERT_EQ(file.write(EarlierMap(true)), EarlierMap(true).size());
    file.close();
    if (c.secondLink) {
        ASSERT_TRUE(CreateHardLinkW(L"copy.bmp", L"1.bmp", nullptr));
    }
    if (c.readOnly) {
        ASSERT_TRUE(SetFileAttributesW(L"1.bmp", FILE_ATTRIBUTE_READONLY));
    }
}

using MapFileWindowsRivalTest = InFreshFolder<testing::TestWithParam<RivalCase>>;

TEST_P(MapFileWindowsRivalTest, ANameTakenMeanwhileIsReplacedAsALaterSaveWould)
{
    const RivalCase& c = GetParam();
    rival = &c;
    SystemCalls calls = InjectedCalls();
    calls.moveFile = [](LPCWSTR from, LPCWSTR to, DWORD flags) {
        if (const RivalCase* c = std::exchange(rival, nullptr))
            RivalSaves(*c);
        return RealSystemCalls().moveFile(from, to, flags);
    };
    injector = {};
    const Outcome outcome = SaveWith(calls);
    ASSERT_EQ(rival, nullptr) << "the rival never came";
    EXPECT_EQ(outcome.message, c.said);
    std::vector<std::string> names{"1.bmp"};
    if (c.secondLink)
        names.push_back("copy.bmp");
    EXPECT_EQ(Names(Snapshot(dir_)), names) << "no hidden file";
    const QByteArray shown = c.readOnly ? EarlierMap(true) : NewMap();
    for (const std::string& name : names) {
        EXPECT_TRUE(ReadAll(QString::fromStdString(name)) == shown) << name << " holds the wrong map";
    }
    SetFileAttributesW(L"1.bmp", FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapFileWindowsRivalTest, testing::ValuesIn(rivalCases),
    [](const testing::TestParamInfo<RivalCase>& info) { return std::string(info.param.name); });

}  // namespace
