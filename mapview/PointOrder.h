#pragma once
// The order of a series' points: ascending X and, among equal X, the order of
// adding. Points are kept by the number they got when they were added (their
// id); this class knows where each id stands.
//
// Points with the same X form a column. Columns sit in a treap keyed by X
// whose nodes count the points below them, so that adding a point anywhere,
// finding the index of a point and finding the point at an index all take
// logarithmic time in the number of columns. A long walk west, where every
// new point goes to the front, costs no more per point than a walk east.

#include <cstdint>
#include <limits>
#include <vector>

class PointOrder {
public:
    using Id = std::uint32_t;

    int Count() const { return count_; }
    int ColumnCount() const { return static_cast<int>(nodes_.size()); }

    // Puts the point after every point with a smaller or equal X and before
    // every point with a greater X; returns its index.
    int Insert(double x, Id id);

    // The id of the point at an index, 0 <= index < Count().
    Id IdAt(int index) const;

    // Calls f(x, ids) for each column with lo <= x <= hi, in ascending X;
    // ids are in the order of adding. A NaN X sorts after every number.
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
        std::vector<Id> ids;
    };

    // Total order on keys: numbers ascending, NaN after all of them.
    static bool Less(double a, double b);
    std::uint32_t Size(std::uint32_t node) const { return node == kNone ? 0 : nodes_[node].subtree; }
    void Update(std::uint32_t node);
    std::uint32_t RotateLeft(std::uint32_t node);
    std::uint32_t RotateRight(std::uint32_t node);
    std::uint32_t InsertNode(std::uint32_t at, std::uint32_t node);
    int CountBefore(double x) const;
    std::uint32_t NextPriority();

    template <class F>
    void Visit(std::uint32_t node, double lo, double hi, F& f, bool everything = false) const
    {
        // Iterative in-order walk, so that a degenerate shape cannot overflow the stack.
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
            f(n.x, n.ids);
            node = n.right;
        }
    }

    std::vector<Node> nodes_;
    std::uint32_t root_ = kNone;
    int count_ = 0;
    std::uint32_t seed_ = 0x9E3779B9u;
};
