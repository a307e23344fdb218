#pragma once
// A short run of pixels set to one value with a few stores of two or four
// pixels, overlapping where the run is not a whole number of them: the
// same pixels as a loop over each, without a loop that ends at a different
// place for each run.

#include <cstdint>
#include <cstring>

namespace painting {

inline void FillRun(std::uint32_t* p, int length, std::uint32_t value)
{
    using Lanes = std::uint32_t __attribute__((vector_size(16)));
    if (length >= 4) {
        const Lanes v = {value, value, value, value};
        std::uint32_t* const last = p + length - 4;
        for (; p < last; p += 4)
            std::memcpy(p, &v, sizeof v);
        std::memcpy(last, &v, sizeof v);
    } else if (length >= 2) {
        const std::uint64_t two = (std::uint64_t{value} << 32) | value;
        std::memcpy(p, &two, sizeof two);
        std::memcpy(p + length - 2, &two, sizeof two);
    } else if (length == 1) {
        *p = value;
    }
}

}  // namespace painting
