#pragma once
// What the fault tests of every system share: the kinds of save that they
// fail call by call, the errors they fail them with, the count of the calls,
// what a run may leave in the folder, and a tally of it.

#include "MapFileScene.h"
#include "mapview/mapfile/SystemCalls.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace map_file_test {

enum class Fault {
    Once,        // the one call fails; the calls after it work
    FromThenOn,  // that call and every later one that can give the error fail
    Kill,        // the process is ended just before that call
};

// An error as the system gives it (errno, GetLastError), and how it comes.
struct FaultError {
    const char* name;
    int error;
    Fault how;
};

// This system's: no room, a quota and an input/output error, each once and
// from then on; on Linux a signal; and the end of the process.
const std::vector<FaultError>& FaultErrors();
void PrintTo(const FaultError& e, std::ostream* os);

#if defined(_WIN32)
// The exit status of a process ended at its call.
constexpr int kEndedStatus = 57;
#endif

// The calls that one save made, as a fault test counts them, and which of
// them it had fail. The table of calls holds plain functions, so each test
// keeps one counter of the process's own.
struct FaultCounter {
    int failAt = 0;  // 0: none
    int error = 0;
    Fault how = Fault::Once;
    // Which calls can give which error; the others never fail from then on.
    bool (*canGive)(const std::string& call, int error) = nullptr;
    std::vector<std::string> calls;
    std::vector<std::string> failed;

    // The call to fail (1 for the first, 0 for none), with what and how.
    void Aim(int call, int withError, Fault way, bool (*given)(const std::string&, int))
    {
        failAt = call;
        error = withError;
        how = way;
        canGive = given;
    }
    // Counts the call; true, with the system's error set, where it is to
    // fail. The process ends here where it is to end before this call.
    bool FailHere(const std::string& call);
    // A disk that fills up or a quota that runs out does so at some byte:
    // the write that meets it writes the first half of its size and returns
    // that much, and the call after it fails. True where the write that just
    // failed is to move that half instead; an input/output error or a signal
    // fails it at once.
    bool CutShort(std::size_t size);
};

// The files that a save opened and has not closed yet, by descriptor or
// handle; one closed that is not open counts as a failed call,
// "closed-twice": closing one twice could close another part's file.
template <class Handle>
class OpenFiles {
public:
    void Opened(Handle handle) { open_.push_back(handle); }
    void Closed(Handle handle, std::vector<std::string>& failed)
    {
        const auto open = std::find(open_.begin(), open_.end(), handle);
        if (open == open_.end())
            failed.emplace_back("closed-twice");
        else
            open_.erase(open);
    }
    std::size_t Count() const { return open_.size(); }

private:
    std::vector<Handle> open_;
};

struct FaultKind {
    const char* name;
    void (*arrange)(Scene&);
    // Where the new map shows once the save works.
    std::vector<std::string> newMapAt;
    // The save writes the earlier file in place.
    bool inPlace;
    const char* savingIn = ".";
    // The situation holds only for a user bound by permission bits.
    bool userOnly = false;
    // The saver may write the earlier map but not read it, so it has no
    // bytes to put back.
    bool writeOnly = false;
};

// The kinds of save, each in a situation that a scene makes; a system that
// cannot make one skips it.
const std::vector<FaultKind>& FaultKinds();
void PrintTo(const FaultKind& k, std::ostream* os);

// What a run left in the folder.
enum class Left { EarlierMap, NewMap, TornMap, StrayFile, Other };

const char* NameOf(Left left);
// What a run left: after it, before it and with the new map at the kind's
// places; worked says the save reported no error.
Left Classify(
    const Entries& after, const Entries& before, const Entries& withNewMap, const FaultKind& kind, bool worked);

// How many runs left what, for the test's output.
struct Tally {
    int runs = 0;
    std::map<std::string, int> left;

    void Add(Left what, const Outcome& outcome)
    {
        ++runs;
        std::string shown = NameOf(what);
        if (!outcome.kind.empty() && outcome.kind != "died")
            shown.append(" with \"").append(outcome.message).append(".\"");
        ++left[shown];
    }
    std::string Text() const
    {
        std::string text = std::to_string(runs);
        text.append(" calls failed:");
        for (const auto& [what, count] : left)
            text.append(" ").append(std::to_string(count)).append(" left ").append(what).append(";");
        return text;
    }
};

// Saves the new picture as 1.bmp with the given calls in place of the
// system's own, which are put back after.
Outcome SaveWith(const SystemCalls& calls);

// What a failed save said: "Cannot create file 1.bmp" only where one of the
// calls that look up, open or make the file failed, else "Stream write error".
void ExpectFailureMessage(
    const Outcome& outcome, const std::vector<std::string>& failed, const std::vector<std::string>& makingCalls);
// What a run left: the earlier map or the new one, and a torn map or a
// stray file only where the case allows it.
void ExpectLeft(Left left, const Entries& after, bool tornAllowed, bool strayAllowed);

std::string Joined(const std::vector<std::string>& words);
std::vector<std::string> Split(const std::string& text);

}  // namespace map_file_test
