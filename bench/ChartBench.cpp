// How fast the map view draws and grows. Scenes are random walks of N moves
// (fixtures/mapview/RandomWalk.h) on a 641 x 505 view set up as the main form's;
// the repaints "At2" draw it at ratio 2, as a screen at scale 2 shows it.

#include "DirectionSteps.h"
#include "MapScene.h"
#include "PrivateRuntime.h"
#include "RandomWalk.h"
#include "ResidentMemory.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Scenes take a while to build; each N is built once and shared.
MapScene& WalkScene(int moves)
{
    static std::map<int, std::unique_ptr<MapScene>> scenes;
    auto& scene = scenes[moves];
    if (!scene) {
        scene = std::make_unique<MapScene>();
        scene->Start();
        RandomWalk walk;
        walk.RandomMoves(scene->series1, scene->series2, moves);
    }
    return *scene;
}

void Fitted(MapScene& scene) { scene.chart->UndoZoom(); }

// About ten rooms across, around the walk's last room.
void ZoomedIn(MapScene& scene)
{
    scene.chart->UndoZoom();
    const ChartLayout layout = scene.chart->Layout();
    const TChartSeries* rooms = scene.series1;
    // The yellow marker of the last move is the last one added; ids count the additions.
    const PointOrder::Id last = static_cast<PointOrder::Id>(rooms->Count() - 1);
    const double x = rooms->XValues.ById(last);
    const double y = rooms->YValues.ById(last);
    scene.chart->ZoomRect(layout.x.mapping.ToPixel(x - 5 * 42), layout.y.mapping.ToPixel(y + 5 * 53),
        layout.x.mapping.ToPixel(x + 5 * 42), layout.y.mapping.ToPixel(y - 5 * 53));
}

// The view drawn whole at a ratio: the same ranges, the picture that many
// times larger each way, as on a screen at that scale.
void Repaint(benchmark::State& state, void (*view)(MapScene&), ChartPaintMethod method, double ratio = 1)
{
    MapScene& scene = WalkScene(static_cast<int>(state.range(0)));
    view(scene);
    QImage image(ScaledLength(641, ratio), ScaledLength(505, ratio), QImage::Format_RGB32);
    for (auto _ : state) {
        scene.chart->PaintTo(image, method, ratio);
        benchmark::DoNotOptimize(image.constBits());
    }
    scene.chart->UndoZoom();
}

void BM_RepaintFitted(benchmark::State& state) { Repaint(state, Fitted, ChartPaintMethod::Fast); }
void BM_RepaintZoomed(benchmark::State& state) { Repaint(state, ZoomedIn, ChartPaintMethod::Fast); }
void BM_RepaintFittedAt2(benchmark::State& state) { Repaint(state, Fitted, ChartPaintMethod::Fast, 2); }
void BM_RepaintZoomedAt2(benchmark::State& state) { Repaint(state, ZoomedIn, ChartPaintMethod::Fast, 2); }
void BM_PlainFitted(benchmark::State& state) { Repaint(state, Fitted, ChartPaintMethod::Plain); }
void BM_PlainZoomed(benchmark::State& state) { Repaint(state, ZoomedIn, ChartPaintMethod::Plain); }

// A repaint with nothing changed: the picture is only copied to the window.
void BM_RepaintCached(benchmark::State& state)
{
    MapScene& scene = WalkScene(static_cast<int>(state.range(0)));
    QImage window(641, 505, QImage::Format_RGB32);
    scene.chart->Invalidate();
    scene.chart->Picture(641, 505);
    for (auto _ : state) {
        QPainter painter(&window);
        painter.drawImage(0, 0, scene.chart->Picture(641, 505));
        painter.end();
        benchmark::DoNotOptimize(window.constBits());
    }
}

// A whole repaint of the view's kept picture, fitted: as BM_RepaintFitted,
// and it also records which point shows at each pixel for the next move.
void BM_RepaintFittedKept(benchmark::State& state)
{
    MapScene& scene = WalkScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.chart->UndoZoom();  // draws the next picture whole
        benchmark::DoNotOptimize(scene.chart->Picture(641, 505).constBits());
    }
}

// One more move on a map of N moves, fitted, as the view sees it: the
// move's points added and the kept picture brought up to date. The median
// and the slowest of the moves are what a person feels.
void BM_OneMoreMove(benchmark::State& state)
{
    MapScene scene;
    scene.Start();
    RandomWalk walk;
    walk.RandomMoves(scene.series1, scene.series2, static_cast<int>(state.range(0)));
    scene.chart->Picture(641, 505);
    // The program is idle between its moves: what it leaves for then is done before each.
    QCoreApplication::processEvents();
    std::vector<double> seconds;
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        walk.RandomMove(scene.series1, scene.series2);
        benchmark::DoNotOptimize(scene.chart->Picture(641, 505).constBits());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds.push_back(took.count());
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
    state.counters["slowest_ms"] = seconds.back() * 1e3;
}

// One more move on a map of N moves that widens the fitted range, as the
// view sees it: the move's points added and the picture drawn whole in
// the new range. The walk first goes out to the east edge of the map
// unmeasured; from there every move east widens the range.
void BM_OneMoreMoveLeavingTheBox(benchmark::State& state)
{
    constexpr int kEast = 4;
    MapScene scene;
    scene.Start();
    RandomWalk walk;
    walk.RandomMoves(scene.series1, scene.series2, static_cast<int>(state.range(0)));
    while (walk.X() + kDirectionSteps[kEast].stepX <= scene.chart->AxisRanges().x.max)
        walk.Move(scene.series1, scene.series2, kEast, 1u << kEast);
    scene.chart->Picture(641, 505);
    std::vector<double> seconds;
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const double right = scene.chart->AxisRanges().x.max;
        const auto start = std::chrono::steady_clock::now();
        walk.Move(scene.series1, scene.series2, kEast, 1u << kEast);
        benchmark::DoNotOptimize(scene.chart->Picture(641, 505).constBits());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds.push_back(took.count());
        if (!(scene.chart->AxisRanges().x.max > right))
            state.SkipWithError("the move did not widen the range");
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
    state.counters["slowest_ms"] = seconds.back() * 1e3;
}

// The floor: a plain fill of an image of the view's size.
void BM_PlainFill(benchmark::State& state)
{
    QImage image(641, 505, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(0xF0F0F0);
        benchmark::DoNotOptimize(image.constBits());
    }
}

enum class Walk { West, South, Random };

void Moves(RandomWalk& walk, MapScene& scene, Walk kind, int moves)
{
    if (kind == Walk::West)
        walk.WestMoves(scene.series1, scene.series2, moves);
    else if (kind == Walk::South)
        walk.SouthMoves(scene.series1, scene.series2, moves);
    else
        walk.RandomMoves(scene.series1, scene.series2, moves);
}

void Add(benchmark::State& state, Walk kind)
{
    const int moves = static_cast<int>(state.range(0));
    std::int64_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<MapScene>();
        scene->Start();
        RandomWalk walk;
        state.ResumeTiming();
        Moves(walk, *scene, kind, moves);
        state.PauseTiming();
        points += scene->series1->Count() + scene->series2->Count() - 1;
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(points);
    state.counters["time_per_point"] = benchmark::Counter(static_cast<double>(points),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
    state.counters["ms_per_1000_moves"] = benchmark::Counter(static_cast<double>(state.iterations()) * moves / 1000,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct PlaceCounts {
    std::int64_t shown = 0;
    std::int64_t gone = 0;
};

PlaceCounts PlacesOf(const TChartSeries& series)
{
    PlaceCounts counts;
    series.Order().ForEachColumn([&](double, const ColumnValues& values) {
        for (std::uint32_t p = 0; p < values.PlaceCount(); ++p)
            ++(values.Latest()[p] & ColumnValues::kGone ? counts.gone : counts.shown);
    });
    return counts;
}

// The resident memory that a random walk adds to the series, per move, so
// that memory stands next to the speed. Freed memory is given back first,
// so that the walk cannot reuse what earlier benchmarks left; run it on its
// own (--benchmark_filter=Resident) for the cleanest figure.
void ResidentPerMove(benchmark::State& state, Walk kind)
{
    const int moves = static_cast<int>(state.range(0));
    double perMove = 0;
    for (auto _ : state) {
        auto scene = std::make_unique<MapScene>();
        scene->Start();
        RandomWalk walk;
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        const long long before = ResidentBytes();
        Moves(walk, *scene, kind, moves);
        perMove = static_cast<double>(ResidentBytes() - before) / moves;
        benchmark::DoNotOptimize(scene->series2->Count());
        // What a full repaint reads: the distinct rooms and passages, and the
        // places kept for them that were taken over and not yet dropped.
        const PlaceCounts rooms = PlacesOf(*scene->series1);
        const PlaceCounts passages = PlacesOf(*scene->series2);
        state.counters["rooms"] = static_cast<double>(rooms.shown);
        state.counters["passages"] = static_cast<double>(passages.shown);
        state.counters["gone_places"] = static_cast<double>(rooms.gone + passages.gone);
    }
    state.counters["bytes_per_move"] = perMove;
}

void BM_ResidentPerMove(benchmark::State& state) { ResidentPerMove(state, Walk::Random); }
// A column for each room, and one column that takes every room.
void BM_ResidentPerMoveWest(benchmark::State& state) { ResidentPerMove(state, Walk::West); }
void BM_ResidentPerMoveSouth(benchmark::State& state) { ResidentPerMove(state, Walk::South); }

void BM_AddWest(benchmark::State& state) { Add(state, Walk::West); }
void BM_AddSouth(benchmark::State& state) { Add(state, Walk::South); }
void BM_AddRandomWalk(benchmark::State& state) { Add(state, Walk::Random); }

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ResidentPerMove)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentPerMoveWest)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentPerMoveSouth)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFitted)->Apply(Sizes);
BENCHMARK(BM_RepaintZoomed)->Apply(Sizes);
BENCHMARK(BM_RepaintFittedAt2)->Apply(Sizes);
BENCHMARK(BM_RepaintZoomedAt2)->Apply(Sizes);
BENCHMARK(BM_RepaintCached)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFittedKept)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneMoreMove)->Arg(100000)->Arg(1000000)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneMoreMoveLeavingTheBox)->Arg(1000000)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddWest)->Apply(Sizes);
BENCHMARK(BM_AddSouth)->Apply(Sizes);
BENCHMARK(BM_AddRandomWalk)->Apply(Sizes);
BENCHMARK(BM_PlainFitted)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFitted)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainZoomed)->Apply(Sizes);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UsePrivateRuntimeFolder();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
