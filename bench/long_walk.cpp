// The long walk: a million moves of RandomWalk.h through the real move step
// of a hidden main form, each message box answered at once. Prints the time
// of every 100,000 moves, to show that a move does not get slower as the map
// grows, and the resident memory that the walk added, per move.
//
//     long_walk [moves] [seed]

#include "FormWalk.h"
#include "PrivateRuntime.h"
#include "ResidentMemory.h"
#include "forms/Platform.h"

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const long long moves = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const long long block = 100000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UsePrivateRuntimeFolder();
    StartPlatform(argv[0]);
    Application->CreateForm(&Form1);

    BoxAnswerer answerer;
    FormWalk walk(seed);
    // A few moves first, so that the message box's one-time costs (fonts, style,
    // the platform's window machinery) are paid before memory is measured.
    for (int i = 0; i < 100; ++i)
        walk.Step();
    const long long warmUp = answerer.Answered();

    const long long before = ResidentBytes();
    std::printf("%12s %14s %14s %14s\n", "moves", "s per 100,000", "RSS MiB", "RSS bytes/move");
    auto start = std::chrono::steady_clock::now();
    for (long long done = 0; done < moves;) {
        const long long n = std::min(block, moves - done);
        for (long long i = 0; i < n; ++i)
            walk.Step();
        done += n;
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - start).count() * block / n;
        start = now;
        const long long rss = ResidentBytes();
        std::printf(
            "%12lld %14.2f %14.1f %14.1f\n", done, seconds, rss / 1048576.0, static_cast<double>(rss - before) / done);
        std::fflush(stdout);
    }
    const long long after = ResidentBytes();

    std::printf("moves %lld, boxes answered %lld, rooms %d, arrows %d, position (%d, %d)\n", moves,
        answerer.Answered() - warmUp, Form1->Series1->Count(), Form1->Series2->Count(), CurrentX, CurrentY);
    std::printf("resident memory: %.1f MiB before, %.1f MiB after, %.1f bytes per move\n", before / 1048576.0,
        after / 1048576.0, static_cast<double>(after - before) / moves);
    const bool whole = answerer.Answered() - warmUp == moves && CurrentX == walk.X() && CurrentY == walk.Y();
    if (!whole)
        std::printf("the walk went wrong: the form's position is not the walk's\n");
    Halt(whole ? 0 : 1);
}
