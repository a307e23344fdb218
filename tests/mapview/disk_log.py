#!/usr/bin/env python3
"""A disk that keeps only what was flushed, for the power-cut test of the save.

Shows one file, "disk", of the given size at the mount point; a loop device
over it is the disk. Every write is kept in memory, but becomes lasting only
when the disk is flushed (the loop device syncs its file). Writing a number N
into the file "mark" writes the disk as a power cut at that moment would
leave it, into PREFIX-N: a sparse file with every flushed write and none of
the later ones.

    disk_log.py MOUNTPOINT SIZE PREFIX
"""

import errno
import os
import stat
import sys

import fusepy as fuse

BLOCK = 4096


class LoggingDisk(fuse.Operations):
    def __init__(self, size, prefix):
        self.size = size
        self.prefix = prefix
        self.current = {}  # block number: bytes, every write
        self.lasting = {}  # the same, only what was flushed
        self.pending = set()

    def getattr(self, path, fh=None):
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o755, "st_nlink": 2}
        if path in ("/disk", "/mark"):
            return {"st_mode": stat.S_IFREG | 0o600, "st_nlink": 1, "st_size": self.size if path == "/disk" else 0}
        raise fuse.FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", "..", "disk", "mark"]

    def open(self, path, flags):
        return 0

    def truncate(self, path, length, fh=None):
        return 0

    def read(self, path, size, offset, fh):
        out = bytearray()
        end = min(offset + size, self.size)
        while offset < end:
            block, at = divmod(offset, BLOCK)
            take = min(BLOCK - at, end - offset)
            out += self.current.get(block, bytes(BLOCK))[at:at + take]
            offset += take
        return bytes(out)

    def write(self, path, data, offset, fh):
        if path == "/mark":
            self.cut(int(data.decode().strip()))
            return len(data)
        done = 0
        while done < len(data):
            block, at = divmod(offset + done, BLOCK)
            take = min(BLOCK - at, len(data) - done)
            old = self.current.get(block, bytes(BLOCK))
            self.current[block] = old[:at] + data[done:done + take] + old[at + take:]
            self.pending.add(block)
            done += take
        return len(data)

    def fsync(self, path, datasync, fh):
        for block in self.pending:
            self.lasting[block] = self.current[block]
        self.pending.clear()
        return 0

    def flush(self, path, fh):
        return 0

    def cut(self, number):
        with open("%s-%d" % (self.prefix, number), "wb") as out:
            out.truncate(self.size)
            for block, data in self.lasting.items():
                out.seek(block * BLOCK)
                out.write(data)


def main():
    mountpoint, size, prefix = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    fuse.FUSE(LoggingDisk(size, prefix), mountpoint, foreground=True, nothreads=True)


if __name__ == "__main__":
    main()
