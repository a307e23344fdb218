#pragma once
// Compact storage for the points of one column of a series (the points with
// one X), in the order of adding, so that drawing reads them one after the
// other. One block holds, as arrays of the column's length, each number
// field (Y; for arrows also end X and end Y), the colours and the hidden
// flags. The points' ids are kept as runs: a walk adds a room's points one after
// the other to the same column, so their ids follow each other there, and
// one run (first id, first position) stands for all of them.
// A map walked by hand holds only whole numbers and a handful of colours, so
// a column keeps its numbers as 32-bit integers until the first one that is
// not, and its colours as one-byte indexes into the series' palette until
// the palette is full.
//
// A point whose numbers are all those of a later point of the column lies
// exactly under it: such a point is marked hidden when the later one comes,
// so that drawing need not visit it. A short column finds the earlier one
// by looking at each point; a longer one in a hash set of its shown points'
// positions, so that a column that keeps growing (a long walk south) costs
// no more per point than a short one.

#include "forms/Graphics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The colours of a series that its columns index; at most 256.
class ColorPalette {
public:
    static constexpr std::size_t kLimit = 256;

    const std::vector<TColor>& Colors() const { return colors_; }
    TColor operator[](std::uint8_t index) const { return colors_[index]; }
    // The index of the colour, added when new; -1 when the palette is full without it.
    int IndexOf(TColor color)
    {
        if (last_ < colors_.size() && colors_[last_] == color)
            return static_cast<int>(last_);
        for (std::size_t i = 0; i < colors_.size(); ++i)
            if (colors_[i] == color) {
                last_ = i;
                return static_cast<int>(i);
            }
        if (colors_.size() == kLimit)
            return -1;
        colors_.push_back(color);
        last_ = colors_.size() - 1;
        return static_cast<int>(last_);
    }

private:
    std::vector<TColor> colors_;
    std::size_t last_ = 0;
};

class ColumnValues {
    // Ids first .. first + n - 1 at positions position .. position + n - 1.
    struct IdRun {
        std::uint32_t first;
        std::uint32_t position;
    };

public:
    static constexpr int kMaxFields = 3;

    std::uint32_t Size() const { return size_; }
    // The id of the point at position k.
    std::uint32_t Id(std::uint32_t k) const { return Ids()[k]; }
    // Ids()[k] reads as Id(k), in steps that cost nothing while k moves
    // through the column in either direction; Id(k) searches every time.
    class IdCursor {
    public:
        explicit IdCursor(const ColumnValues& values)
            : first_(values.firstRun_), runs_(values.extra_ ? values.extra_->runs.data() : nullptr),
              count_(values.extra_ ? values.extra_->runs.size() : 0)
        {}
        std::uint32_t operator[](std::uint32_t k)
        {
            if (!placed_) {
                // The first step goes straight to k's run: a walk backwards starts at the end.
                passed_ = static_cast<std::size_t>(std::upper_bound(runs_, runs_ + count_, k,
                                                       [](std::uint32_t at, const IdRun& r) { return at < r.position; })
                    - runs_);
                placed_ = true;
            }
            while (passed_ < count_ && runs_[passed_].position <= k)
                ++passed_;
            while (passed_ > 0 && runs_[passed_ - 1].position > k)
                --passed_;
            const IdRun& run = passed_ == 0 ? first_ : runs_[passed_ - 1];
            return run.first + (k - run.position);
        }

    private:
        IdRun first_;
        const IdRun* runs_;
        std::size_t count_;
        std::size_t passed_ = 0;  // runs after the first that start at or before the last k
        bool placed_ = false;
    };
    IdCursor Ids() const { return IdCursor(*this); }

    // Numbers: as integers while Whole(), else as doubles; fields counts the
    // number fields of the series, the same for all its columns.
    bool Whole() const { return whole_; }
    const std::int32_t* Ints(int field) const
    {
        return reinterpret_cast<const std::int32_t*>(data_.get() + std::size_t{4} * capacity_ * field);
    }
    const double* Doubles(int field) const
    {
        return reinterpret_cast<const double*>(data_.get() + std::size_t{8} * capacity_ * field);
    }
    double Value(int field, std::uint32_t k) const
    {
        return whole_ ? static_cast<double>(Ints(field)[k]) : Doubles(field)[k];
    }

    // Colours: palette indexes while SmallColors(), else the colours themselves.
    bool SmallColors() const { return small_; }
    const std::uint8_t* ColorIndexes(int fields) const
    {
        return reinterpret_cast<const std::uint8_t*>(data_.get() + ColorsAt(fields, capacity_, whole_));
    }
    const TColor* Colors(int fields) const
    {
        return reinterpret_cast<const TColor*>(data_.get() + ColorsAt(fields, capacity_, whole_));
    }
    TColor Color(int fields, std::uint32_t k, const ColorPalette& palette) const
    {
        return small_ ? palette[ColorIndexes(fields)[k]] : Colors(fields)[k];
    }

    // One bit per point, set when a later point of the column has the same numbers.
    const std::uint64_t* Hidden(int fields) const
    {
        return reinterpret_cast<const std::uint64_t*>(data_.get() + HiddenAt(fields, capacity_, whole_, small_));
    }
    bool IsHidden(int fields, std::uint32_t k) const { return Hidden(fields)[k / 64] >> (k % 64) & 1; }

    // The position of an id of the column; ids grow in the order of adding.
    std::uint32_t Find(std::uint32_t id) const
    {
        auto startsAfter = [](std::uint32_t value, const IdRun& r) { return value < r.first; };
        const IdRun& run = !extra_ || extra_->runs.empty() || id < extra_->runs.front().first
            ? firstRun_
            : *(std::upper_bound(extra_->runs.begin(), extra_->runs.end(), id, startsAfter) - 1);
        return run.position + (id - run.first);
    }

    void Append(int fields, std::uint32_t id, const double* values, TColor color, ColorPalette& palette)
    {
        bool whole = whole_;
        for (int f = 0; f < fields && whole; ++f)
            whole = FitsInt(values[f]);
        const int index = small_ ? palette.IndexOf(color) : -1;
        const bool small = small_ && index >= 0;
        if (size_ == capacity_ || whole != whole_ || small != small_) {
            // An eighth more at a time: little idle room in the long columns of a
            // long walk, for a few more copies of each point while they grow.
            std::uint32_t capacity = capacity_;
            if (size_ == capacity_)
                capacity = capacity_ + capacity_ / 8 + 2;
            Regrow(fields, capacity, whole, small, palette);
        }
        const std::uint32_t k = size_++;
        TakeId(id, k);
        std::byte* numbers = data_.get();
        for (int f = 0; f < fields; ++f) {
            if (whole_)
                reinterpret_cast<std::int32_t*>(numbers + std::size_t{4} * capacity_ * f)[k] =
                    static_cast<std::int32_t>(values[f]);
            else
                reinterpret_cast<double*>(numbers + std::size_t{8} * capacity_ * f)[k] = values[f];
        }
        std::byte* colors = data_.get() + ColorsAt(fields, capacity_, whole_);
        if (small_)
            colors[k] = static_cast<std::byte>(index);
        else
            reinterpret_cast<TColor*>(colors)[k] = color;
        auto* hidden = reinterpret_cast<std::uint64_t*>(data_.get() + HiddenAt(fields, capacity_, whole_, small_));
        if (k % 64 == 0)
            hidden[k / 64] = 0;
        Merge(fields, k, values, hidden);
    }

private:
    static bool FitsInt(double v)
    {
        // -0.0 is kept as a double so that reading it back gives -0.0.
        return v >= -2147483648.0 && v <= 2147483647.0 && std::trunc(v) == v && !(v == 0 && std::signbit(v));
    }
    // Where each array starts: the number fields, then the colours, then the
    // hidden flags on an 8-byte boundary.
    static std::size_t ColorsAt(int fields, std::uint32_t capacity, bool whole)
    {
        return std::size_t{whole ? 4u : 8u} * capacity * fields;
    }
    static std::size_t HiddenAt(int fields, std::uint32_t capacity, bool whole, bool small)
    {
        return (ColorsAt(fields, capacity, whole) + std::size_t{small ? 1u : 4u} * capacity + 7) & ~std::size_t{7};
    }
    static std::size_t Bytes(int fields, std::uint32_t capacity, bool whole, bool small)
    {
        return HiddenAt(fields, capacity, whole, small) + std::size_t{8} * ((capacity + 63) / 64);
    }

    void TakeId(std::uint32_t id, std::uint32_t k)
    {
        if (k == 0) {
            firstRun_ = {id, 0};
            return;
        }
        const IdRun& last = extra_ && !extra_->runs.empty() ? extra_->runs.back() : firstRun_;
        if (last.first + (k - last.position) == id)
            return;
        std::vector<IdRun>& runs = Extra().runs;
        // A quarter more at a time: the runs of a long walk's columns number hundreds.
        if (runs.size() == runs.capacity())
            runs.reserve(runs.size() + runs.size() / 4 + 2);
        runs.push_back({id, k});
    }

    // Spreads every bit of z over all the others: a whole number's double
    // differs only in its top bits, and the table uses the low ones.
    static std::uint64_t Mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Equal numbers hash alike: 0.0 and -0.0 compare equal, so both hash as 0.0.
    static std::uint64_t Hash(int fields, const double* values)
    {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (int f = 0; f < fields; ++f)
            h = Mix(h ^ std::bit_cast<std::uint64_t>(values[f] + 0.0));
        return h;
    }
    std::uint64_t HashOf(int fields, std::uint32_t p) const
    {
        double values[kMaxFields];
        for (int f = 0; f < fields; ++f)
            values[f] = Value(f, p);
        return Hash(fields, values);
    }
    bool SameNumbers(int fields, std::uint32_t p, const double* values) const
    {
        for (int f = 0; f < fields; ++f)
            if (!(Value(f, p) == values[f]))
                return false;
        return true;
    }

    // A column of up to this many points finds an earlier point with the
    // same numbers by looking at each: most columns of a walk west or east
    // stay that short and need no set.
    static constexpr std::uint32_t kScanned = 8;
    // Set entries take 16 bits while every position fits below this, 32 beyond.
    static constexpr std::uint32_t kNarrowLimit = 0xFFFF;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    std::uint32_t Entry(std::size_t slot) const
    {
        if (extra_->wide)
            return reinterpret_cast<const std::uint32_t*>(extra_->set.get())[slot];
        const std::uint16_t e = reinterpret_cast<const std::uint16_t*>(extra_->set.get())[slot];
        return e == kNarrowLimit ? kEmpty : e;
    }
    void SetEntry(std::size_t slot, std::uint32_t p)
    {
        if (extra_->wide)
            reinterpret_cast<std::uint32_t*>(extra_->set.get())[slot] = p;
        else
            reinterpret_cast<std::uint16_t*>(extra_->set.get())[slot] = static_cast<std::uint16_t>(p);
    }
    // Puts p in the first free slot of its chain; p is not in the set.
    void Place(std::uint64_t hash, std::uint32_t p)
    {
        const std::size_t mask = extra_->slotCount - 1;
        std::size_t slot = hash & mask;
        while (Entry(slot) != kEmpty)
            slot = (slot + 1) & mask;
        SetEntry(slot, p);
    }

    // Finds an earlier shown point with the same numbers as point k and
    // hides it; k takes its place among the shown. A NaN is equal to
    // nothing, so a point with one is never hidden.
    void Merge(int fields, std::uint32_t k, const double* values, std::uint64_t* hidden)
    {
        for (int f = 0; f < fields; ++f)
            if (std::isnan(values[f]))
                return;
        if (k < kScanned) {
            // The latest equal point is the shown one.
            for (std::uint32_t p = k; p-- > 0;)
                if (SameNumbers(fields, p, values)) {
                    hidden[p / 64] |= std::uint64_t{1} << (p % 64);
                    return;
                }
            return;
        }
        const Extras& set = Extra();
        if (set.slotCount == 0)
            Rehash(fields, 16, false, hidden);
        else if ((set.shownCount + 1) * 4 > std::size_t{set.slotCount} * 3)
            Rehash(fields, 2 * set.slotCount, set.wide, hidden);
        if (!set.wide && k >= kNarrowLimit)
            Rehash(fields, set.slotCount, true, hidden);
        const std::size_t mask = set.slotCount - 1;
        for (std::size_t slot = Hash(fields, values) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t p = Entry(slot);
            if (p == kEmpty) {
                SetEntry(slot, k);
                ++extra_->shownCount;
                return;
            }
            if (SameNumbers(fields, p, values)) {
                hidden[p / 64] |= std::uint64_t{1} << (p % 64);
                SetEntry(slot, k);
                return;
            }
        }
    }

    // A new set of count slots of the given width with the shown points: those
    // of the old set, or the first time every point that is neither hidden nor NaN.
    void Rehash(int fields, std::uint32_t count, bool wide, const std::uint64_t* hidden)
    {
        Extras& set = *extra_;
        const std::unique_ptr<std::byte[]> old = std::move(set.set);
        const std::uint32_t oldSlots = set.slotCount;
        const bool oldWide = set.wide;
        const std::size_t bytes = std::size_t{count} * (wide ? 4 : 2);
        set.set = std::make_unique_for_overwrite<std::byte[]>(bytes);
        std::memset(set.set.get(), 0xFF, bytes);
        set.slotCount = count;
        set.wide = wide;
        if (!old) {
            set.shownCount = 0;
            for (std::uint32_t p = 0; p + 1 < size_; ++p) {
                if (hidden[p / 64] >> (p % 64) & 1)
                    continue;
                double values[kMaxFields];
                bool number = true;
                for (int f = 0; f < fields; ++f) {
                    values[f] = Value(f, p);
                    number = number && !std::isnan(values[f]);
                }
                if (number) {
                    Place(Hash(fields, values), p);
                    ++set.shownCount;
                }
            }
            return;
        }
        for (std::uint32_t slot = 0; slot < oldSlots; ++slot) {
            const std::uint32_t p = oldWide ? reinterpret_cast<const std::uint32_t*>(old.get())[slot]
                                            : reinterpret_cast<const std::uint16_t*>(old.get())[slot];
            if (p != (oldWide ? kEmpty : kNarrowLimit))
                Place(HashOf(fields, p), p);
        }
    }

    void Regrow(int fields, std::uint32_t capacity, bool whole, bool small, const ColorPalette& palette)
    {
        auto data = std::make_unique_for_overwrite<std::byte[]>(Bytes(fields, capacity, whole, small));
        if (size_ > 0) {
            std::byte* numbers = data.get();
            for (int f = 0; f < fields; ++f) {
                if (whole) {
                    std::memcpy(numbers + std::size_t{4} * capacity * f, Ints(f), std::size_t{4} * size_);
                } else if (!whole_) {
                    std::memcpy(numbers + std::size_t{8} * capacity * f, Doubles(f), std::size_t{8} * size_);
                } else {
                    auto* out = reinterpret_cast<double*>(numbers + std::size_t{8} * capacity * f);
                    const std::int32_t* in = Ints(f);
                    for (std::uint32_t k = 0; k < size_; ++k)
                        out[k] = in[k];
                }
            }
            std::memcpy(data.get() + HiddenAt(fields, capacity, whole, small),
                data_.get() + HiddenAt(fields, capacity_, whole_, small_), std::size_t{8} * ((size_ + 63) / 64));
            std::byte* colors = data.get() + ColorsAt(fields, capacity, whole);
            if (small) {
                std::memcpy(colors, ColorIndexes(fields), size_);
            } else if (!small_) {
                std::memcpy(colors, Colors(fields), std::size_t{4} * size_);
            } else {
                auto* out = reinterpret_cast<TColor*>(colors);
                const std::uint8_t* in = ColorIndexes(fields);
                for (std::uint32_t k = 0; k < size_; ++k)
                    out[k] = palette[in[k]];
            }
        }
        data_ = std::move(data);
        capacity_ = capacity;
        whole_ = whole;
        small_ = small;
    }

    // What only some columns need, kept apart so that the many short
    // columns of a walk west or east stay small: the runs of ids after the
    // first, and once the column is longer than kScanned, the positions of
    // its shown points without NaN. These form an open-addressing hash set
    // keyed by their numbers, at most three quarters full, of slotCount entries
    // (a power of two), 16 or 32 bits wide.
    struct Extras {
        std::vector<IdRun> runs;
        std::unique_ptr<std::byte[]> set;
        std::uint32_t slotCount = 0;
        std::uint32_t shownCount = 0;
        bool wide = false;
    };
    Extras& Extra()
    {
        if (!extra_)
            extra_ = std::make_unique<Extras>();
        return *extra_;
    }

    std::unique_ptr<std::byte[]> data_;
    std::unique_ptr<Extras> extra_;
    IdRun firstRun_{};
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    bool whole_ = true;
    bool small_ = true;
};
