#pragma once
// Series: the ordered point lists that the chart plots.
//
// Every list of a series is read by index; index order is ascending X and,
// among equal X, the order of adding. Internally each point keeps the id it
// got when it was added, and PointOrder maps indexes to ids.

#include "PointOrder.h"
#include "ValueStore.h"
#include "forms/Classes.h"
#include "forms/Graphics.h"

#include <unordered_map>

class TChart;
class TClassInfo;
class TChartSeries;

enum TChartListOrder { loNone, loAscending, loDescending };

// One list of values of a series (X, Y, end X, end Y).
class TChartValueList {
public:
    TChartValueList(TChartSeries* owner, String name) : Name(std::move(name)), owner_(owner) {}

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

    // By id, for code that walks the columns of PointOrder.
    double ById(PointOrder::Id id) const { return values_[id]; }

    void Append(double value);

private:
    TChartSeries* owner_;
    NumberStore values_;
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

struct TSeriesPointer {
    enum TSeriesPointerStyle { psRectangle, psCircle, psTriangle } Style = psRectangle;
    int HorizSize = 4;
    int VertSize = 4;
    bool Visible = true;
    bool InflateMargins = true;
    bool Draw3D = true;
    bool Dark3D = true;
    struct {
        int Width = 1;
        TColor Color = clBlack;
        bool Visible = true;
    } Pen;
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

    TColor SeriesColor = clRed;
    bool Active = true;
    bool ShowInLegend = true;
    TSeriesMarks Marks;

    int Count() const { return order_.Count(); }

    // Adds one point by the order rule; returns its index.
    int AddXY(double x, double y, const String& label = "", TColor color = clTeeColor);

    TColor ValueColorAt(int index) const { return colors_[order_.IdAt(index)]; }
    const String& LabelAt(int index) const;
    // The colour a point is drawn in: its own, or the series' own for clTeeColor.
    TColor DrawColorById(PointOrder::Id id) const;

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
    PointOrder::Id IdAt(int index) const { return order_.IdAt(index); }
    TColor ColorById(PointOrder::Id id) const { return colors_[id]; }

protected:
    // Marks the parent chart for repainting.
    void Changed();

private:
    PointOrder order_;
    ColorStore colors_;
    // Only non-empty labels are stored; the program adds none.
    std::unordered_map<PointOrder::Id, String> labels_;
    TChart* parentChart_ = nullptr;
};

// Room markers: squares.
class TPointSeries : public TChartSeries {
public:
    explicit TPointSeries(TComponent* owner) : TChartSeries(owner) {}
    static const TClassInfo& StaticClass();
    TSeriesPointer Pointer;
};

// Anchors and lines; the program never shows the line.
class TLineSeries : public TChartSeries {
public:
    explicit TLineSeries(TComponent* owner) : TChartSeries(owner) {}
    static const TClassInfo& StaticClass();
    TSeriesPointer Pointer;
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

    // The largest |end - start| of any arrow in X and in Y, so that drawing
    // can tell which columns may reach into view.
    double MaxReachX() const { return reachX_; }
    double MaxReachY() const { return reachY_; }

private:
    double reachX_ = 0;
    double reachY_ = 0;
};
