// The program's start: the platform first, then the guarded entry routine.

#include "Unit1.h"
#include "forms/EntryRoutine.h"
#include "forms/Platform.h"

int main(int argc, char* argv[])
{
    (void)argc;
    OpenStandardDescriptors();
    StartPlatform(argv[0]);
    Halt(RunEntryRoutine(&Form1));
}
