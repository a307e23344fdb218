/*
 * Sorts points into columns by X, in a treap whose nodes sit in one vector and link by index.
 * Insertion descends once, raising the counts on its path, then either appends to the column it
 * meets or links a new node and rotates it up by priority. The same counts turn an index into a
 * place. Rotations relink nodes without moving them, so the node numbers recorded for runs of ids
 * stay valid.
 */
#include "PointOrder.h"

#include <cmath>
#include <cstring>

// Unlike ==, tells -0.0 from 0.0 and finds a NaN equal to its own copy.
bool PointOrder::SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void PointOrder::Update(std::uint32_t node)
{
    Node& n = nodes_[node];
    n.subtree = Size(n.left) + n.values.Size() + Size(n.right);
}

// Needs a right child. The old top is counted first, since the new top's count includes it; the
// caller must store the returned node in the parent's link.
std::uint32_t PointOrder::RotateLeft(std::uint32_t node)
{
    const std::uint32_t r = nodes_[node].right;
    nodes_[node].right = nodes_[r].left;
    nodes_[r].left = node;
    Update(node);
    Update(r);
    return r;
}

std::uint32_t PointOrder::RotateRight(std::uint32_t node)
{
    const std::uint32_t l = nodes_[node].left;
    nodes_[node].left = nodes_[l].right;
    nodes_[l].right = node;
    Update(node);
    Update(l);
    return l;
}

std::uint32_t PointOrder::InsertNode(std::uint32_t at, std::uint32_t node)
{
    if (at == kNone)
        return node;
    if (Less(nodes_[node].x, nodes_[at].x)) {
        const std::uint32_t child = InsertNode(nodes_[at].left, node);
        nodes_[at].left = child;
        if (nodes_[child].priority > nodes_[at].priority)
            return RotateRight(at);
    } else {
        const std::uint32_t child = InsertNode(nodes_[at].right, node);
        nodes_[at].right = child;
        if (nodes_[child].priority > nodes_[at].priority)
            return RotateLeft(at);
    }
    Update(at);
    return at;
}

std::uint32_t PointOrder::NextPriority()
{
    // xorshift32: a fixed seed keeps the shape, and so the timings, repeatable.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
}

// Ids must come one by one from 0. Ids 0 to 3 going to columns 0, 0, 1, 0 set bits 0, 2 and 3 and
// list columns 0, 1, 0. A run crossing into a new word sets no bit there: the count before that
// word already includes it.
void PointOrder::TakeId(Id id, std::uint32_t column)
{
    if (id % 64 == 0) {
        runStarts_.push_back(0);
        runsBefore_.push_back(static_cast<std::uint32_t>(runColumn_.size()));
    }
    if (!runColumn_.empty() && runColumn_.back() == column)
        return;
    runStarts_.back() |= std::uint64_t{1} << (id % 64);
    runColumn_.push_back(column);
}

int PointOrder::Insert(double x, const double* values, TColor color)
{
    const auto id = static_cast<Id>(count_);
    // One way down finds the column, counts the points before it and adds
    // the new point to every count on the way: a new column's insertion
    // counts its path anew from the bottom up.
    int before = 0;
    std::uint32_t node = root_;
    while (node != kNone) {
        Node& n = nodes_[node];
        ++n.subtree;
        if (Less(x, n.x)) {
            node = n.left;
        } else if (Less(n.x, x)) {
            before += static_cast<int>(Size(n.left) + n.values.Size());
            node = n.right;
        } else {
            before += static_cast<int>(Size(n.left));
            break;
        }
    }
    ++count_;
    if (node != kNone) {
        // An existing column: the point goes to its end.
        Node& n = nodes_[node];
        n.values.Append(fields_, id, values, color, palette_);
        TakeId(id, node);
        if (!SameBits(x, n.x))
            oddX_.emplace(id, x);
        return before + static_cast<int>(n.values.Size()) - 1;
    }
    const auto fresh = static_cast<std::uint32_t>(nodes_.size());
    Node& n = nodes_.emplace_back();
    n.x = x;
    n.priority = NextPriority();
    n.subtree = 1;
    n.values.Append(fields_, id, values, color, palette_);
    TakeId(id, fresh);
    root_ = InsertNode(root_, fresh);
    return before;
}

// With 3 points to the left and 2 in the column, index 4 is position 1 here, while index 6 goes
// right as 1.
PointOrder::Place PointOrder::At(int index) const
{
    std::uint32_t node = root_;
    auto rest = static_cast<std::uint32_t>(index);
    while (node != kNone) {
        const Node& n = nodes_[node];
        const std::uint32_t left = Size(n.left);
        if (rest < left) {
            node = n.left;
            continue;
        }
        rest -= left;
        if (rest < n.values.Size())
            return {node, rest};
        rest -= n.values.Size();
        node = n.right;
    }
    return {kNone, 0};
}

// The pointer leads into the node vector, so adding a new column can invalidate it.
const ColumnValues* PointOrder::ColumnAt(double x) const
{
    for (std::uint32_t node = root_; node != kNone;) {
        const Node& n = nodes_[node];
        if (Less(x, n.x))
            node = n.left;
        else if (Less(n.x, x))
            node = n.right;
        else
            return &n.values;
    }
    return nullptr;
}
