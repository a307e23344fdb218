#pragma once
// The chart: the map view's control. It owns the axis state (fitted to the
// data or set by a zoom or scroll), keeps an off-screen picture of itself,
// and can save that picture as a bitmap file.
//
// Set by a stored layout and read by nothing: View3D, Chart3DPercent,
// Legend.Visible, Title.Visible, Title.Text.
//
// What the painting reads (Color, the bevel, the back wall's brush, the
// label font, and each series' look) is set through look fields or
// setters that have the kept picture drawn whole again.

#include "LookField.h"
#include "Series.h"
#include "forms/Controls.h"
#include "forms/ExtCtrls.h"
#include "mapview/ChartGeometry.h"
#include "mapview/painter/ChartPainter.h"

#include <QFont>
#include <QImage>
#include <QSize>
#include <memory>
#include <vector>

enum TBrushStyle { bsSolid, bsClear };

struct TChartLegend {
    bool Visible = true;
};

struct TChartTitle {
    bool Visible = true;
    std::vector<String> Text;
};

class TChart;

struct TChartBrush {
    explicit TChartBrush(TChart* chart) : Color(chart, clWhite), Style(chart, bsSolid) {}
    LookField<TChart, TColor> Color;
    LookField<TChart, TBrushStyle> Style;
};

struct TChartBackWall {
    explicit TChartBackWall(TChart* chart) : Brush(chart) {}
    TChartBrush Brush;
};

class TChart : public TWinControl {
public:
    explicit TChart(TComponent* owner);
    ~TChart() override;
    static const TClassInfo& StaticClass();

    bool View3D = true;
    int Chart3DPercent = 15;
    TChartLegend Legend;
    TChartTitle Title;
    TChartBackWall BackWall{this};
    LookField<TChart, TColor> Color{this, clBtnFace};
    LookField<TChart, TPanelBevel> BevelOuter{this, bvRaised};
    LookField<TChart, int> BevelWidth{this, 1};

    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries* Series(int index) const { return series_.at(index); }

    // Marks the view for repainting; the picture is drawn again on the next paint.
    void Invalidate();

    // Draws the view at ratio 1 into a new image of its layout's size and
    // writes it as a BMP file: the same file whatever the screen.
    void SaveToBitmapFile(const String& fileName);

    // The form scales the chart with its other controls for a screen other
    // than its layout's: the chart then draws its picture at that ratio.
    void ChangeScale(int multiplier, int divider) override;
    // The chart's size at ratio 1: its size less the form's scale.
    QSize LayoutSize() const;
    // How many of the screen's device pixels a pixel of the picture at
    // ratio 1 takes: the form's scale times the screen's own ratio.
    double ScreenRatio() const;
    // The picture on the screen: its size in device pixels.
    QSize ScreenSize() const;

    // The axis ranges in force: fitted to the data, or as the user set them.
    ChartRanges AxisRanges() const;
    // True from the first zoom or scroll until an undo.
    bool Zoomed() const { return zoomed_; }
    // ZoomRect and ScrollBy take the pixels of the picture on the screen,
    // as Layout() lays them out.
    // Sets both axes to the part of the view that a pixel rectangle covers,
    // or where that is too narrow for its pixels to be told apart, to the
    // narrowest range around its middle that still maps them apart.
    void ZoomRect(int left, int top, int right, int bottom);
    // Moves the map by a number of pixels with the mouse (right, down).
    void ScrollBy(int dx, int dy);
    // Back to fitting the data.
    void UndoZoom();

    // Where everything goes in a picture of the given size at a ratio.
    ChartLayout Layout(int width, int height, double ratio = 1) const;
    // The same for the picture on the screen, in its device pixels.
    ChartLayout Layout() const;
    QFont LabelFont() const { return labelFont_; }
    void SetLabelFont(const QFont& font);
    // How the labels write their numbers: from the user's numeric locale
    // (LC_ALL, LC_NUMERIC or LANG) when the chart is made.
    const NumberSeparators& NumberSeparatorsInUse() const { return separators_; }
    void SetNumberSeparators(const NumberSeparators& separators);

    // What the painter draws at a ratio: the ranges in force, the label
    // font, the look and each series' points and look, as they are now.
    ChartDescription Describe(double ratio = 1) const;
    // Draws the whole view into an image of any size, at a ratio.
    void PaintTo(QImage& image, ChartPaintMethod method = ChartPaintMethod::Fast, double ratio = 1) const;

    // What a screen reader reads of the map (ChartReading.h), made again
    // only after a change.
    const std::vector<String>& ReadingLines() const;
    // An assistive tool reads the chart: from now on it hears, once the
    // program is idle again, of every change of the reading.
    void ReaderAttached();
    // How often the tools have been told that the reading changed.
    int ReadingNewsSent() const { return readingNewsSent_; }
    // The off-screen picture at the given size and ratio: drawn again only
    // when something changed since it was last drawn, or the size or the
    // ratio differs.
    const QImage& Picture(int width, int height, double ratio = 1);

private:
    friend class TChartSeries;
    template <class, class>
    friend class LookField;
    // A field of the look changed: the next picture is drawn whole.
    void LookChanged();
    void AddSeries(TChartSeries* series);
    // Sets the axes as a zoom or scroll asks, no narrower than the pixels of layout can tell apart.
    void SetUserRanges(const ChartRanges& ranges, const ChartLayout& layout);
    void RemoveSeries(TChartSeries* series);

    std::vector<TChartSeries*> series_;
    // The form's scale: the chart's size over its layout's.
    double formScale_ = 1;
    bool zoomed_ = false;
    ChartRanges userRanges_;
    QFont labelFont_;
    NumberSeparators separators_;
    // What the kept picture was drawn from: when only points were added
    // since, and the ranges and size are the same, only they are painted
    // into it. A change of the look draws it whole (drawWhole_).
    struct PaintedFrom {
        int width = -1;
        int height = -1;
        double ratio = 1;
        ChartRanges ranges;
        std::vector<int> counts;
    };
    PaintedFrom PaintedFromNow(int width, int height, double ratio) const;
    // True when now differs from painted_ only by points added; firstNew
    // then holds each series' count before.
    bool OnlyAdded(const PaintedFrom& now, std::vector<int>& firstNew) const;

    // The points, the ranges or the look changed: the reading may have too.
    void ReadingMayHaveChanged();
    void SendReadingNews();
    mutable std::vector<String> reading_;
    mutable bool readingValid_ = false;
    std::vector<String> readingSent_;
    bool readerAttached_ = false;
    bool newsPending_ = false;
    int readingNewsSent_ = 0;

    std::unique_ptr<ChartPainter> painter_;
    QImage picture_;
    bool pictureValid_ = false;
    PictureOwners owners_;
    // A whole paint of a new view leaves the owners to be made once the
    // program is idle; the next move makes them if it comes first.
    void OwnersWhenIdle();
    void MakeOwners();
    bool ownersPending_ = false;
    PaintedFrom painted_;
    // Set by a zoom, a scroll, an undo, a change of series or of the look:
    // the next picture is drawn whole.
    bool drawWhole_ = true;
};
