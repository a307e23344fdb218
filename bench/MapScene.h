/*
 * Builds a chart with its series for measurements and adds the starting points on request. The
 * constructor creates the chart first, because each series is then attached to it, and leaves the
 * series empty. Call Start once, before a walk adds its own points; a second call would add the
 * same five points again.
 */
#pragma once
// A map view set up as the main form's stored layout sets it (641 x 505, the
// four series with their settings), without the form. Start() adds what the
// form's start adds: the four range anchors and the yellow start room.
// Needs a QApplication.

#include "mapview/TChart.h"

#include <QWidget>
#include <memory>

struct MapScene {
    // Passed as owner to the chart and the series; the raw pointers below are not deleted here.
    // Being a unique_ptr, it also makes a scene movable but not copyable.
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TChart* chart;
    TPointSeries* series1;
    TArrowSeries* series2;
    TLineSeries* series3;
    TLineSeries* series4;

    explicit MapScene(int width = 641, int height = 505)
    {
        chart = new TChart(owner.get());
        chart->View3D = false;
        chart->Chart3DPercent = 1;
        chart->Legend.Visible = false;
        chart->Title.Visible = false;
        chart->BackWall.Brush.Color = clWhite;
        chart->BackWall.Brush.Style = bsClear;
        chart->SetBounds(0, 0, width, height);
        chart->Widget()->setGeometry(0, 0, width, height);

        series1 = new TPointSeries(owner.get());
        series1->Marks.Visible = false;
        series1->SeriesColor = clRed;
        series1->Pointer.Dark3D = false;
        series1->Pointer.Draw3D = false;
        series1->Pointer.HorizSize = 20;
        series1->Pointer.VertSize = 20;
        series1->Pointer.InflateMargins = false;
        series1->SetParentChart(chart);

        series2 = new TArrowSeries(owner.get());
        series2->Marks.Visible = false;
        series2->SeriesColor = clGreen;
        series2->Pointer.HorizSize = 10;
        series2->Pointer.VertSize = 10;
        series2->Pointer.InflateMargins = false;
        series2->Pointer.Pen.Width = 4;
        series2->XValues.DateTime = true;
        series2->EndXValues.DateTime = true;
        series2->SetParentChart(chart);

        // Loops over the addresses of the two members, so that the assignment through s fills the
        // members themselves and not copies.
        for (TLineSeries** s : {&series3, &series4}) {
            *s = new TLineSeries(owner.get());
            (*s)->Marks.Visible = false;
            (*s)->SeriesColor = clWhite;
            (*s)->LinePen.Visible = false;
            (*s)->Pointer.Visible = false;
            (*s)->SetParentChart(chart);
        }
        series4->ShowInLegend = false;
    }

    void Start()
    {
        series3->AddXY(-300, 0, "", clTeeColor);
        series3->AddXY(300, 0, "", clTeeColor);
        series4->AddXY(0, -300, "", clTeeColor);
        series4->AddXY(0, 300, "", clTeeColor);
        // Matches the (0, 0) at which a RandomWalk starts; ChartBench subtracts this one marker
        // when it counts the points a walk added.
        series1->AddXY(0, 0, "", clYellow);
    }
};
