#pragma once
// What the fault tests of every system share: the kinds of save that they
// fail call by call, what a run may leave in the folder, and a tally of it.

#include "MapFileScene.h"

#include <map>
#include <string>
#include <vector>

namespace map_file_test {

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

std::string Joined(const std::vector<std::string>& words);
std::vector<std::string> Split(const std::string& text);

}  // namespace map_file_test
