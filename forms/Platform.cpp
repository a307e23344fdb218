#include "Platform.h"

#include "Forms.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdlib>

namespace {

int qtArgc = 1;
char* qtArgv[2] = {nullptr, nullptr};
QApplication* qtApplication = nullptr;

void StopPlatform()
{
    delete Application;
    Application = nullptr;
    delete qtApplication;
    qtApplication = nullptr;
}

}  // namespace

void StartPlatform(const char* programPath)
{
    static std::string path;
    path = programPath ? programPath : "mazemap";
    qtArgv[0] = path.data();
    qtApplication = new QApplication(qtArgc, qtArgv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setQuitOnLastWindowClosed(false);
    LoadSystemFonts();
    Application = new TApplication();
    std::atexit(StopPlatform);
}
