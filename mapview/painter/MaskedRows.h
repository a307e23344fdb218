#pragma once
// The pixels of a small shape as rows of up to sixteen pixels, each row a
// mask from its first pixel. A row is written four pixels at a time: read,
// set where the mask is and written back, so that a row of short runs
// costs a few plain stores and no loop that ends at a different place for
// each run. Writing back what was read leaves the pixels outside the mask
// as they were; the caller keeps every pixel written inside the image.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace painting {

class MaskedRows {
public:
    static constexpr int kWidest = 16;

    // Makes the rows of runs (dy, x0, x1, inclusive, relative to the start
    // pixel) for images of this stride; none when a row is wider than kWidest.
    template <class Runs>
    void Make(const Runs& runs, std::ptrdiff_t stride)
    {
        rows_.clear();
        chunks_ = 0;
        right_ = 0;
        stride_ = stride;
        struct Extent {
            int dy, x0, x1;
        };
        std::vector<Extent> extents;
        for (const auto& run : runs) {
            auto row = std::find_if(extents.begin(), extents.end(), [&](const Extent& e) { return e.dy == run.dy; });
            if (row == extents.end())
                extents.push_back({run.dy, run.x0, run.x1});
            else
                *row = {row->dy, std::min<int>(row->x0, run.x0), std::max<int>(row->x1, run.x1)};
        }
        int widest = 0;
        for (const Extent& e : extents)
            widest = std::max(widest, e.x1 - e.x0 + 1);
        if (extents.empty() || widest > kWidest)
            return;
        chunks_ = (widest + 3) / 4;
        for (const Extent& e : extents) {
            std::uint32_t bits = 0;
            for (const auto& run : runs)
                if (run.dy == e.dy)
                    for (int x = run.x0; x <= run.x1; ++x)
                        bits |= std::uint32_t{1} << (x - e.x0);
            rows_.push_back({static_cast<std::int32_t>(e.dy * stride + e.x0), bits});
            right_ = std::max(right_, e.x0 + 4 * chunks_ - 1);
        }
    }

    // Whether the rows are made for this stride, and there are any.
    bool MadeFor(std::ptrdiff_t stride) const { return stride_ == stride; }
    bool Usable() const { return chunks_ > 0; }
    // The last pixel column written, from the start pixel's.
    int Right() const { return right_; }

    // Sets the shape's pixels from start to value.
    void Write(std::uint32_t* start, std::uint32_t value) const
    {
        switch (chunks_) {
        case 1:
            WriteChunks<1>(start, value);
            break;
        case 2:
            WriteChunks<2>(start, value);
            break;
        case 3:
            WriteChunks<3>(start, value);
            break;
        case 4:
            WriteChunks<4>(start, value);
            break;
        default:
            break;
        }
    }

private:
    using Lanes = std::uint32_t __attribute__((vector_size(16)));
    struct Row {
        std::int32_t offset;  // of its first pixel from the start pixel
        std::uint32_t bits;   // its pixels from the first
    };

    static Lanes LaneMask(std::uint32_t nibble)
    {
        // The four lanes' masks for each nibble of a row's bits.
        alignas(16) static constexpr std::uint32_t kMasks[16][4] = {{0u, 0u, 0u, 0u}, {~0u, 0u, 0u, 0u},
            {0u, ~0u, 0u, 0u}, {~0u, ~0u, 0u, 0u}, {0u, 0u, ~0u, 0u}, {~0u, 0u, ~0u, 0u}, {0u, ~0u, ~0u, 0u},
            {~0u, ~0u, ~0u, 0u}, {0u, 0u, 0u, ~0u}, {~0u, 0u, 0u, ~0u}, {0u, ~0u, 0u, ~0u}, {~0u, ~0u, 0u, ~0u},
            {0u, 0u, ~0u, ~0u}, {~0u, 0u, ~0u, ~0u}, {0u, ~0u, ~0u, ~0u}, {~0u, ~0u, ~0u, ~0u}};
        Lanes m;
        std::memcpy(&m, kMasks[nibble], sizeof m);
        return m;
    }

    template <int kChunks>
    void WriteChunks(std::uint32_t* start, std::uint32_t value) const
    {
        const Lanes v = {value, value, value, value};
        for (const Row& row : rows_) {
            std::uint32_t* p = start + row.offset;
            for (int k = 0; k < kChunks; ++k) {
                Lanes old;
                std::memcpy(&old, p + 4 * k, sizeof old);
                const Lanes m = LaneMask((row.bits >> (4 * k)) & 15);
                old = (old & ~m) | (v & m);
                std::memcpy(p + 4 * k, &old, sizeof old);
            }
        }
    }

    std::vector<Row> rows_;
    int chunks_ = 0;
    int right_ = 0;
    std::ptrdiff_t stride_ = 0;
};

}  // namespace painting
