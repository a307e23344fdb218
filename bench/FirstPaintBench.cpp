// The first paint of a fresh process, which no benchmark inside one process
// can see: every iteration starts first_paint (next to this program) anew
// and takes the time it reports. The counter "then" is the same process's
// second paint, with everything warm.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

struct Paints {
    double first = 0;
    double second = 0;
};

std::string PainterPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "first_paint").string();
}

// The two paints of one fresh process, in seconds; false when it failed.
bool PaintInFreshProcess(const char* what, Paints& paints)
{
    std::string command = "'";
    command.append(PainterPath()).append("' ").append(what);
    FILE* output = popen(command.c_str(), "r");
    if (!output)
        return false;
    long long first = 0;
    long long second = 0;
    const bool read = std::fscanf(output, "%lld %lld", &first, &second) == 2;
    const int status = pclose(output);
    paints = {first * 1e-9, second * 1e-9};
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void FirstPaint(benchmark::State& state, const char* what)
{
    double second = 0;
    for (auto _ : state) {
        Paints paints;
        if (!PaintInFreshProcess(what, paints)) {
            state.SkipWithError("first_paint failed");
            return;
        }
        state.SetIterationTime(paints.first);
        second += paints.second;
    }
    state.counters["then"] = benchmark::Counter(second, benchmark::Counter::kAvgIterations);
}

void BM_FirstPaintOfAFreshProcess_Window(benchmark::State& state) { FirstPaint(state, "window"); }
void BM_FirstPaintOfAFreshProcess_Chart(benchmark::State& state) { FirstPaint(state, "chart"); }

}  // namespace

BENCHMARK(BM_FirstPaintOfAFreshProcess_Window)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaintOfAFreshProcess_Chart)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
