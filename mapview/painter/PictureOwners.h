#pragma once
// The owners of a kept picture's pixels, shared by the chart that keeps the
// picture and the painter's passes that fill them.

#include <cstddef>
#include <cstdint>
#include <vector>

// Which point shows at each pixel of a kept picture, so that points added
// later can be painted over it alone: 0 for none, else the series' place in
// the chart plus one in the top four bits and the point's id below.
struct PictureOwners {
    static constexpr int kIdBits = 28;
    static constexpr std::uint32_t kIdMask = (1u << kIdBits) - 1;
    static constexpr int kMaxSeries = 15;
    static std::uint32_t TagOf(int slot) { return static_cast<std::uint32_t>(slot + 1) << kIdBits; }
    static int SlotOf(std::uint32_t tag) { return static_cast<int>(tag >> kIdBits) - 1; }
    // False when the picture was drawn without them or they cannot hold its points.
    bool valid = false;
    std::ptrdiff_t stride = 0;
    std::vector<std::uint32_t> pixels;
};
