#pragma once
// The calls to the system that the save of the map file makes, in one table
// for each system. The program uses the real calls; a test puts in a table of
// its own to make any one of them fail as a disk, a quota or a signal would.

#if defined(__linux__)
#include <sys/stat.h>
#include <sys/types.h>

struct SystemCalls {
    int (*openat)(int folder, const char* name, int flags, mode_t mode);
    int (*close)(int fd);
    int (*fstat)(int fd, struct stat* st);
    int (*fstatat)(int folder, const char* name, struct stat* st, int flags);
    ssize_t (*readlinkat)(int folder, const char* name, char* target, size_t size);
    ssize_t (*pread)(int fd, void* data, size_t size, off_t offset);
    ssize_t (*write)(int fd, const void* data, size_t size);
    ssize_t (*pwrite)(int fd, const void* data, size_t size, off_t offset);
    int (*fallocate)(int fd, int mode, off_t offset, off_t size);
    int (*fsync)(int fd);
    // The whole file system that holds the file: a folder that this user may
    // not read cannot be opened to sync it alone.
    int (*syncfs)(int fd);
    int (*ftruncate)(int fd, off_t size);
    int (*fchown)(int fd, uid_t uid, gid_t gid);
    int (*fchmod)(int fd, mode_t mode);
    int (*renameat2)(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
    int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    int (*unlinkat)(int folder, const char* name, int flags);
    // The file's flags as chattr shows them (FS_IOC_GETFLAGS, FS_IOC_SETFLAGS).
    int (*getFlags)(int fd, int* flags);
    int (*setFlags)(int fd, int flags);
    ssize_t (*flistxattr)(int fd, char* names, size_t size);
    ssize_t (*fgetxattr)(int fd, const char* name, void* value, size_t size);
    int (*fsetxattr)(int fd, const char* name, const void* value, size_t size, int flags);
    int (*fremovexattr)(int fd, const char* name);
};
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

struct SystemCalls {
    DWORD(WINAPI* getFullPathName)(LPCWSTR name, DWORD size, LPWSTR path, LPWSTR* namePart);
    DWORD(WINAPI* getFileAttributes)(LPCWSTR name);
    HANDLE(WINAPI* createFile)
    (LPCWSTR name, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
        HANDLE model);
    BOOL(WINAPI* closeHandle)(HANDLE file);
    BOOL(WINAPI* getFileInformation)(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info);
    BOOL(WINAPI* readFile)(HANDLE file, LPVOID data, DWORD size, LPDWORD done, LPOVERLAPPED at);
    BOOL(WINAPI* writeFile)(HANDLE file, LPCVOID data, DWORD size, LPDWORD done, LPOVERLAPPED at);
    // Marks a file to go when closed, reserves room, cuts its length.
    BOOL(WINAPI* setFileInformation)(HANDLE file, FILE_INFO_BY_HANDLE_CLASS what, LPVOID info, DWORD size);
    BOOL(WINAPI* flushFileBuffers)(HANDLE file);
    BOOL(WINAPI* moveFile)(LPCWSTR from, LPCWSTR to, DWORD flags);
    BOOL(WINAPI* replaceFile)
    (LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude, LPVOID reserved);
    BOOL(WINAPI* deleteFile)(LPCWSTR name);
};
#endif

#if defined(__linux__) || defined(_WIN32)

// The table of the system's own calls.
const SystemCalls& RealSystemCalls();

// The table that the save uses now.
const SystemCalls& SaveCalls();

// Puts a table in place of the one that the save uses; returns the one it
// replaces, to be put back.
SystemCalls ReplaceSaveCalls(const SystemCalls& calls);
#endif
