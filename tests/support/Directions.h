#pragma once
// What the tests expect of each of the eight directions, in their fixed order
// (north-west, north, north-east, west, east, south-west, south, south-east).

namespace testing_support {

struct DirectionRow {
    const char* name;
    int stepX, stepY;    // the move to the next room
    int arrowX, arrowY;  // a passage arrow's end, from the room's centre
    const char* message;
};

inline constexpr DirectionRow kDirectionRows[8] = {
    {"NorthWest", -42, 53, -20, 25, "Вы переместилися по Северо-западному тунелю."},
    {"North", 0, 53, 0, 25, "Вы переместилися по Северому тунелю."},
    {"NorthEast", 42, 53, 20, 25, "Вы переместилися по Северо-восточному тунелю."},
    {"West", -42, 0, -20, 0, "Вы переместилися по Западному тунелю."},
    {"East", 42, 0, 20, 0, "Вы переместилися по Восточному тунелю."},
    {"SouthWest", -42, -53, -20, -25, "Вы переместилися по Юго-западному тунелю."},
    {"South", 0, -53, 0, -25, "Вы переместилися по Южному тунелю."},
    {"SouthEast", 42, -53, 20, -25, "Вы переместилися по Юго-восточному тунелю."},
};

// Direction k, 1 to 8, as the controls number them.
inline constexpr const DirectionRow& Direction(int k) { return kDirectionRows[k - 1]; }

inline constexpr const char* kNoTunnel = "Невыбрали тунель";
inline constexpr const char* kNoDirection = "Невыбрали ниодного напраления";
inline constexpr const char* kMismatch = "Тунель несовпадает с направлением";

}  // namespace testing_support
