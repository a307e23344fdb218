// map_picture RATIO WIDTH HEIGHT PATH [TAKEN:PASSAGES ...]: the map after the
// moves given (the tunnel taken, 0..7, and the bit mask of the passages
// ticked), from the start state, drawn the plain way at a ratio into an
// image of the given size and written as PNG. The real-window tests compare
// what the screen shows with it.

#include "MapScene.h"
#include "RandomWalk.h"
#include "ToolPlatform.h"

#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s RATIO WIDTH HEIGHT PATH [TAKEN:PASSAGES ...]\n", argv[0]);
        return 2;
    }
    const double ratio = QString(argv[1]).toDouble();
    const int width = QString(argv[2]).toInt();
    const int height = QString(argv[3]).toInt();
    if (!(ratio > 0) || width <= 0 || height <= 0) {
        std::fprintf(stderr, "map_picture: the ratio and the size must be greater than 0\n");
        return 2;
    }
    const ToolPlatform platform(argv);

    MapScene scene;
    scene.Start();
    RandomWalk walk;
    for (int i = 5; i < argc; ++i) {
        const QStringList move = QString(argv[i]).split(':');
        bool takenRead = false;
        bool passagesRead = false;
        const int taken = move.value(0).toInt(&takenRead);
        const unsigned passages = move.value(1).toUInt(&passagesRead);
        if (move.size() != 2 || !takenRead || !passagesRead || taken < 0 || taken > 7 || passages > 255) {
            std::fprintf(stderr, "map_picture: a move is TAKEN:PASSAGES, 0..7 and 0..255: %s\n", argv[i]);
            return 2;
        }
        walk.Move(scene.series1, scene.series2, taken, passages);
    }
    QImage image(width, height, QImage::Format_RGB32);
    scene.chart->PaintTo(image, ChartPaintMethod::Plain, ratio);
    if (!image.save(QString::fromLocal8Bit(argv[4]), "PNG")) {
        std::fprintf(stderr, "map_picture: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
