// A run filled with a few overlapping stores sets its pixels and no other.

#include "mapview/painter/PixelRuns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Fills runs of 0 to 21 pixels at four neighbouring offsets and then checks the whole buffer, so a
// store straying past either end shows.
TEST(PixelRuns, FillEveryPixelOfTheRunAndNoOther)
{
    constexpr std::uint32_t kOld = 0x11111111u;
    constexpr std::uint32_t kNew = 0x00ABCDEFu;
    for (int length = 0; length <= 21; ++length) {
        for (int start = 0; start < 4; ++start) {
            // At least eight old pixels lie on each side: the furthest run, start 3 and length 21,
            // covers 11 to 31 of 0 to 39.
            std::vector<std::uint32_t> line(40, kOld);
            painting::FillRun(line.data() + 8 + start, length, kNew);
            for (int x = 0; x < static_cast<int>(line.size()); ++x) {
                const bool inside = x >= 8 + start && x < 8 + start + length;
                ASSERT_EQ(line[x], inside ? kNew : kOld) << "length " << length << ", start " << start << ", x " << x;
            }
        }
    }
}
