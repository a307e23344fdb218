#pragma once
// What the map-file tests share: pictures and maps, a snapshot of a folder as
// a person sees it, the saving users and a scene builder for save situations.
// The scene is each system's own (MapFileSceneLinux.h, MapFileSceneWindows.h):
// a situation that a system cannot make says so, and its case is skipped.

#include "forms/System.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace map_file_test {

QImage Picture(int seed, int width = 7, int height = 5);
QByteArray ReadAll(const QString& path);

// What a person can see of one entry of a folder.
struct Entry {
    std::string kind;  // file, dir, link, char, fifo, socket
    // Permission bits; on Windows 0444 for a read-only file, else 0666.
    unsigned mode = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint64_t links = 0;
    std::string content;     // a file's bytes, a link's target, a device's numbers
    std::string attributes;  // name=value lines, the access list among them; Windows' attribute letters
    int flags = 0;           // as chattr sets them
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os);

using Entries = std::map<std::string, Entry>;

// Every entry below root, by its path relative to root.
Entries Snapshot(const QString& root);
std::vector<std::string> Names(const Entries& entries);

// What a save raised: no kind when it worked.
struct Outcome {
    std::string kind;
    std::string message;
};

Outcome Save(const QImage& image, int depth, const String& fileName);
// An outcome as two lines, and back.
std::string Report(const Outcome& outcome);
Outcome OutcomeOf(const std::string& report);

// A saving user: root, or the unprivileged test user.
enum class Saver { Root, User };

enum class Owner { Saver, Other, Root };

// A user who is neither the saver nor root; needs no entry in the user list.
constexpr std::uint32_t kOtherUid = 4321;
constexpr std::uint32_t kOtherGid = 4321;

// An access list's entry: ACL_USER_OBJ 0x01, ACL_USER 0x02, ACL_GROUP_OBJ
// 0x04, ACL_GROUP 0x08, ACL_MASK 0x10, ACL_OTHER 0x20; read 4, write 2.
struct AccessEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id = 0xFFFFFFFF;
};
// The value of system.posix_acl_access or system.posix_acl_default.
std::string AccessList(std::initializer_list<AccessEntry> entries);

// The earlier map of a case and the map that the save writes.
QByteArray EarlierMap(bool small);
const QImage& NewPicture();
QByteArray NewMap();

}  // namespace map_file_test

#if defined(__linux__)
#include "MapFileSceneLinux.h"
#elif defined(_WIN32)
#include "MapFileSceneWindows.h"
#endif

namespace map_file_test {

// An earlier map with an access list, a user attribute and a flag (on
// Windows, attributes of its own), which a replacing save must carry over or
// else write in place.
void ArrangeAccessListAttributeAndFlag(Scene& scene);

Outcome SaveAs(const TestUser& user, const String& fileName);

// The entries as they must be once the new map is saved at the given places;
// a new file there belongs to the saver.
Entries WithNewMap(Entries entries, const std::vector<std::string>& newMapAt, const Scene& scene);

// Makes the folder current; false where it cannot.
bool EnterFolder(const std::string& path);

// A test that saves in a fresh folder of its own, given to the unprivileged
// user, under the usual umask. The folder regains its write permission at
// the end, so that it can be removed whatever the case did to it.
template <class Base>
class InFreshFolder : public Base {
protected:
    void SetUp() override
    {
        dir_ = testing_support::MakeTempDir();
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_));
        folder_.emplace(dir_);
    }
    void TearDown() override
    {
        folder_.reset();
        QDir::setCurrent(previous_);
    }

    QString dir_;
    QString previous_;
    std::optional<FreshFolderRights> folder_;
};

}  // namespace map_file_test
