/*
 * Keeps two tables of system calls: a constant one of the real functions, and a changeable copy
 * that the save calls through. Swapping the copy reroutes later calls without touching the real
 * table.
 */
#include "SystemCalls.h"

#if defined(__linux__)
#include <cstdio>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Only openat and ioctl need a wrapper: their C declarations take "...".
constexpr SystemCalls realCalls{
    [](int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); },
    ::close,
    ::fstat,
    ::fstatat,
    ::readlinkat,
    ::pread,
    ::write,
    ::pwrite,
    ::fallocate,
    ::fsync,
    ::syncfs,
    ::ftruncate,
    ::fchown,
    ::fchmod,
    ::renameat2,
    ::linkat,
    ::unlinkat,
    [](int fd, int* flags) { return ::ioctl(fd, FS_IOC_GETFLAGS, flags); },
    [](int fd, int flags) { return ::ioctl(fd, FS_IOC_SETFLAGS, &flags); },
    ::flistxattr,
    ::fgetxattr,
    ::fsetxattr,
    ::fremovexattr,
};

}  // namespace
#elif defined(_WIN32)
namespace {

// Entries fill the struct by position, so their order must match its fields; CloseHandle and
// FlushFileBuffers swapped would still compile.
constexpr SystemCalls realCalls{
    ::GetFullPathNameW,
    ::GetFileAttributesW,
    ::CreateFileW,
    ::CloseHandle,
    ::GetFileInformationByHandle,
    ::ReadFile,
    ::WriteFile,
    ::SetFileInformationByHandle,
    ::FlushFileBuffers,
    ::MoveFileExW,
    ::ReplaceFileW,
    ::DeleteFileW,
};

}  // namespace
#endif

#if defined(__linux__) || defined(_WIN32)
namespace {

// No lock guards this table, so swap it only while no save is running.
SystemCalls saveCalls = realCalls;

}  // namespace

const SystemCalls& RealSystemCalls() { return realCalls; }

const SystemCalls& SaveCalls() { return saveCalls; }

SystemCalls ReplaceSaveCalls(const SystemCalls& calls)
{
    // Copied by value, since a reference would show the new table after the assignment.
    const SystemCalls previous = saveCalls;
    saveCalls = calls;
    return previous;
}
#endif
