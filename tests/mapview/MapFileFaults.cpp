/*
 * Makes a chosen system call of a map save fail, or ends the process at it, and then judges what
 * the folder holds. The tables of errors and situations supply the cases. A FaultCounter, aimed at
 * one call number, is asked at each call whether that call fails, and SaveWith runs one save with
 * a substitute call table. Classify compares the folder's entries after the run with those before
 * it and those a good save would give. ExpectLeft and ExpectFailureMessage turn the result into
 * test failures.
 */
#include "MapFileFaults.h"

#include <algorithm>
#include <sstream>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace map_file_test {

namespace {

#if defined(_WIN32)
// Both branches define the same names, so the error table and CutShort need no platform checks for
// these three errors.
constexpr int kNoRoom = ERROR_DISK_FULL;
constexpr int kQuota = ERROR_NOT_ENOUGH_QUOTA;
constexpr int kInputOutput = ERROR_IO_DEVICE;

void SetSystemError(int error) { SetLastError(static_cast<DWORD>(error)); }
void EndProcess() { TerminateProcess(GetCurrentProcess(), kEndedStatus); }
#else
constexpr int kNoRoom = ENOSPC;
constexpr int kQuota = EDQUOT;
constexpr int kInputOutput = EIO;

void SetSystemError(int error) { errno = error; }
// SIGKILL cannot be caught, so no destructor or exit handler gets to tidy the folder first.
void EndProcess() { raise(SIGKILL); }
#endif

}  // namespace

const std::vector<FaultError>& FaultErrors()
{
    static const std::vector<FaultError> errors = [] {
        std::vector<FaultError> all{{"NoRoom", kNoRoom, Fault::Once}, {"NoRoomFromThenOn", kNoRoom, Fault::FromThenOn},
            {"Quota", kQuota, Fault::Once}, {"QuotaFromThenOn", kQuota, Fault::FromThenOn},
            {"InputOutput", kInputOutput, Fault::Once}, {"InputOutputFromThenOn", kInputOutput, Fault::FromThenOn}};
#if !defined(_WIN32)
        // Windows' calls are not interrupted by signals.
        all.push_back({"Signal", EINTR, Fault::Once});
#endif
        // The error is 0 because the process ends before FailHere would set one.
        all.push_back({"Kill", 0, Fault::Kill});
        return all;
    }();
    return errors;
}

void PrintTo(const FaultError& e, std::ostream* os) { *os << e.name; }

bool FaultCounter::FailHere(const std::string& call)
{
    // Recorded before the decision, so the number counts from 1 and includes this call.
    calls.push_back(call);
    const int number = static_cast<int>(calls.size());
    if (failAt == 0 || number < failAt)
        return false;
    if (number == failAt && how == Fault::Kill)
        EndProcess();
    // The aimed call fails without asking canGive; later ones fail only under FromThenOn and with
    // its consent. Aimed at 3, calls 1 and 2 work, 3 fails, and 4 fails only if canGive accepts
    // it. A null canGive lets the later ones work.
    const bool fails = number == failAt || (how == Fault::FromThenOn && canGive && canGive(call, error));
    if (fails) {
        failed.push_back(call);
        // Set last, so that recording the name cannot disturb errno.
        SetSystemError(error);
    }
    return fails;
}

// Call it only after FailHere has returned true for the same write: it counts nothing itself and
// renames the entry FailHere added to failed.
bool FaultCounter::CutShort(std::size_t size)
{
    const int number = static_cast<int>(calls.size());
    // Half of a size below 2 would be 0 bytes, which is no partial write.
    if (number != failAt || how == Fault::Kill || error == kInputOutput || size < 2)
        return false;
#if !defined(_WIN32)
    if (error == EINTR)
        return false;
#endif
    failed.back() = "half-" + failed.back();
    // Aimed at call 5, a 4096-byte write moves 2048 bytes, and FailHere then returns true for call
    // 6.
    ++failAt;
    return true;
}

const std::vector<FaultKind>& FaultKinds()
{
    static const std::vector<FaultKind> kinds{
        {"FirstSave", [](Scene&) {}, {"1.bmp"}, false},
        {"ReplacesOwnFile", [](Scene& s) { s.File("1.bmp", EarlierMap(false), 0640); }, {"1.bmp"}, false},
        // The earlier map is longer than the new one: its tail is cut off last.
        {"InPlaceBesideASecondLink",
            [](Scene& s) {
                s.File("1.bmp", EarlierMap(false) + QByteArray(4096, 'x'), 0640);
                // Both names share one file, so a rename over 1.bmp would leave the earlier map in
                // copy.bmp.
                s.HardLink("copy.bmp", "1.bmp");
            },
            {"1.bmp", "copy.bmp"}, true},
        // The earlier map is shorter than the new one: the room past its end is
        // reserved first.
        {"InPlaceInAnUnwritableFolder",
            [](Scene& s) {
                s.Folder("maps");
                s.File("maps/1.bmp", EarlierMap(true), 0644);
                // Comes last, since the file could not be made once the folder refuses new names.
                s.Mode("maps", 0555);
            },
            {"maps/1.bmp"}, true, "maps", true},
        {"InPlaceWriteOnlyFile",
            [](Scene& s) {
                s.Folder("maps");
                s.File("maps/1.bmp", EarlierMap(true), 0200);
                s.Mode("maps", 0555);
            },
            {"maps/1.bmp"}, true, "maps", true, true},
        {"ThroughALink",
            [](Scene& s) {
                s.Folder("maps");
                s.File("maps/real.bmp", EarlierMap(false), 0640);
                s.Link("1.bmp", "maps/real.bmp");
            },
            {"maps/real.bmp"}, false},
        {"OntoADevice", [](Scene& s) { s.Link("1.bmp", "/dev/null"); }, {}, false},
        // A failed copy of any of these must not let the rename go on without it.
        {"AccessListAttributeAndFlag", ArrangeAccessListAttributeAndFlag, {"1.bmp"}, false},
    };
    return kinds;
}

void PrintTo(const FaultKind& k, std::ostream* os) { *os << k.name; }

const char* NameOf(Left left)
{
    switch (left) {
    case Left::EarlierMap:
        return "the earlier map";
    case Left::NewMap:
        return "the new map";
    case Left::TornMap:
        return "a torn map";
    case Left::StrayFile:
        return "a stray file";
    case Left::Other:
        break;
    }
    return "something else";
}

Left Classify(
    const Entries& after, const Entries& before, const Entries& withNewMap, const FaultKind& kind, bool worked)
{
    // A device keeps nothing to compare.
    if (after == before && after == withNewMap)
        return worked ? Left::NewMap : Left::EarlierMap;
    // The test for both being equal has to come first, or a save to a device that worked would
    // count as the earlier map.
    if (after == before)
        return Left::EarlierMap;
    if (after == withNewMap)
        return Left::NewMap;
    // The same names, the maps' bytes aside.
    Entries mapsAside = after;
    for (const std::string& name : kind.newMapAt)
        mapsAside[name].content = before.count(name) ? before.at(name).content : "";
    if (mapsAside == before)
        return Left::TornMap;
    // One more name than before, and it is hidden.
    if (after.size() == before.size() + 1 || after.size() == withNewMap.size() + 1) {
        Entries known = after;
        for (auto it = known.begin(); it != known.end();) {
            const std::size_t slash = it->first.rfind('/');
            // In "maps/.x" the slash is at 4, so the character at 5 decides; without a slash it is
            // the first.
            const bool hidden = it->first[slash == std::string::npos ? 0 : slash + 1] == '.';
            it = hidden && !before.count(it->first) ? known.erase(it) : std::next(it);
        }
        // A stray file may lie beside either map, so both are tried.
        if (known == before || known == withNewMap)
            return Left::StrayFile;
    }
    return Left::Other;
}

Outcome SaveWith(const SystemCalls& calls)
{
    const SystemCalls real = ReplaceSaveCalls(calls);
    const Outcome outcome = Save(NewPicture(), 32, "1.bmp");
    ReplaceSaveCalls(real);
    return outcome;
}

void ExpectFailureMessage(
    const Outcome& outcome, const std::vector<std::string>& failed, const std::vector<std::string>& makingCalls)
{
    if (outcome.kind != "EFCreateError") {
        EXPECT_EQ(outcome.message, "Stream write error");
        return;
    }
    EXPECT_EQ(outcome.message, "Cannot create file 1.bmp");
    // One-way check: a making call may fail and the save still report a write error. An empty
    // failed list does not pass.
    EXPECT_TRUE(std::any_of(failed.begin(), failed.end(), [&](const std::string& call) {
        return std::find(makingCalls.begin(), makingCalls.end(), call) != makingCalls.end();
    })) << "only a failure to look up, open or make the file is a file that cannot be created";
}

void ExpectLeft(Left left, const Entries& after, bool tornAllowed, bool strayAllowed)
{
    switch (left) {
    case Left::EarlierMap:
    case Left::NewMap:
        break;
    case Left::TornMap:
        EXPECT_TRUE(tornAllowed) << "a torn map where the earlier bytes could be put back";
        break;
    case Left::StrayFile:
        EXPECT_TRUE(strayAllowed) << "a stray file that could have been removed";
        break;
    case Left::Other:
        ADD_FAILURE() << "the folder holds neither map: " << testing::PrintToString(after);
        break;
    }
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& word : words) {
        if (!out.empty())
            out.push_back(' ');
        out.append(word);
    }
    return out;
}

// Undoes Joined as long as no word is empty or contains whitespace; empty text gives no words.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

}  // namespace map_file_test
