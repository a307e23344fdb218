#pragma once
// The points of a series in their order: ascending X and, among equal X, the
// order of adding. Each point gets a number when it is added (its id: 0, 1,
// 2, ...), and the points themselves are kept here, column by column.
//
// Points with the same X form a column, whose X is its key; a column keeps
// its points' ids, numbers and colours packed in index order (ValueStore.h),
// so that drawing walks memory in order. Columns sit in a treap keyed by X
// whose nodes count the points below them, so that adding a point anywhere,
// finding the index of a point and finding the point at an index all take
// logarithmic time in the number of columns. A long walk west, where every
// new point goes to the front, costs no more per point than a walk east.

#include "ValueStore.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

class PointOrder {
public:
    using Id = std::uint32_t;

    // A point's place: its column and its position there.
    struct Place {
        std::uint32_t column;
        std::uint32_t position;
    };

    // fields: how many numbers a point holds besides its X, 1 to ColumnValues::kMaxFields.
    explicit PointOrder(int fields = 1) : fields_(fields) {}

    int Count() const { return count_; }
    int ColumnCount() const { return static_cast<int>(nodes_.size()); }
    int Fields() const { return fields_; }
    // Only while there are no points.
    void SetFields(int fields) { fields_ = fields; }

    // Adds a point with the next id (the Count() before it), after every
    // point with a smaller or equal X and before every point with a greater
    // X; returns its index. values holds Fields() numbers.
    int Insert(double x, const double* values, TColor color);

    // 0 <= index < Count(); id < Count().
    Place At(int index) const;
    Place Find(Id id) const
    {
        const std::uint32_t column = ColumnOf(id);
        return {column, nodes_[column].values.Find(id)};
    }

    Id IdOf(Place p) const { return nodes_[p.column].values.Id(p.position); }
    double XOf(Place p) const
    {
        // A point whose X equals its column's key without being the same
        // double (-0.0 in the column of 0.0, another NaN) keeps its own.
        if (!oddX_.empty()) {
            auto it = oddX_.find(IdOf(p));
            if (it != oddX_.end())
                return it->second;
        }
        return nodes_[p.column].x;
    }
    double ValueOf(int field, Place p) const { return nodes_[p.column].values.Value(field, p.position); }
    TColor ColorOf(Place p) const { return nodes_[p.column].values.Color(p.position, palette_); }

    const ColorPalette& Palette() const { return palette_; }

    // The column whose X is x, or null.
    const ColumnValues* ColumnAt(double x) const;

    // Calls f(x, values) for each column with lo <= x <= hi, in ascending X;
    // points within a column are in the order of adding. A NaN X sorts after
    // every number.
    template <class F>
    void ForEachColumn(double lo, double hi, F&& f) const
    {
        Visit(root_, lo, hi, f);
    }
    template <class F>
    void ForEachColumn(F&& f) const
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        Visit(root_, -inf, inf, f, true);
    }

private:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    struct Node {
        double x;
        std::uint32_t priority;
        std::uint32_t left = kNone;
        std::uint32_t right = kNone;
        std::uint32_t subtree = 0;  // points in this node's column and below it
        ColumnValues values;
    };
    // A walk west or east adds a node for every room: one cache line, with
    // a short column's points inside it.
    static_assert(sizeof(Node) <= 64);

    // Total order on keys: numbers ascending, NaN after all of them.
    static bool Less(double a, double b) { return a < b || (b != b && a == a); }
    static bool SameBits(double a, double b);
    std::uint32_t Size(std::uint32_t node) const { return node == kNone ? 0 : nodes_[node].subtree; }
    void Update(std::uint32_t node);
    std::uint32_t RotateLeft(std::uint32_t node);
    std::uint32_t RotateRight(std::uint32_t node);
    std::uint32_t InsertNode(std::uint32_t at, std::uint32_t node);
    std::uint32_t NextPriority();
    void TakeId(Id id, std::uint32_t column);
    std::uint32_t ColumnOf(Id id) const
    {
        const std::uint64_t upTo = runStarts_[id / 64] & ((std::uint64_t{2} << (id % 64)) - 1);
        return runColumn_[runsBefore_[id / 64] + static_cast<std::uint32_t>(std::popcount(upTo)) - 1];
    }

    template <class F>
    void Visit(std::uint32_t node, double lo, double hi, F& f, bool everything = false) const
    {
        // Iterative in-order walk, its stack on the heap. The tree's priorities
        // keep it a few times log2(n) deep, so the recursive insertion stays shallow too.
        std::vector<std::uint32_t> stack;
        while (node != kNone || !stack.empty()) {
            while (node != kNone) {
                const Node& n = nodes_[node];
                if (!everything && n.x < lo) {
                    node = n.right;  // this column and all left of it are too small
                    continue;
                }
                stack.push_back(node);
                node = n.left;
            }
            if (stack.empty())
                break;
            const std::uint32_t top = stack.back();
            stack.pop_back();
            const Node& n = nodes_[top];
            if (!everything && !(n.x <= hi))
                return;  // every later column is greater (or NaN)
            f(n.x, n.values);
            node = n.right;
        }
    }

    int fields_;
    std::vector<Node> nodes_;
    std::uint32_t root_ = kNone;
    int count_ = 0;
    std::uint32_t seed_ = 0x9E3779B9u;
    ColorPalette palette_;
    // The column of each id, by runs of following ids added to one column:
    // a bit per id set where a run starts, the runs started before each word
    // of bits, and the column of each run.
    std::vector<std::uint64_t> runStarts_;
    std::vector<std::uint32_t> runsBefore_;
    std::vector<std::uint32_t> runColumn_;
    std::unordered_map<Id, double> oddX_;
};
