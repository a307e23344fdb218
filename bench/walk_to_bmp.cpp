// walk_to_bmp N PATH: makes the random walk of N moves and writes the map
// view, fitted, at 641 x 505 as a BMP file, through the chart's own export.
// Runs headless unless QT_QPA_PLATFORM says otherwise.

#include "MapScene.h"
#include "RandomWalk.h"
#include "ToolPlatform.h"
#include "forms/SysUtils.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MOVES PATH\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long moves = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || moves < 0 || moves > 100000000) {
        std::fprintf(
            stderr, "walk_to_bmp: the number of moves must be a whole number from 0 to 100000000: %s\n", argv[1]);
        return 2;
    }
    const ToolPlatform platform(argv);

    MapScene scene;
    scene.Start();
    RandomWalk walk;
    walk.RandomMoves(scene.series1, scene.series2, static_cast<int>(moves));
    try {
        scene.chart->SaveToBitmapFile(argv[2]);
    } catch (const Exception& e) {
        std::fprintf(stderr, "walk_to_bmp: %s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
