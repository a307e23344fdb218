#pragma once
// Series: the ordered point lists that the chart plots.
//
// Every list of a series is read by index; index order is ascending X and,
// among equal X, the order of adding. Internally each point keeps the id it
// got when it was added; PointOrder keeps the points and maps indexes and
// ids to their places.
//
// Set by a stored layout and read by nothing: ShowInLegend, Marks (all of
// it), the value lists' Name, Order, DateTime and Multiplier, the pointer's
// Style, InflateMargins, Draw3D and Dark3D, and LinePen.Visible.
//
// What the painting reads of a series (SeriesColor, Active, the pointer's
// sizes, Visible and pen) are look fields: a write has the chart draw its
// picture whole again.

#include "LookField.h"
#include "forms/Classes.h"
#include "forms/Graphics.h"
#include "mapview/ChartGeometry.h"
#include "mapview/painter/ChartDescription.h"
#include "mapview/store/PointOrder.h"

#include <vector>

#include <unordered_map>

class TChart;
class TClassInfo;
class TChartSeries;

enum TChartListOrder { loNone, loAscending, loDescending };

// One list of values of a series (X, Y, end X, end Y).
class TChartValueList {
public:
    // field: which number of a point the list shows, kX for the X (the column key).
    static constexpr int kX = -1;
    TChartValueList(TChartSeries* owner, String name, int field) : Name(std::move(name)), owner_(owner), field_(field)
    {}

    String Name;
    TChartListOrder Order = loNone;
    double Multiplier = 1;
    bool DateTime = false;

    int Count() const;
    // The value at an index.
    double operator[](int index) const;
    double Value(int index) const { return (*this)[index]; }

    // The smallest and largest value, ignoring NaN; only valid when the
    // list holds at least one number.
    double MinValue() const { return min_; }
    double MaxValue() const { return max_; }
    bool HasNumbers() const { return hasNumbers_; }
    ValueSpan Span() const { return {hasNumbers_, min_, max_}; }

    // The value of the point with an id (ids count the additions from 0).
    // The program reads its points in the order of painting; this is for
    // the tests, the benchmarks and their fixtures, which check a point by
    // when it was added.
    double ById(PointOrder::Id id) const;

private:
    friend class TChartSeries;
    friend class TArrowSeries;
    // Takes a new value into the smallest and largest.
    void Take(double value);

    TChartSeries* owner_;
    int field_;
    double min_ = 0;
    double max_ = 0;
    bool hasNumbers_ = false;
};

struct TSeriesMarksFrame {
    bool Visible = true;
};

struct TSeriesMarks {
    bool Visible = false;
    bool Transparent = false;
    TSeriesMarksFrame Frame;
};

// The pointer's pen: the border of a square, the line of an arrow.
struct TSeriesPointerPen {
    explicit TSeriesPointerPen(TChartSeries* series) : Width(series, 1), Color(series, clBlack) {}
    LookField<TChartSeries, int> Width;
    LookField<TChartSeries, TColor> Color;
    // Kept and not drawn: a square always has its border.
    bool Visible = true;
};

struct TSeriesPointer {
    explicit TSeriesPointer(TChartSeries* series)
        : HorizSize(series, 4), VertSize(series, 4), Visible(series, true), Pen(series)
    {}
    enum TSeriesPointerStyle { psRectangle, psCircle, psTriangle } Style = psRectangle;
    LookField<TChartSeries, int> HorizSize;
    LookField<TChartSeries, int> VertSize;
    LookField<TChartSeries, bool> Visible;
    bool InflateMargins = true;
    bool Draw3D = true;
    bool Dark3D = true;
    TSeriesPointerPen Pen;
};

struct TChartPen {
    bool Visible = true;
    int Width = 1;
};

class TChartSeries : public TComponent {
public:
    explicit TChartSeries(TComponent* owner);
    ~TChartSeries() override;
    static const TClassInfo& StaticClass();
    void SetParentComponent(TComponent* parent) override;

    TChartValueList XValues;
    TChartValueList YValues;

    // The colour of points added with clTeeColor.
    LookField<TChartSeries, TColor> SeriesColor{this, clRed};
    LookField<TChartSeries, bool> Active{this, true};
    bool ShowInLegend = true;
    TSeriesMarks Marks;

    int Count() const { return order_.Count(); }

    // Adds one point by the order rule; returns its index.
    int AddXY(double x, double y, const String& label = "", TColor color = clTeeColor);

    TColor ValueColorAt(int index) const { return order_.ColorOf(order_.At(index)); }
    const String& LabelAt(int index) const;

    // Indexed access in the platform's shape: Series->ValueColor[i], Series->Labels[i].
    struct ColorIndexer {
        const TChartSeries* series;
        TColor operator[](int index) const { return series->ValueColorAt(index); }
    } ValueColor{this};
    struct LabelIndexer {
        const TChartSeries* series;
        const String& operator[](int index) const { return series->LabelAt(index); }
    } Labels{this};

    TChart* ParentChart() const { return parentChart_; }
    void SetParentChart(TChart* chart);

    const PointOrder& Order() const { return order_; }
    // The series as the painter sees it: its points, its look and its lists' spans.
    virtual SeriesDescription Describe() const;
    PointOrder::Id IdAt(int index) const { return order_.IdOf(order_.At(index)); }
    // The colour of the point with an id: as ById, for the tests and the fixtures.
    TColor ColorById(PointOrder::Id id) const { return order_.ColorOf(order_.Find(id)); }

protected:
    // Marks the parent chart for repainting.
    void Changed();
    // Adds a point with its numbers after X (Y, and for arrows end X and end Y).
    int AddPoint(double x, const double* values, const String& label, TColor color);
    void SetFieldCount(int fields) { order_.SetFields(fields); }

private:
    template <class, class>
    friend class LookField;
    // A look field changed: the parent chart draws its picture whole again.
    void LookChanged();

    PointOrder order_;
    // Only non-empty labels are stored; the program adds none.
    std::unordered_map<PointOrder::Id, String> labels_;
    TChart* parentChart_ = nullptr;
};

// Room markers: squares.
class TPointSeries : public TChartSeries {
public:
    explicit TPointSeries(TComponent* owner) : TChartSeries(owner) {}
    static const TClassInfo& StaticClass();
    SeriesDescription Describe() const override;
    TSeriesPointer Pointer{this};
};

// Anchors and lines; the program never shows the line.
class TLineSeries : public TChartSeries {
public:
    explicit TLineSeries(TComponent* owner) : TChartSeries(owner) {}
    static const TClassInfo& StaticClass();
    TSeriesPointer Pointer{this};
    TChartPen LinePen;
};

// Passage arrows: from (X, Y) to (EndX, EndY), head at the end.
class TArrowSeries : public TPointSeries {
public:
    explicit TArrowSeries(TComponent* owner);
    static const TClassInfo& StaticClass();

    TChartValueList& StartXValues;
    TChartValueList& StartYValues;
    TChartValueList EndXValues;
    TChartValueList EndYValues;

    int ArrowWidth() const { return Pointer.HorizSize; }
    int ArrowHeight() const { return Pointer.VertSize; }

    int AddArrow(double x0, double y0, double x1, double y1, const String& label = "", TColor color = clTeeColor);
    SeriesDescription Describe() const override;

private:
    // The largest |end X - start X| of any arrow, so that drawing can tell
    // which columns may reach into view.
    double reachX_ = 0;
};

// The fitted ranges of the active series: every point's X and Y, an arrow's
// end too. No margin. A series without points does not count. A range that
// would be empty (no points, or all values equal) is widened by 1 on each
// side so that the mapping never divides by zero.
ChartRanges FitRanges(const std::vector<TChartSeries*>& series);
