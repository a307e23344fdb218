// The main of every headless test program: the platform on Qt's offscreen
// backend, as the program starts it, then GoogleTest.

#include "OffscreenScreen.h"
#include "PrivateRuntime.h"
#include "forms/Platform.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    UseOffscreenScreen();
    UsePrivateRuntimeFolder();
    testing::InitGoogleTest(&argc, argv);
    StartPlatform(argv[0]);
    return RUN_ALL_TESTS();
}
