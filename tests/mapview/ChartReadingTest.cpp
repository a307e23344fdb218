// What a screen reader reads of the map: the current room, its eight
// neighbours, its passages and the part in view, in step with every move,
// zoom and scroll; and how the chart hands that to assistive tools.

#include "DirectionSteps.h"
#include "MapScene.h"

#include "mapview/ChartAccessible.h"
#include "mapview/ChartReading.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<String>;

constexpr TColor kFuchsia = 0x00FF00FF;

const char* const kNeighbourLines[8] = {"На северо-западе", "На севере", "На северо-востоке", "На западе", "На востоке",
    "На юго-западе", "На юге", "На юго-востоке"};

// The lines of a reading with nothing drawn around the current room, with
// the given exceptions: neighbour k (0 to 7) -> its kind.
Lines Expected(const String& current, const std::vector<std::pair<int, String>>& neighbours, const String& passages,
    const String& view, const String& before = "")
{
    Lines lines{current};
    if (!before.empty())
        lines.push_back(before);
    for (int k = 0; k < 8; ++k) {
        String kind = "нет комнаты";
        for (const auto& [at, what] : neighbours)
            if (at == k)
                kind = what;
        lines.push_back(String(kNeighbourLines[k]) + ": " + kind + ".");
    }
    lines.push_back(passages);
    lines.push_back(view);
    return lines;
}

const String kNoPassages = "Ходы из текущей комнаты не нарисованы.";
const String kStartView = "Видимая часть: x от -300 до 300, y от -300 до 300.";

struct Scene : MapScene {
    Scene() { Start(); }
    // A move as the form makes it: the room's final marker, its arrows, the new yellow room.
    void Move(int& x, int& y, TColor final, const std::vector<int>& passages, int tunnel)
    {
        series1->AddXY(x, y, "", final);
        for (int k : passages)
            series2->AddArrow(
                x, y, x + kDirectionSteps[k].arrowX, y + kDirectionSteps[k].arrowY, "", k == tunnel ? clGreen : clRed);
        x += kDirectionSteps[tunnel].stepX;
        y += kDirectionSteps[tunnel].stepY;
        series1->AddXY(x, y, "", clYellow);
    }
};

TEST(ChartReading, AtTheStartOnlyTheCurrentRoomAndTheWholeView)
{
    Scene scene;
    EXPECT_EQ(
        ReadChart(*scene.chart), Expected("Текущая комната: x 0, y 0, жёлтая комната.", {}, kNoPassages, kStartView));
}

TEST(ChartReading, AnEmptyMapSaysSo)
{
    MapScene scene;
    EXPECT_EQ(ReadChart(*scene.chart), (Lines{"На карте нет комнат.", "Видимая часть: x от -1 до 1, y от -1 до 1."}));
}

// North and east ticked, the north tunnel taken; then back south into the start room.
TEST(ChartReading, FollowsAWalkAndARoomWalkedBackInto)
{
    Scene scene;
    int x = 0;
    int y = 0;
    scene.Move(x, y, clWhite, {1, 4}, 1);
    EXPECT_EQ(ReadChart(*scene.chart),
        Expected("Текущая комната: x 0, y 53, жёлтая комната.", {{6, "белая комната"}}, kNoPassages, kStartView));

    scene.Move(x, y, clBlue, {6}, 6);
    EXPECT_EQ(ReadChart(*scene.chart),
        Expected("Текущая комната: x 0, y 0, жёлтая комната.", {{1, "синяя комната, фонтан"}},
            "Ходы из текущей комнаты: на север зелёный, на восток красный.", kStartView,
            "Прежде здесь: белая комната."));
}

struct NeighbourCase {
    const char* name;
    int direction;                // 0 to 7
    std::vector<TColor> markers;  // added at the neighbour's place, in this order
    const char* kind;
};

void PrintTo(const NeighbourCase& c, std::ostream* out) { *out << c.name; }

const NeighbourCase kNeighbourCases[] = {
    {"NorthWestWhite", 0, {clYellow, clWhite}, "белая комната"},
    {"NorthFountain", 1, {clYellow, clBlue}, "синяя комната, фонтан"},
    {"NorthEastExit", 2, {clYellow, clBlack}, "чёрная комната, выход на поверхность"},
    {"WestFountainAndExitShowsTheExit", 3, {clYellow, clBlue, clBlack}, "чёрная комната, выход на поверхность"},
    {"EastLastAddedWins", 4, {clBlack, clWhite}, "белая комната"},
    {"SouthWestAnotherColour", 5, {kFuchsia}, "комната цвета #FF00FF"},
    {"SouthSeriesColour", 6, {clTeeColor}, "комната цвета #FF0000"},
    {"SouthEastYellow", 7, {clYellow}, "жёлтая комната"},
};

class ChartReadingNeighbour : public ::testing::TestWithParam<NeighbourCase> {};

// A room one step away in any direction is read with the kind that its top
// square shows; the current room was added last, after it.
TEST_P(ChartReadingNeighbour, ReadsTheKindOfTheSquareOnTop)
{
    const NeighbourCase& c = GetParam();
    Scene scene;
    const DirectionStep& step = kDirectionSteps[c.direction];
    for (TColor colour : c.markers)
        scene.series1->AddXY(step.stepX, step.stepY, "", colour);
    scene.series1->AddXY(0, 0, "", clYellow);
    EXPECT_EQ(ReadChart(*scene.chart),
        Expected("Текущая комната: x 0, y 0, жёлтая комната.", {{c.direction, c.kind}}, kNoPassages, kStartView,
            "Прежде здесь: жёлтая комната."));
}

INSTANTIATE_TEST_SUITE_P(, ChartReadingNeighbour, ::testing::ValuesIn(kNeighbourCases),
    [](const testing::TestParamInfo<NeighbourCase>& info) { return info.param.name; });

// Two steps away is no neighbour, and the step is one move, not the distance
// to the nearest room: rooms at -42 and 84 leave the east empty.
TEST(ChartReading, ARoomTwoStepsAwayIsNoNeighbour)
{
    Scene scene;
    scene.series1->AddXY(-42, 0, "", clWhite);
    scene.series1->AddXY(84, 0, "", clWhite);
    scene.series1->AddXY(0, 106, "", clWhite);
    scene.series1->AddXY(0, 53, "", clBlue);
    scene.series1->AddXY(0, 0, "", clYellow);
    EXPECT_EQ(ReadChart(*scene.chart),
        Expected("Текущая комната: x 0, y 0, жёлтая комната.", {{1, "синяя комната, фонтан"}, {3, "белая комната"}},
            kNoPassages, kStartView, "Прежде здесь: жёлтая комната."));
}

// Every passage from the room in the order of the directions, each in the
// colour of the arrow on top; one of no length draws nothing and is not read,
// and arrows from other rooms are not either.
TEST(ChartReading, ReadsEachPassageOnceInTheColourOnTop)
{
    Scene scene;
    for (int k = 7; k >= 0; --k)
        scene.series2->AddArrow(
            0, 0, kDirectionSteps[k].arrowX, kDirectionSteps[k].arrowY, "", k == 2 ? clGreen : clRed);
    scene.series2->AddArrow(0, 0, 0, 25, "", clGreen);
    scene.series2->AddArrow(0, 0, -20, 0, "", kFuchsia);
    scene.series2->AddArrow(0, 0, 0, 0, "", clBlue);
    scene.series2->AddArrow(42, 0, 62, 0, "", clBlue);
    const Lines lines = ReadChart(*scene.chart);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9],
        "Ходы из текущей комнаты: на северо-запад красный, на север зелёный, на северо-восток зелёный, на запад цвета "
        "#FF00FF, на восток красный, на юго-запад красный, на юг красный, на юго-восток красный.");
}

// A zoom, a scroll and an undo each change the part in view; a room beyond it is said to be.
TEST(ChartReading, FollowsZoomScrollAndUndo)
{
    Scene scene;
    const auto viewLine = [&] {
        const ChartRanges r = scene.chart->AxisRanges();
        return "Видимая часть: x от " + FormatAxisLabel(r.x.min).toStdString() + " до "
            + FormatAxisLabel(r.x.max).toStdString() + ", y от " + FormatAxisLabel(r.y.min).toStdString() + " до "
            + FormatAxisLabel(r.y.max).toStdString() + ".";
    };
    const PlotRect p = scene.chart->Layout().plot;
    const int cx = (p.left + p.right) / 2;
    const int cy = (p.top + p.bottom) / 2;
    scene.chart->ZoomRect(cx - 40, cy - 40, cx + 60, cy + 60);
    Lines lines = ReadChart(*scene.chart);
    EXPECT_EQ(lines.back(), viewLine());
    EXPECT_NE(lines.back(), kStartView);
    EXPECT_EQ(lines.size(), 11u);

    scene.chart->ScrollBy(600, 0);
    lines = ReadChart(*scene.chart);
    EXPECT_EQ(lines.back(), viewLine());
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[10], "Текущая комната за краем видимой части.");

    scene.chart->UndoZoom();
    EXPECT_EQ(ReadChart(*scene.chart).back(), kStartView);
}

struct ChartReader : ::testing::Test {
    QAccessibleInterface* Reader() const { return QAccessible::queryAccessibleInterface(scene.chart->Widget()); }
    Scene scene;
};

// A chart named in Russian, whose description and text are the reading.
TEST_F(ChartReader, IsANamedChartThatDescribesTheMap)
{
    QAccessibleInterface* reader = Reader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Chart);
    EXPECT_EQ(reader->text(QAccessible::Name).toStdString(), "карта лабиринта");
    const Lines lines = ReadChart(*scene.chart);
    EXPECT_EQ(reader->text(QAccessible::Description), ReadingDescription(lines));
    EXPECT_TRUE(reader->text(QAccessible::Description).startsWith("Текущая комната: x 0, y 0, жёлтая комната. На"));
    QAccessibleTextInterface* text = reader->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), ReadingText(lines));
    EXPECT_TRUE(reader->state().readOnly);
    EXPECT_TRUE(reader->state().focusable);
}

// Flat review reads the text line by line and finds each word by its
// characters' places: each line stands under the one before inside the
// map, and a character's place leads back to it.
TEST_F(ChartReader, ItsTextIsLinesLaidOutInsideTheMap)
{
    scene.chart->Widget()->show();
    QAccessibleTextInterface* text = Reader()->textInterface();
    ASSERT_NE(text, nullptr);
    const Lines lines = ReadChart(*scene.chart);
    const QRect chart(scene.chart->Widget()->mapToGlobal(QPoint(0, 0)), scene.chart->Widget()->size());
    int offset = 0;
    int lastTop = -1;
    for (const String& line : lines) {
        const QString expected = QString::fromStdString(line);
        int start = -1;
        int end = -1;
        EXPECT_EQ(text->textAtOffset(offset + 1, QAccessible::LineBoundary, &start, &end).trimmed(), expected);
        EXPECT_EQ(start, offset);
        const QRect first = text->characterRect(offset);
        EXPECT_TRUE(chart.contains(first)) << line;
        EXPECT_GT(first.top(), lastTop);
        lastTop = first.top();
        for (int i = offset; i < offset + expected.size(); ++i)
            ASSERT_EQ(text->offsetAtPoint(text->characterRect(i).center()), i) << line << " at " << i - offset;
        offset += static_cast<int>(expected.size()) + 1;
    }
}

// Once a tool reads the chart, all the changes of one handler come as one
// message once the loop runs again, and a change that leaves the reading
// as it was (the look) sends none. (Offscreen, Qt passes the messages to no
// one, so the chart's count of them is what is checked.)
TEST_F(ChartReader, TellsAToolOfEachChangeOnceAndOnlyOfChanges)
{
    scene.series1->AddXY(0, 0, "", clWhite);
    QApplication::processEvents();
    EXPECT_EQ(scene.chart->ReadingNewsSent(), 0) << "no tool reads the chart yet";

    ASSERT_NE(Reader(), nullptr);
    int x = 0;
    int y = 0;
    scene.Move(x, y, clWhite, {1, 4}, 1);
    EXPECT_EQ(scene.chart->ReadingNewsSent(), 0) << "not before the handler ends";
    QApplication::processEvents();
    EXPECT_EQ(scene.chart->ReadingNewsSent(), 1);

    scene.chart->Color = clWhite;
    QApplication::processEvents();
    EXPECT_EQ(scene.chart->ReadingNewsSent(), 1);

    scene.chart->ScrollBy(5, 5);
    QApplication::processEvents();
    EXPECT_EQ(scene.chart->ReadingNewsSent(), 2);
    EXPECT_TRUE(
        Reader()->text(QAccessible::Description).contains(QString::fromStdString(ReadChart(*scene.chart).back())));
}

}  // namespace
