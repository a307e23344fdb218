#pragma once
// What the tests expect of each of the eight directions, in their fixed order
// (north-west, north, north-east, west, east, south-west, south, south-east):
// the steps of the shared fixture, and the message of the move.

#include "DirectionSteps.h"

namespace testing_support {

struct DirectionRow : DirectionStep {
    const char* message;
};

inline constexpr DirectionRow kDirectionRows[8] = {
    {kDirectionSteps[0], "Вы переместилися по Северо-западному тунелю."},
    {kDirectionSteps[1], "Вы переместилися по Северому тунелю."},
    {kDirectionSteps[2], "Вы переместилися по Северо-восточному тунелю."},
    {kDirectionSteps[3], "Вы переместилися по Западному тунелю."},
    {kDirectionSteps[4], "Вы переместилися по Восточному тунелю."},
    {kDirectionSteps[5], "Вы переместилися по Юго-западному тунелю."},
    {kDirectionSteps[6], "Вы переместилися по Южному тунелю."},
    {kDirectionSteps[7], "Вы переместилися по Юго-восточному тунелю."},
};

// Direction k, 1 to 8, as the controls number them.
inline constexpr const DirectionRow& Direction(int k) { return kDirectionRows[k - 1]; }

inline constexpr const char* kNoTunnel = "Невыбрали тунель";
inline constexpr const char* kNoDirection = "Невыбрали ниодного напраления";
inline constexpr const char* kMismatch = "Тунель несовпадает с направлением";

}  // namespace testing_support
