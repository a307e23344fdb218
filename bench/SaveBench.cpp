// How long a save of the map file takes: a first save, one that replaces the
// earlier map by a rename, and one in place beside a second link over an
// earlier map of growing size (sparse, so that only the save's own work
// counts). The folder is in /dev/shm where it can be, so that the disk's
// sync does not drown the save's own calls; MAZEMAP_SAVE_BENCH_DIR names
// another folder, on a real disk, to see what the syncs of a save cost
// there. The in-place save reports the
// process's peak memory. Last, one call to the system
// through the save's table of calls and the same call made directly.

#include "mapview/mapfile/MapFile.h"
#include "mapview/mapfile/SystemCalls.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QImage& Map()
{
    static const QImage image = [] {
        QImage map(641, 505, QImage::Format_RGB32);
        map.fill(qRgb(240, 240, 240));
        return map;
    }();
    return image;
}

// A fresh folder, current while the benchmark runs.
class Folder {
public:
    Folder()
    {
        std::string base = "/tmp";
        if (const char* chosen = getenv("MAZEMAP_SAVE_BENCH_DIR"); chosen && *chosen)
            base = chosen;
        else if (access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        else if (const char* temporary = getenv("TMPDIR"))
            base = temporary;
        path_ = base + "/mazemap-save-bench-XXXXXX";
        if (!mkdtemp(path_.data()) || chdir(path_.c_str()) != 0)
            std::abort();
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder()
    {
        unlink("1.bmp");
        unlink("copy.bmp");
        if (chdir("/") == 0)
            rmdir(path_.c_str());
    }

private:
    std::string path_;
};

void FirstSave(benchmark::State& state)
{
    const Folder folder;
    for (auto _ : state) {
        SaveBitmapFile(Map(), 32, "1.bmp");
        state.PauseTiming();
        unlink("1.bmp");
        state.ResumeTiming();
    }
}
BENCHMARK(FirstSave)->Unit(benchmark::kMicrosecond);

void ReplacingSave(benchmark::State& state)
{
    const Folder folder;
    SaveBitmapFile(Map(), 32, "1.bmp");
    for (auto _ : state)
        SaveBitmapFile(Map(), 32, "1.bmp");
}
BENCHMARK(ReplacingSave)->Unit(benchmark::kMicrosecond);

// range(0): the earlier map's size in MiB; 0 for the new map's own size, as
// when the screen's depth has not changed.
void InPlaceSave(benchmark::State& state)
{
    const Folder folder;
    SaveBitmapFile(Map(), 32, "1.bmp");
    if (link("1.bmp", "copy.bmp") != 0)
        std::abort();
    struct stat st = {};
    if (stat("1.bmp", &st) != 0)
        std::abort();
    const off_t earlier = state.range(0) == 0 ? st.st_size : static_cast<off_t>(state.range(0)) << 20;
    for (auto _ : state) {
        state.PauseTiming();
        if (truncate("1.bmp", earlier) != 0)
            std::abort();
        state.ResumeTiming();
        SaveBitmapFile(Map(), 32, "1.bmp");
    }
    // The process's peak, so run this one case alone to read it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(InPlaceSave)->Arg(0)->Arg(2)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

void FstatThroughTheTable(benchmark::State& state)
{
    const int fd = open("/dev/null", O_RDONLY);
    struct stat st = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveCalls().fstat(fd, &st));
    close(fd);
}
BENCHMARK(FstatThroughTheTable);

void FstatDirectly(benchmark::State& state)
{
    const int fd = open("/dev/null", O_RDONLY);
    struct stat st = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(fstat(fd, &st));
    close(fd);
}
BENCHMARK(FstatDirectly);

}  // namespace

BENCHMARK_MAIN();
