/*
 * Maps whole numbers to pixels by a kept table, resolves palette colours, and decides which point
 * is on top. Cover must return true before a pass uses the table's View. LiesOver looks the
 * owner's X up by id, so owners must come from the same chart.
 */
#include "PaintSupport.h"

#include <cmath>

namespace painting {

bool PixelTable::Cover(const AxisMapping& mapping, double lo, double hi, std::size_t points)
{
    // The negated test also turns away NaN bounds.
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return false;
    const bool same = hi_ >= lo_ && mapping.range == mapping_.range && mapping.origin == mapping_.origin
        && mapping.span == mapping_.span && mapping.direction == mapping_.direction;
    auto from = static_cast<std::int64_t>(std::floor(std::max(lo, -2147483648.0)));
    auto to = static_cast<std::int64_t>(std::ceil(std::min(hi, 2147483647.0)));
    if (same && lo_ <= from && to <= hi_)
        return true;
    // Grows to the union: 0..10 kept and 5..20 asked gives 0..20.
    if (same) {
        from = std::min(from, lo_);
        to = std::max(to, hi_);
    }
    const auto size = static_cast<std::uint64_t>(to - from + 1);
    if (size > std::max(kAlwaysMade, kValuesPerPoint * points) || size > kLargest) {
        // Marks the table empty, so the next call cannot take it as covering.
        hi_ = lo_ - 1;
        return false;
    }
    mapping_ = mapping;
    lo_ = from;
    hi_ = to;
    pixels_.resize(size);
    for (std::uint64_t i = 0; i < size; ++i)
        pixels_[i] = mapping.ToPixel(static_cast<double>(from + static_cast<std::int64_t>(i)));
    return true;
}

void TakePalette(const SeriesDescription& series, std::vector<QRgb>& palette)
{
    const std::vector<TColor>& colors = series.order->Palette().Colors();
    palette.resize(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i)
        palette[i] = ToQRgb(DrawColor(series, colors[i]));
}

bool LiesOver(const ChartDescription& chart, std::uint32_t paintedTag, double x, std::uint32_t id, std::uint32_t owner)
{
    if (owner == 0)
        return true;
    const std::uint32_t tag = owner & ~PictureOwners::kIdMask;
    // The slot fills the top bits, so comparing tags compares series order.
    if (tag != paintedTag)
        return paintedTag > tag;
    const std::uint32_t ownerId = owner & PictureOwners::kIdMask;
    const PointOrder& order = *chart.series[PictureOwners::SlotOf(tag)].order;
    const double ownerX = order.XOf(order.Find(ownerId));
    if (x == ownerX || (std::isnan(x) && std::isnan(ownerX)))
        return id > ownerId;
    // If only the owner's X is NaN, this is false and the owner stays on top.
    return std::isnan(x) || x > ownerX;
}

}  // namespace painting
