/*
 * Turns a chart into Russian sentences for reading aloud. A MapReader is built first: it sorts the
 * chart's series into squares and arrows and measures the grid step, on which the later lookups
 * depend. ReadChart then takes the current room from it, asks for the squares at and around that
 * place and for the arrows leaving it, and puts the colours found into words. The reader keeps
 * bare pointers to the chart's series, so it must not outlive them or see them change; here it
 * lasts for one call.
 */
#include "ChartReading.h"

#include "Series.h"
#include "TChart.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// The signs are in chart units with y growing northwards, so (-1, 1) is north-west. They serve
// twice: multiplied by the step they give a neighbour's place, and compared with the signs of an
// arrow's run they name its direction.
struct Direction {
    int sx;
    int sy;
    const char* where;   // where a neighbour lies
    const char* toward;  // where a passage leads
};

// The program's order of the eight directions.
constexpr std::array<Direction, 8> kDirections{{
    {-1, 1, "На северо-западе", "на северо-запад"},
    {0, 1, "На севере", "на север"},
    {1, 1, "На северо-востоке", "на северо-восток"},
    {-1, 0, "На западе", "на запад"},
    {1, 0, "На востоке", "на восток"},
    {-1, -1, "На юго-западе", "на юго-запад"},
    {0, -1, "На юге", "на юг"},
    {1, -1, "На юго-востоке", "на юго-восток"},
}};

String Number(double value) { return FormatAxisLabel(value).toStdString(); }

// A TColor holds red in its lowest byte, so the bytes are taken from the low end up: 0x0000FF
// gives #FF0000.
String Rgb(TColor color)
{
    const unsigned c = static_cast<unsigned>(color);
    return QString::asprintf("#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF).toStdString();
}

// clTeeColor marks a point without a colour of its own, which takes its series' colour. Resolve it
// here before naming a colour, or the marker itself would be described.
TColor Shown(TColor color, const TChartSeries& series)
{
    return color == clTeeColor ? static_cast<TColor>(series.SeriesColor) : color;
}

String RoomKind(TColor color)
{
    switch (color) {
    case clYellow:
        return "жёлтая комната";
    case clWhite:
        return "белая комната";
    case clBlue:
        return "синяя комната, фонтан";
    case clBlack:
        return "чёрная комната, выход на поверхность";
    default:
        return "комната цвета " + Rgb(color);
    }
}

String PassageColour(TColor color)
{
    switch (color) {
    case clGreen:
        return "зелёный";
    case clRed:
        return "красный";
    default:
        return "цвета " + Rgb(color);
    }
}

// The second cast keeps out an arrow series that is also a point series and would pass the first.
bool IsRoomSeries(const TChartSeries* s)
{
    const auto* points = dynamic_cast<const TPointSeries*>(s);
    return points && !dynamic_cast<const TArrowSeries*>(s) && s->Active && points->Pointer.Visible;
}

// The smallest gap between two of the values, or 0 when they are all one.
double SmallestGap(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    // 0 stands for no gap yet. Duplicates are gone, so a real gap is above 0: 10, 0, 30, 10 sorts
    // to 0, 10, 30 and gives 10.
    double gap = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (std::isfinite(values[i] - values[i - 1]) && (gap == 0 || values[i] - values[i - 1] < gap))
            gap = values[i] - values[i - 1];
    return gap;
}

// The comparison is strict: with a tolerance of 5, 14.9 is near 10 but 15 is near neither 10 nor
// 20. A tolerance of 0, from an axis with a single value, asks for equality, since no difference
// is less than 0.
bool Near(double value, double target, double tolerance)
{
    return tolerance > 0 ? std::fabs(value - target) < tolerance : value == target;
}

class MapReader {
public:
    explicit MapReader(const TChart& chart)
    {
        for (int i = 0; i < chart.SeriesCount(); ++i) {
            TChartSeries* s = chart.Series(i);
            if (IsRoomSeries(s))
                rooms_.push_back(s);
            else if (auto* arrows = dynamic_cast<const TArrowSeries*>(s); arrows && s->Active)
                arrows_.push_back(arrows);
        }
        // The places of all room series are pooled, so the step may come from two rooms in
        // different series. A column shares one x, hence one entry for it but one y for each
        // point.
        std::vector<double> xs;
        std::vector<double> ys;
        for (const TChartSeries* s : rooms_)
            s->Order().ForEachColumn([&](double x, const ColumnValues& column) {
                xs.push_back(x);
                for (std::uint32_t k = 0; k < column.Size(); ++k)
                    ys.push_back(column.Value(0, k));
            });
        stepX_ = SmallestGap(std::move(xs));
        stepY_ = SmallestGap(std::move(ys));
    }

    // The first room series with a room, and the id of the room added last to it.
    std::optional<std::pair<const TChartSeries*, PointOrder::Id>> Current() const
    {
        // Ids count up from 0 within a series, so the last added is Count() - 1. An empty series
        // is passed over.
        for (const TChartSeries* s : rooms_)
            if (s->Count() > 0)
                return std::make_pair(s, static_cast<PointOrder::Id>(s->Count() - 1));
        return std::nullopt;
    }

    // The colour of the square drawn last at a place (later series lie over
    // earlier ones), leaving out one point; nothing when no square is there.
    std::optional<TColor> TopAt(
        double x, double y, const TChartSeries* skipSeries = nullptr, PointOrder::Id skipId = 0) const
    {
        // Half a step to either side makes a window one step wide with its ends left out. Distinct
        // places lie at least a step apart, so no more than one x and one y fall inside it, and a
        // wider tolerance could mix neighbours.
        const double tx = stepX_ / 2;
        const double ty = stepY_ / 2;
        std::optional<TColor> top;
        for (const TChartSeries* s : rooms_) {
            const PointOrder& order = s->Order();
            s->Order().ForEachColumn(x - tx, x + tx, [&](double cx, const ColumnValues& column) {
                if (!Near(cx, x, tx))
                    return;
                auto ids = column.Ids();
                // Ids repeat between series, so the point to leave out is matched by series and id
                // together. A later match overwrites an earlier one.
                for (std::uint32_t k = 0; k < column.Size(); ++k)
                    if (Near(column.Value(0, k), y, ty) && !(s == skipSeries && ids[k] == skipId))
                        top = Shown(column.Color(k, order.Palette()), *s);
            });
        }
        return top;
    }

    // The colour of the arrow drawn last from the place toward each direction.
    std::array<std::optional<TColor>, 8> PassagesFrom(double x, double y) const
    {
        std::array<std::optional<TColor>, 8> found;
        for (const TArrowSeries* s : arrows_) {
            const PointOrder& order = s->Order();
            // Arrows must start exactly at the room's coordinates; unlike TopAt, this lookup has
            // no tolerance.
            order.ForEachColumn(x, x, [&](double, const ColumnValues& column) {
                for (std::uint32_t k = 0; k < column.Size(); ++k) {
                    if (column.Value(0, k) != y)
                        continue;
                    // Value 0 is the y of the arrow's start, values 1 and 2 are the x and y of its
                    // end.
                    const double dx = column.Value(1, k) - x;
                    const double dy = column.Value(2, k) - y;
                    // Reduces the run to its signs, so length does not matter: from (10, 10) to
                    // (30, 10) gives (1, 0), east. An arrow of no length gives (0, 0), which
                    // matches none of the eight directions.
                    const int sx = (dx > 0) - (dx < 0);
                    const int sy = (dy > 0) - (dy < 0);
                    for (std::size_t d = 0; d < kDirections.size(); ++d)
                        if (kDirections[d].sx == sx && kDirections[d].sy == sy)
                            found[d] = Shown(column.Color(k, order.Palette()), *s);
                }
            });
        }
        return found;
    }

    double StepX() const { return stepX_; }
    double StepY() const { return stepY_; }

private:
    std::vector<const TChartSeries*> rooms_;
    std::vector<const TArrowSeries*> arrows_;
    double stepX_ = 0;
    double stepY_ = 0;
};

}  // namespace

std::vector<String> ReadChart(const TChart& chart)
{
    std::vector<String> lines;
    const MapReader reader(chart);
    const ChartRanges view = chart.AxisRanges();
    // Built before the search for a room because both ways out of the function end with it.
    const String inView = "Видимая часть: x от " + Number(view.x.min) + " до " + Number(view.x.max) + ", y от "
        + Number(view.y.min) + " до " + Number(view.y.max) + ".";

    const auto current = reader.Current();
    if (!current) {
        lines.push_back("На карте нет комнат.");
        lines.push_back(inView);
        return lines;
    }
    const auto [series, id] = *current;
    const PointOrder::Place place = series->Order().Find(id);
    const double x = series->Order().XOf(place);
    const double y = series->Order().ValueOf(0, place);
    const TColor colour = Shown(series->Order().ColorOf(place), *series);

    lines.push_back("Текущая комната: x " + Number(x) + ", y " + Number(y) + ", " + RoomKind(colour) + ".");
    // The current room is left out, as it would otherwise be found as its own predecessor.
    if (const auto before = reader.TopAt(x, y, series, id))
        lines.push_back("Прежде здесь: " + RoomKind(*before) + ".");
    for (const Direction& d : kDirections) {
        std::optional<TColor> there;
        // A step of 0 means the axis has no second place to measure from. Without this test x + 1
        // * 0 would be the room's own x, and the room would be reported as its own eastern
        // neighbour. An axis the direction does not move along needs no step, so north still works
        // when all rooms share one x.
        if ((d.sx == 0 || reader.StepX() > 0) && (d.sy == 0 || reader.StepY() > 0))
            there = reader.TopAt(x + d.sx * reader.StepX(), y + d.sy * reader.StepY());
        lines.push_back(String(d.where) + ": " + (there ? RoomKind(*there) : String("нет комнаты")) + ".");
    }

    String passages;
    const auto from = reader.PassagesFrom(x, y);
    for (std::size_t d = 0; d < kDirections.size(); ++d)
        if (from[d])
            passages += (passages.empty() ? "" : ", ") + String(kDirections[d].toward) + " " + PassageColour(*from[d]);
    lines.push_back(
        passages.empty() ? "Ходы из текущей комнаты не нарисованы." : "Ходы из текущей комнаты: " + passages + ".");

    // Rooms exactly on the edge count as in view. Testing for inside and negating it also reports
    // a coordinate that is not a number as outside.
    if (!(x >= view.x.min && x <= view.x.max && y >= view.y.min && y <= view.y.max))
        lines.push_back("Текущая комната за краем видимой части.");
    lines.push_back(inView);
    return lines;
}
