#pragma once
// Compact storage for the points of one column of a series (the points with
// one X), in the order of adding, and of the column's distinct places: the
// painter reads the places alone, so that a room walked a hundred times costs
// a repaint one room.
//
// A place is one set of numbers (Y; for arrows also end X and end Y). Each
// point keeps its colour and the place that holds its numbers; each place
// keeps its numbers and its latest point. When a point comes with the numbers
// of a place already shown, that place is taken over: a new place at the end
// holds the numbers with the new point as its latest, and the old one is
// marked gone, with the new one as where it went. So the shown places stand
// in the order of their latest points, which is the order the plain drawing
// paints them in, and an earlier point at a shown place lies exactly under the
// later one. Gone places are dropped from time to time and their points moved
// to where they went.
//
// The points' ids are kept as runs: a walk adds a room's points one after the
// other to the same column, so their ids follow each other there, and one run
// (first id, first position) stands for all of them.
//
// A point whose numbers only equal a place's without being the same doubles
// (0.0 and -0.0) takes it over too, but the place taken over is kept, gone,
// for its earlier points, which must read back as added.
// A map walked by hand holds only whole numbers and a handful of colours, so
// a column keeps its numbers as 32-bit integers until the first one that is
// not, and its colours as one-byte indexes into the series' palette until
// the palette is full.
//
// A short column finds a place with the same numbers by looking at each; a
// longer one in a hash set of its shown places, so that a column that keeps
// growing (a long walk south) costs no more per point than a short one.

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

// Where each array of a column's one block starts, for room for capacity
// points and placeCapacity places. Every reader and writer of the block
// takes its offsets from here.
//
// | array      | one per | each                                    | at                       |
// |------------|---------|-----------------------------------------|--------------------------|
// | number f   | place   | int32 while whole, else double          | f * number * places      |
// | latest     | place   | uint32: the place's latest point, or    | after the numbers        |
// |            |         | kGone with where the place went         |                          |
// | colour     | place   | the latest point's colour: uint8        | after latest             |
// |            |         | palette index while small, else TColor  |                          |
// | colour     | point   | as a place's colour                     | after the places' colours|
// | place      | point   | uint32: the place with its numbers      | after the points' colours|
//
// Doubles come first, and the points' colours are padded to 4 bytes, so
// every array is aligned for its type. What the painter reads (numbers,
// latest points, places' colours) stands together at the front. The block
// is made anew when a column widens, and when either part is full: that
// part an eighth larger (Grown). A column starts with the room that it has
// in itself (ColumnValues::kInlineBytes).
struct ColumnLayout {
    std::size_t number;  // bytes of one number
    std::size_t numbers[3];
    std::size_t latest;
    std::size_t placeColors;
    std::size_t places;
    std::size_t colors;
    std::size_t bytes;

    // The first arrays alone, for the readers that need nothing else.
    static constexpr std::size_t NumbersAt(int field, std::uint32_t placeCapacity, bool whole)
    {
        return std::size_t{whole ? 4u : 8u} * placeCapacity * field;
    }
    static constexpr std::size_t LatestAt(int fields, std::uint32_t placeCapacity, bool whole)
    {
        return NumbersAt(fields, placeCapacity, whole);
    }

    static constexpr ColumnLayout Of(
        int fields, std::uint32_t capacity, std::uint32_t placeCapacity, bool whole, bool small)
    {
        ColumnLayout at{};
        at.number = whole ? 4 : 8;
        for (int f = 0; f < fields; ++f)
            at.numbers[f] = NumbersAt(f, placeCapacity, whole);
        const std::size_t color = small ? 1 : 4;
        at.latest = LatestAt(fields, placeCapacity, whole);
        at.placeColors = at.latest + std::size_t{4} * placeCapacity;
        at.colors = at.placeColors + color * placeCapacity;
        at.places = (at.colors + color * capacity + 3) / 4 * 4;
        at.bytes = at.places + std::size_t{4} * capacity;
        return at;
    }
    // The points of whole numbers and small colours that fit in bytes with one place.
    static constexpr std::uint32_t PointsIn(std::size_t bytes, int fields)
    {
        std::uint32_t capacity = 0;
        while (Of(fields, capacity + 1, 1, true, true).bytes <= bytes)
            ++capacity;
        return capacity;
    }
    // The room after growing from a full size.
    static constexpr std::uint32_t Grown(std::uint32_t capacity) { return capacity + capacity / 8 + 2; }
    // The first room grown from none that is larger than size. The points'
    // room is always one of these, also once they leave the room in the
    // column itself, so that a long column grows as it always has.
    static constexpr std::uint32_t GrownPast(std::uint32_t size)
    {
        std::uint32_t capacity = 0;
        while (capacity <= size)
            capacity = Grown(capacity);
        return capacity;
    }
};

class ColumnValues {
    // Ids first .. first + n - 1 at positions position .. position + n - 1.
    struct IdRun {
        std::uint32_t first;
        std::uint32_t position;
    };

public:
    static constexpr int kMaxFields = 3;
    // The bytes of a block that the column keeps in itself, in place of the
    // block's fields: most columns of a walk west or east hold a point or two
    // at one place, and a block of their own would cost more than they do.
    static constexpr std::size_t kInlineBytes = 24;
    static constexpr std::uint32_t kInlinePoints[kMaxFields + 1] = {ColumnLayout::PointsIn(kInlineBytes, 0),
        ColumnLayout::PointsIn(kInlineBytes, 1), ColumnLayout::PointsIn(kInlineBytes, 2),
        ColumnLayout::PointsIn(kInlineBytes, 3)};

    ColumnValues() : heap_{} {}
    ColumnValues(const ColumnValues&) = delete;
    ColumnValues& operator=(const ColumnValues&) = delete;
    ColumnValues(ColumnValues&& other) noexcept : heap_{} { TakeFrom(other); }
    ColumnValues& operator=(ColumnValues&& other) noexcept
    {
        if (this != &other) {
            Free();
            TakeFrom(other);
        }
        return *this;
    }
    ~ColumnValues() { Free(); }
    // In a place's latest: the place was taken over, and the bits below say
    // by which place.
    static constexpr std::uint32_t kGone = 0x80000000u;
    // Where a place went whose points keep it: numbers equal to the later
    // ones but not the same doubles (0.0 and -0.0) must read back as added.
    static constexpr std::uint32_t kNowhere = 0x7FFFFFFFu;

    std::uint32_t Size() const { return size_; }
    // The places, shown and gone; the shown ones in the order of their latest points.
    std::uint32_t PlaceCount() const { return placeCount_; }
    // The id of the point at position k.
    std::uint32_t Id(std::uint32_t k) const { return Ids()[k]; }
    // Ids()[k] reads as Id(k), in steps that cost nothing while k moves
    // through the column in either direction; Id(k) searches every time.
    class IdCursor {
    public:
        // A cursor that is never read.
        IdCursor() = default;
        explicit IdCursor(const ColumnValues& values)
            : first_{values.firstId_, 0}, runs_(values.ExtrasIfAny() ? values.ExtrasIfAny()->runs.data() : nullptr),
              count_(values.ExtrasIfAny() ? values.ExtrasIfAny()->runs.size() : 0)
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
        IdRun first_{};
        const IdRun* runs_ = nullptr;
        std::size_t count_ = 0;
        std::size_t passed_ = 0;  // runs after the first that start at or before the last k
        bool placed_ = false;
    };
    IdCursor Ids() const { return IdCursor(*this); }

    // The places' numbers: as integers while Whole(), else as doubles, one
    // array per number field, indexed by place.
    bool Whole() const { return whole_; }
    const std::int32_t* Ints(int field) const
    {
        return At<std::int32_t>(ColumnLayout::NumbersAt(field, PlaceCapacity(), whole_));
    }
    const double* Doubles(int field) const
    {
        return At<double>(ColumnLayout::NumbersAt(field, PlaceCapacity(), whole_));
    }
    // Each place's latest point, or kGone and where it went.
    const std::uint32_t* Latest() const
    {
        return At<std::uint32_t>(ColumnLayout::LatestAt(fields_, PlaceCapacity(), whole_));
    }
    // Each point's place.
    const std::uint32_t* PlaceOf() const { return At<std::uint32_t>(Layout().places); }
    // A number of the point at position k.
    double Value(int field, std::uint32_t k) const
    {
        const std::uint32_t place = PlaceOf()[k];
        return whole_ ? static_cast<double>(Ints(field)[place]) : Doubles(field)[place];
    }

    // The points' colours: palette indexes while SmallColors(), else the colours themselves.
    bool SmallColors() const { return small_; }
    const std::uint8_t* ColorIndexes() const { return At<std::uint8_t>(Layout().colors); }
    const TColor* Colors() const { return At<TColor>(Layout().colors); }
    // Each place's colour: that of its latest point, in the same form.
    const std::uint8_t* PlaceColorIndexes() const { return At<std::uint8_t>(Layout().placeColors); }
    const TColor* PlaceColors() const { return At<TColor>(Layout().placeColors); }
    TColor Color(std::uint32_t k, const ColorPalette& palette) const
    {
        return small_ ? palette[ColorIndexes()[k]] : Colors()[k];
    }

    // Asks for the places' arrays to be fetched into the cache ahead of a
    // walk over them: a column is short, and its first reads would each wait.
    void Prefetch() const
    {
        const ColumnLayout at = Layout();
        const std::size_t end = at.placeColors + (small_ ? 1 : 4) * std::size_t{placeCount_};
#if defined(__GNUC__) || defined(__clang__)
        for (std::size_t offset = 0; offset < end; offset += 64)
            __builtin_prefetch(Data() + offset, 0, 2);
#else
        (void)end;  // a hint only: other compilers read the column when it is walked
#endif
    }

    // Whether the points have outgrown the room in the column itself for a block of their own.
    bool HasOwnBlock() const { return onHeap_; }

    // Whether a later point of the column lies exactly over the point at k.
    // The painter walks the latest points alone; the tests ask this.
    bool IsHidden(std::uint32_t k) const { return Latest()[PlaceOf()[k]] != k; }

    // The position of an id of the column; ids grow in the order of adding.
    std::uint32_t Find(std::uint32_t id) const
    {
        auto startsAfter = [](std::uint32_t value, const IdRun& r) { return value < r.first; };
        const IdRun& run = !ExtrasIfAny() || ExtrasIfAny()->runs.empty() || id < ExtrasIfAny()->runs.front().first
            ? IdRun{firstId_, 0}
            : *(std::upper_bound(ExtrasIfAny()->runs.begin(), ExtrasIfAny()->runs.end(), id, startsAfter) - 1);
        return run.position + (id - run.first);
    }

    void Append(int fields, std::uint32_t id, const double* values, TColor color, ColorPalette& palette)
    {
        fields_ = static_cast<std::uint8_t>(fields);
        bool whole = whole_;
        for (int f = 0; f < fields && whole; ++f)
            whole = FitsInt(values[f]);
        const int index = small_ ? palette.IndexOf(color) : -1;
        const bool small = small_ && index >= 0;
        if (size_ == Capacity() || whole != whole_ || small != small_) {
            // An eighth more at a time: little idle room in the long columns of a
            // long walk, for a few more copies of each point while they grow.
            Regrow(size_ == Capacity() ? ColumnLayout::GrownPast(size_) : Capacity(),
                size_ == 0 ? PlaceCapacity()
                           : SoonFull(placeCount_, PlaceCapacity(), ColumnLayout::Grown(PlaceCapacity())),
                whole, small, palette);
        }
        const std::uint32_t k = size_++;
        TakeId(id, k);
        if (small_)
            Mutable<std::uint8_t>(Layout().colors)[k] = static_cast<std::uint8_t>(index);
        else
            Mutable<TColor>(Layout().colors)[k] = color;
        Settle(k, values, palette);
    }

private:
    static constexpr std::uint32_t kNoPlace = 0xFFFFFFFFu;

    // When one part of the block grows, the other grows with it if it is
    // nearly full, so that a long column is not copied twice as often.
    static std::uint32_t SoonFull(std::uint32_t used, std::uint32_t capacity, std::uint32_t grown)
    {
        return std::uint64_t{used} * 16 >= std::uint64_t{capacity} * 15 ? grown : capacity;
    }
    ColumnLayout Layout() const { return ColumnLayout::Of(fields_, Capacity(), PlaceCapacity(), whole_, small_); }
    template <class T>
    const T* At(std::size_t offset) const
    {
        return reinterpret_cast<const T*>(Data() + offset);
    }
    template <class T>
    T* Mutable(std::size_t offset)
    {
        return reinterpret_cast<T*>(Data() + offset);
    }

    static bool FitsInt(double v)
    {
        // -0.0 is kept as a double so that reading it back gives -0.0.
        return v >= -2147483648.0 && v <= 2147483647.0 && std::trunc(v) == v && !(v == 0 && std::signbit(v));
    }

    double PlaceValue(int field, std::uint32_t place) const
    {
        return whole_ ? static_cast<double>(Ints(field)[place]) : Doubles(field)[place];
    }
    bool Shown(std::uint32_t place) const { return !(Latest()[place] & kGone); }
    void WritePlace(const ColumnLayout& at, std::uint32_t place, const double* values)
    {
        for (int f = 0; f < fields_; ++f) {
            if (whole_)
                Mutable<std::int32_t>(at.numbers[f])[place] = static_cast<std::int32_t>(values[f]);
            else
                Mutable<double>(at.numbers[f])[place] = values[f];
        }
    }

    // A place takes point k as its latest, and its colour.
    void TakeLatest(const ColumnLayout& at, std::uint32_t place, std::uint32_t k)
    {
        Mutable<std::uint32_t>(at.latest)[place] = k;
        Mutable<std::uint32_t>(at.places)[k] = place;
        if (small_)
            Mutable<std::uint8_t>(at.placeColors)[place] = At<std::uint8_t>(at.colors)[k];
        else
            Mutable<TColor>(at.placeColors)[place] = At<TColor>(at.colors)[k];
    }

    void TakeId(std::uint32_t id, std::uint32_t k)
    {
        if (k == 0) {
            firstId_ = id;
            return;
        }
        const IdRun last =
            ExtrasIfAny() && !ExtrasIfAny()->runs.empty() ? ExtrasIfAny()->runs.back() : IdRun{firstId_, 0};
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
    std::uint64_t HashOf(std::uint32_t place) const
    {
        double values[kMaxFields];
        for (int f = 0; f < fields_; ++f)
            values[f] = PlaceValue(f, place);
        return Hash(fields_, values);
    }
    bool SameNumbers(std::uint32_t place, const double* values) const
    {
        for (int f = 0; f < fields_; ++f)
            if (!(PlaceValue(f, place) == values[f]))
                return false;
        return true;
    }
    bool SameDoubles(std::uint32_t place, const double* values) const
    {
        for (int f = 0; f < fields_; ++f)
            if (std::bit_cast<std::uint64_t>(PlaceValue(f, place)) != std::bit_cast<std::uint64_t>(values[f]))
                return false;
        return true;
    }
    bool HasNaN(std::uint32_t place) const
    {
        for (int f = 0; f < fields_; ++f)
            if (std::isnan(PlaceValue(f, place)))
                return true;
        return false;
    }

    // A column of up to this many places finds one with the same numbers
    // by looking at each: most columns of a walk west or east stay that
    // short and need no set.
    static constexpr std::uint32_t kScanned = 8;
    // Set entries take 16 bits while every position fits below this, 32 beyond.
    static constexpr std::uint32_t kNarrowLimit = 0xFFFF;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    std::uint32_t Entry(std::size_t slot) const
    {
        if (ExtrasIfAny()->wide)
            return reinterpret_cast<const std::uint32_t*>(ExtrasIfAny()->set.get())[slot];
        const std::uint16_t e = reinterpret_cast<const std::uint16_t*>(ExtrasIfAny()->set.get())[slot];
        return e == kNarrowLimit ? kEmpty : e;
    }
    void SetEntry(std::size_t slot, std::uint32_t place)
    {
        if (ExtrasIfAny()->wide)
            reinterpret_cast<std::uint32_t*>(ExtrasIfAny()->set.get())[slot] = place;
        else
            reinterpret_cast<std::uint16_t*>(ExtrasIfAny()->set.get())[slot] = static_cast<std::uint16_t>(place);
    }
    // Puts a place in the first free slot of its chain; it is not in the set.
    void Place(std::uint64_t hash, std::uint32_t place)
    {
        const std::size_t mask = ExtrasIfAny()->slotCount - 1;
        std::size_t slot = hash & mask;
        while (Entry(slot) != kEmpty)
            slot = (slot + 1) & mask;
        SetEntry(slot, place);
    }
    bool HasSet() const { return ExtrasIfAny() && ExtrasIfAny()->slotCount != 0; }
    // A narrow entry is a shown place's latest point, which a compaction
    // leaves as it is, and a short column's points are in the cache anyway;
    // a wide one is the place itself, which a long column reads without
    // first finding its point.
    std::uint32_t EntryOf(std::uint32_t place, std::uint32_t k) const { return ExtrasIfAny()->wide ? place : k; }
    std::uint32_t PlaceOfEntry(std::uint32_t e, const std::uint32_t* places) const
    {
        return ExtrasIfAny()->wide ? e : places[e];
    }

    // The shown place with the same numbers as values, or kNoPlace; with a
    // set, slot is where that place or a new one goes.
    std::uint32_t FindShown(const double* values, std::size_t& slot)
    {
        if (!HasSet()) {
            for (std::uint32_t p = placeCount_; p-- > 0;)
                if (Shown(p) && SameNumbers(p, values))
                    return p;
            return kNoPlace;
        }
        const std::size_t mask = ExtrasIfAny()->slotCount - 1;
        const std::uint32_t* places = PlaceOf();
        for (slot = Hash(fields_, values) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t e = Entry(slot);
            if (e == kEmpty)
                return kNoPlace;
            const std::uint32_t p = PlaceOfEntry(e, places);
            if (SameNumbers(p, values))
                return p;
        }
    }

    // Gives the new point at k its place: a shown place with the same numbers
    // is taken over by a new one at the end, as the point is painted after
    // every earlier one. A NaN is equal to nothing, so a point with one
    // always gets a place of its own.
    void Settle(std::uint32_t k, const double* values, const ColorPalette& palette)
    {
        bool number = true;
        for (int f = 0; f < fields_; ++f)
            number = number && !std::isnan(values[f]);
        std::size_t slot = 0;
        std::uint32_t same = kNoPlace;
        if (number) {
            PrepareSet();
            same = FindShown(values, slot);
        }
        if (same != kNoPlace && same + 1 == placeCount_ && SameDoubles(same, values)) {
            // The last place already: it only gets a later point.
            TakeLatest(Layout(), same, k);
            if (HasSet())
                SetEntry(slot, EntryOf(same, k));
            return;
        }
        if (placeCount_ == PlaceCapacity())
            Regrow(SoonFull(size_, Capacity(), ColumnLayout::GrownPast(Capacity())),
                ColumnLayout::Grown(PlaceCapacity()), whole_, small_, palette);
        const ColumnLayout at = Layout();
        std::uint32_t* latest = Mutable<std::uint32_t>(at.latest);
        const std::uint32_t fresh = placeCount_++;
        WritePlace(at, fresh, values);
        TakeLatest(at, fresh, k);
        if (number && HasSet()) {
            SetEntry(slot, EntryOf(fresh, k));
            if (same == kNoPlace)
                ++ExtrasIfAny()->shownCount;
        }
        if (same == kNoPlace)
            return;
        if (SameDoubles(same, values)) {
            latest[same] = kGone | fresh;
            ++Extra().gone;
        } else {
            latest[same] = kGone | kNowhere;
        }
        // Gone places are dropped once they are an eighth of the shown ones,
        // or a sixteenth of the points when few places are walked again and again.
        const std::uint32_t gone = ExtrasIfAny() ? ExtrasIfAny()->gone : 0;
        if (gone > std::max((placeCount_ - gone) / 8, size_ / 16) + 8)
            Compact();
    }

    // Makes the set once the column has more places than are looked
    // through, and keeps it at most three quarters full and wide enough for
    // the next place.
    void PrepareSet()
    {
        if (!HasSet()) {
            if (placeCount_ < kScanned)
                return;
            Extra();
            Rehash(16, false);
        }
        const Extras& set = *ExtrasIfAny();
        if ((set.shownCount + 1) * 4 > std::size_t{set.slotCount} * 3)
            Rehash(2 * set.slotCount, set.wide);
        if (!set.wide && size_ >= kNarrowLimit)
            Rehash(set.slotCount, true);
    }

    // A new set of at least count slots of the given width with the shown
    // places that have no NaN.
    void Rehash(std::uint32_t count, bool wide)
    {
        Extras& set = *ExtrasIfAny();
        std::uint32_t shown = 0;
        for (std::uint32_t p = 0; p < placeCount_; ++p)
            shown += Shown(p) && !HasNaN(p);
        while ((std::size_t{shown} + 1) * 4 > std::size_t{count} * 3)
            count *= 2;
        const std::size_t bytes = std::size_t{count} * (wide ? 4 : 2);
        set.set = std::make_unique_for_overwrite<std::byte[]>(bytes);
        std::memset(set.set.get(), 0xFF, bytes);
        set.slotCount = count;
        set.wide = wide;
        set.shownCount = shown;
        for (std::uint32_t p = 0; p < placeCount_; ++p)
            if (Shown(p) && !HasNaN(p))
                Place(HashOf(p), EntryOf(p, Latest()[p]));
    }

    // Drops the places that went to a later one and moves their points there.
    void Compact()
    {
        std::uint32_t* latest = Mutable<std::uint32_t>(Layout().latest);
        std::uint32_t* places = Mutable<std::uint32_t>(Layout().places);
        auto moves = [&](std::uint32_t p) { return (latest[p] & kGone) && (latest[p] & ~kGone) != kNowhere; };
        // Where each place goes; kept between compactions, which come often in a long walk.
        thread_local std::vector<std::uint32_t> scratch;
        scratch.resize(placeCount_);
        std::uint32_t* const to = scratch.data();
        std::uint32_t kept = 0;
        for (std::uint32_t p = 0; p < placeCount_; ++p)
            if (!moves(p))
                to[p] = kept++;
        // A place goes to a later one, so from the end back each finds where its successor ended up.
        for (std::uint32_t p = placeCount_; p-- > 0;)
            if (moves(p))
                to[p] = to[latest[p] & ~kGone];
        const ColumnLayout at = Layout();
        for (std::uint32_t p = 0; p < placeCount_; ++p) {
            if (moves(p) || to[p] == p)
                continue;
            for (int f = 0; f < fields_; ++f) {
                if (whole_)
                    Mutable<std::int32_t>(at.numbers[f])[to[p]] = Ints(f)[p];
                else
                    Mutable<double>(at.numbers[f])[to[p]] = Doubles(f)[p];
            }
            latest[to[p]] = latest[p];
            if (small_)
                Mutable<std::uint8_t>(at.placeColors)[to[p]] = PlaceColorIndexes()[p];
            else
                Mutable<TColor>(at.placeColors)[to[p]] = PlaceColors()[p];
        }
        for (std::uint32_t k = 0; k < size_; ++k)
            places[k] = to[places[k]];
        placeCount_ = kept;
        ExtrasIfAny()->gone = 0;
        // The set holds shown places only, and they all stay: a wide entry
        // takes its place's new index where it is.
        if (HasSet() && ExtrasIfAny()->wide) {
            for (std::size_t slot = 0; slot < ExtrasIfAny()->slotCount; ++slot) {
                const std::uint32_t p = Entry(slot);
                if (p != kEmpty)
                    SetEntry(slot, to[p]);
            }
        }
    }

    // Copies n colours in this column's form into the given one.
    void CopyColors(
        std::byte* to, const std::byte* from, std::uint32_t n, bool small, const ColorPalette& palette) const
    {
        if (small) {
            std::memcpy(to, from, n);
        } else if (!small_) {
            std::memcpy(to, from, std::size_t{4} * n);
        } else {
            auto* out = reinterpret_cast<TColor*>(to);
            const auto* in = reinterpret_cast<const std::uint8_t*>(from);
            for (std::uint32_t k = 0; k < n; ++k)
                out[k] = palette[in[k]];
        }
    }

    void Regrow(
        std::uint32_t capacity, std::uint32_t placeCapacity, bool whole, bool small, const ColorPalette& palette)
    {
        const ColumnLayout from = Layout();
        const ColumnLayout to = ColumnLayout::Of(fields_, capacity, placeCapacity, whole, small);
        auto data = std::make_unique_for_overwrite<std::byte[]>(to.bytes);
        {
            for (int f = 0; f < fields_; ++f) {
                if (whole) {
                    std::memcpy(data.get() + to.numbers[f], Ints(f), std::size_t{4} * placeCount_);
                } else if (!whole_) {
                    std::memcpy(data.get() + to.numbers[f], Doubles(f), std::size_t{8} * placeCount_);
                } else {
                    auto* out = reinterpret_cast<double*>(data.get() + to.numbers[f]);
                    const std::int32_t* in = Ints(f);
                    for (std::uint32_t p = 0; p < placeCount_; ++p)
                        out[p] = in[p];
                }
            }
            std::memcpy(data.get() + to.latest, Data() + from.latest, std::size_t{4} * placeCount_);
            std::memcpy(data.get() + to.places, Data() + from.places, std::size_t{4} * size_);
            CopyColors(data.get() + to.colors, Data() + from.colors, size_, small, palette);
            CopyColors(data.get() + to.placeColors, Data() + from.placeColors, placeCount_, small, palette);
        }
        // The old block is read through: only now may its room in the column take the block's fields.
        Extras* extra = ExtrasIfAny();
        if (onHeap_)
            delete[] heap_.data;
        heap_ = Heap{data.release(), extra, capacity, placeCapacity};
        onHeap_ = true;
        whole_ = whole;
        small_ = small;
    }

    // What only some columns need, kept apart so that the many short
    // columns of a walk west or east stay small: the runs of ids after the
    // first, the count of gone places, and once the column has more than
    // kScanned places, its shown places without NaN. These form an
    // open-addressing hash set keyed by their numbers, at most three quarters
    // full, of slotCount entries (a power of two): 16 bits wide, each the
    // position of a place's latest point, while the column has fewer points
    // than kNarrowLimit, then 32 bits, each the place (see EntryOf).
    struct Extras {
        std::vector<IdRun> runs;
        std::unique_ptr<std::byte[]> set;
        std::uint32_t slotCount = 0;
        std::uint32_t shownCount = 0;
        bool wide = false;
        std::uint32_t gone = 0;  // places that went to a later one, not yet dropped
    };
    Extras& Extra()
    {
        if (!onHeap_)
            MoveToHeap();
        if (!heap_.extra)
            heap_.extra = new Extras();
        return *heap_.extra;
    }
    Extras* ExtrasIfAny() const { return onHeap_ ? heap_.extra : nullptr; }

    // The block as it is, moved out of the column to a block of its own.
    void MoveToHeap()
    {
        const std::size_t bytes = Layout().bytes;
        auto* data = new std::byte[bytes];
        std::memcpy(data, inline_, bytes);
        heap_ = Heap{data, nullptr, Capacity(), PlaceCapacity()};
        onHeap_ = true;
    }
    void Free()
    {
        if (!onHeap_)
            return;
        delete[] heap_.data;
        delete heap_.extra;
        onHeap_ = false;
    }
    void TakeFrom(ColumnValues& other)
    {
        static_assert(sizeof(Heap) <= kInlineBytes, "the room in the column is where the block's fields are");
        std::memcpy(inline_, other.inline_, sizeof inline_);
        firstId_ = other.firstId_;
        size_ = other.size_;
        placeCount_ = other.placeCount_;
        fields_ = other.fields_;
        whole_ = other.whole_;
        small_ = other.small_;
        onHeap_ = other.onHeap_;
        other.onHeap_ = false;
        other.size_ = 0;
        other.placeCount_ = 0;
        other.whole_ = true;
        other.small_ = true;
    }

    std::byte* Data() { return onHeap_ ? heap_.data : inline_; }
    const std::byte* Data() const { return onHeap_ ? heap_.data : inline_; }
    std::uint32_t Capacity() const { return onHeap_ ? heap_.capacity : kInlinePoints[fields_]; }
    std::uint32_t PlaceCapacity() const { return onHeap_ ? heap_.placeCapacity : 1; }

    // A block of its own, or none while the points fit in the column itself:
    // then they are whole numbers and small colours at one place with one
    // run of ids, and their room is where the block's fields would be.
    struct Heap {
        std::byte* data;
        Extras* extra;
        std::uint32_t capacity;
        std::uint32_t placeCapacity;
    };
    union {
        Heap heap_;
        alignas(8) std::byte inline_[kInlineBytes];
    };
    std::uint32_t firstId_ = 0;  // the id of the point at position 0
    std::uint32_t size_ = 0;
    std::uint32_t placeCount_ = 0;
    std::uint8_t fields_ = 1;
    bool whole_ = true;
    bool small_ = true;
    bool onHeap_ = false;
};
