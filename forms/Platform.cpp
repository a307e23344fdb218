#include "Platform.h"

#include "Forms.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<void (*)()>& ExitProcs()
{
    static std::vector<void (*)()> procs;
    return procs;
}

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
}

void AddExitProc(void (*procedure)()) { ExitProcs().push_back(procedure); }

void Halt(int exitCode)
{
    auto& procs = ExitProcs();
    while (!procs.empty()) {
        void (*procedure)() = procs.back();
        procs.pop_back();
        procedure();
    }
    StopPlatform();
    std::fflush(nullptr);
    std::exit(exitCode);
}
