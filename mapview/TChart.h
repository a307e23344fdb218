#pragma once
// The chart: the map view's control. It owns the axis state (fitted to the
// data or set by a zoom or scroll), keeps an off-screen picture of itself,
// and can save that picture as a bitmap file.

#include "Series.h"
#include "forms/Controls.h"
#include "forms/ExtCtrls.h"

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

private:
    friend class TChartSeries;
    void AddSeries(TChartSeries* series);
    void RemoveSeries(TChartSeries* series);

    std::vector<TChartSeries*> series_;
};
