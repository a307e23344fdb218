#pragma once
// The chart: the map view's control. It owns the axis state (fitted to the
// data or set by a zoom or scroll), keeps an off-screen picture of itself,
// and can save that picture as a bitmap file.
//
// Set by a stored layout and read by nothing: View3D, Chart3DPercent,
// Legend.Visible, Title.Visible, Title.Text.

#include "ChartGeometry.h"
#include "ChartPainter.h"
#include "Series.h"
#include "forms/Controls.h"
#include "forms/ExtCtrls.h"

#include <QFont>
#include <QImage>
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

struct TChartBackWall {
    struct {
        TColor Color = clWhite;
        TBrushStyle Style = bsSolid;
    } Brush;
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
    TChartBackWall BackWall;
    TColor Color = clBtnFace;
    TPanelBevel BevelOuter = bvRaised;
    int BevelWidth = 1;

    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries* Series(int index) const { return series_.at(index); }

    // Marks the view for repainting; the picture is drawn again on the next paint.
    void Invalidate();

    // Draws the view into a new image of its own size and writes it as a BMP file.
    void SaveToBitmapFile(const String& fileName);

    // The axis ranges in force: fitted to the data, or as the user set them.
    ChartRanges AxisRanges() const;
    // True from the first zoom or scroll until an undo.
    bool Zoomed() const { return zoomed_; }
    // Sets both axes to the part of the view that a pixel rectangle covers.
    void ZoomRect(int left, int top, int right, int bottom);
    // Moves the map by a number of pixels with the mouse (right, down).
    void ScrollBy(int dx, int dy);
    // Back to fitting the data.
    void UndoZoom();

    // Where everything goes in a picture of the given size.
    ChartLayout Layout(int width, int height) const;
    ChartLayout Layout() const { return Layout(GetWidth(), GetHeight()); }
    QFont LabelFont() const { return labelFont_; }

    // Draws the whole view into an image of any size.
    void PaintTo(QImage& image, ChartPaintMethod method = ChartPaintMethod::Fast) const;
    // The off-screen picture at the given size: drawn again only when
    // something changed since it was last drawn, or the size differs.
    const QImage& Picture(int width, int height);

private:
    friend class TChartSeries;
    void AddSeries(TChartSeries* series);
    void RemoveSeries(TChartSeries* series);

    std::vector<TChartSeries*> series_;
    bool zoomed_ = false;
    ChartRanges userRanges_;
    QFont labelFont_;
    // What the kept picture was drawn from: when only points were added
    // since, and nothing else changed, only they are painted into it.
    struct SeriesLook {
        const TChartSeries* series;
        bool active;
        TColor color;
        bool pointer;
        int horizSize, vertSize, penWidth;
        TColor penColor;
        bool operator==(const SeriesLook&) const = default;
    };
    struct PaintedFrom {
        int width = -1;
        int height = -1;
        ChartRanges ranges;
        std::vector<SeriesLook> looks;
        std::vector<int> counts;
        TColor color = 0;
        TPanelBevel bevel = bvNone;
        int bevelWidth = 0;
        TColor backColor = 0;
        TBrushStyle backStyle = bsClear;
        QString font;
    };
    PaintedFrom PaintedFromNow(int width, int height) const;
    // True when now differs from painted_ only by points added; firstNew
    // then holds each series' count before.
    bool OnlyAdded(const PaintedFrom& now, std::vector<int>& firstNew) const;

    std::unique_ptr<ChartPainter> painter_;
    QImage picture_;
    bool pictureValid_ = false;
    PictureOwners owners_;
    PaintedFrom painted_;
    // Set by a zoom, a scroll, an undo and a change of series: the next picture is drawn whole.
    bool drawWhole_ = true;
};
