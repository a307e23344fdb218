#pragma once
// The map-file tests' situations on Windows: files, folders, hard links and
// the attributes that Windows keeps. What only Linux has (owners, modes but
// the read-only attribute, symbolic links, devices, small disks, access
// lists, flags) is not made: the scene says so, and the case is skipped.
// Included by MapFileScene.h.

#include <QByteArray>

#include <string>
#include <vector>

namespace map_file_test {

// The saver is whoever runs the tests.
struct TestUser {
    bool drop = false;
};

inline bool RunAsRoot() { return false; }

std::string ReadBytes(const std::string& path);

class Scene {
public:
    Scene(const QString& root, Saver saver);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // Linux's flags; no Windows case sets them.
    static constexpr int kAppendOnly = 0x20;
    static constexpr int kNoDump = 0x40;

    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
    void Remove(const std::string& path);

    void Own(const std::string& path, Owner owner);
    // A mode without any write bit is the read-only attribute; a mode with
    // the owner's is none. Any other has no Windows counterpart.
    void Mode(const std::string& path, unsigned mode);
    void File(const std::string& path, const QByteArray& bytes, unsigned mode = 0644, Owner owner = Owner::Saver);
    void Folder(const std::string& path, unsigned mode = 0755, Owner owner = Owner::Saver);
    void HardLink(const std::string& path, const std::string& existing);
    // Windows' own attributes, FILE_ATTRIBUTE_*.
    void Attributes(const std::string& path, unsigned attributes);
    void Extend(const std::string& path, long long size);

    // Situations that only Linux makes.
    void Link(const std::string&, const char*, Owner = Owner::Saver) { CannotMake("a symbolic link"); }
    void Device(const std::string&, unsigned, unsigned) { CannotMake("a device node"); }
    void Fifo(const std::string&) { CannotMake("a FIFO"); }
    void Socket(const std::string&) { CannotMake("a socket"); }
    void Disk(const std::string&, long) { CannotMake("a small disk of its own"); }
    void Overlay(const std::string&, void (*)(Scene&, const std::string&)) { CannotMake("an overlay"); }
    void DiskWithoutReserve(const std::string&) { CannotMake("a disk that reserves no room"); }
    void Fill(const std::string&, long long) { CannotMake("a full disk"); }
    void Attribute(const std::string&, const std::string&, const std::string&) { CannotMake("an extended attribute"); }
    void Flags(const std::string&, int) { CannotMake("a file's flags"); }

    // Why the scene cannot be built here; empty where it can.
    const std::string& Unsupported() const { return unsupported_; }
    const TestUser& SavingUser() const { return saver_; }

private:
    void CannotMake(const std::string& what);

    std::string root_;
    TestUser saver_;
    std::string unsupported_;
};

// Nothing to give away or restore: Windows has no umask, and a folder's
// rights are in its access list, which the tests leave alone.
class FreshFolderRights {
public:
    explicit FreshFolderRights(const QString&) {}
};

}  // namespace map_file_test
