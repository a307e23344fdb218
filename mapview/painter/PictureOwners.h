#pragma once
// The owners of a kept picture's pixels, shared by the chart that keeps the
// picture and the painter's passes that fill them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

// An owner for every pixel, all none at first. A new size takes fresh memory,
// which the system hands out as zeros without their being written, so that
// a fresh process's first picture pays only for the pixels that marks cover;
// the same size again is cleared in place.
class OwnerPixels {
public:
    void AssignZeros(std::size_t count)
    {
        if (cells_ && count == count_) {
            std::fill_n(cells_.get(), count, 0u);
            return;
        }
        // As a vector's assign: when there is no memory, the earlier owners stay.
        void* fresh = std::calloc(std::max<std::size_t>(count, 1), sizeof(std::uint32_t));
        if (!fresh)
            throw std::bad_alloc();
        cells_.reset(static_cast<std::uint32_t*>(fresh));
        count_ = count;
    }
    std::uint32_t* data() { return cells_.get(); }
    std::size_t size() const { return count_; }

private:
    struct Free {
        void operator()(std::uint32_t* cells) const { std::free(cells); }
    };
    std::unique_ptr<std::uint32_t[], Free> cells_;
    std::size_t count_ = 0;
};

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
    OwnerPixels pixels;
};
