// The first paint of a fresh process: the main form as the program makes it,
// with a ten-move map, painted once and then once more. Prints the
// nanoseconds of both paints, for first_paint_bench, which starts this
// program anew for every measurement.
//
//     first_paint window|chart
//
// "window" paints the whole window, every control and the map; "chart" only
// the map's picture. Runs headless unless QT_QPA_PLATFORM says otherwise.

#include "PrivateRuntime.h"
#include "RandomWalk.h"
#include "Unit1.h"
#include "forms/Platform.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

long long NanosecondsOf(const std::function<void()>& paint)
{
    const auto start = std::chrono::steady_clock::now();
    paint();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const bool window = argc == 2 && std::strcmp(argv[1], "window") == 0;
    if (argc != 2 || (!window && std::strcmp(argv[1], "chart") != 0)) {
        std::fprintf(stderr, "usage: %s window|chart\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UsePrivateRuntimeFolder();
    StartPlatform(argv[0]);
    Application->CreateForm(&Form1);
    Form1->Show();
    RandomWalk walk;
    walk.RandomMoves(Form1->Series1, Form1->Series2, 10);

    QWidget* form = Form1->Widget();
    QImage image(form->size(), QImage::Format_RGB32);
    TChart* chart = Form1->Chart1;
    auto paint = [&] {
        if (window)
            form->render(&image);
        else
            chart->Picture(chart->GetWidth(), chart->GetHeight());
        chart->Invalidate();
    };
    const long long first = NanosecondsOf(paint);
    const long long second = NanosecondsOf(paint);
    std::printf("%lld %lld\n", first, second);
    return 0;
}
