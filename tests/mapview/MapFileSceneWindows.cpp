/*
 * Builds small file situations in a test folder on Windows, records what the folder holds, and
 * clears it again. Scene's methods take paths relative to its root and turn Unix-style modes into
 * the read-only attribute. A situation that Windows cannot hold does not fail the test: its reason
 * is stored, and the test reads it after arranging and skips. Snapshot is taken before and after a
 * save, and WithNewMap turns the earlier one into what the later one must equal.
 */
#include "MapFileScene.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace map_file_test {

namespace {

std::wstring Wide(const std::string& path) { return QString::fromStdString(path).toStdWString(); }

// The attributes a snapshot tells apart, as letters; read-only is the mode.
std::string AttributeLetters(DWORD attributes)
{
    std::string letters;
    if (attributes & FILE_ATTRIBUTE_ARCHIVE)
        letters += 'a';
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        letters += 'h';
    if (attributes & FILE_ATTRIBUTE_SYSTEM)
        letters += 's';
    return letters;
}

// Asks for no access rights, only metadata, and shares everything, so other open handles hardly
// get in the way. 0 means the count could not be read, since an existing file has at least one
// link.
std::uint64_t LinksOf(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return known ? info.nNumberOfLinks : 0;
}

// Windows refuses to delete a read-only file, so this runs before clean-up. It covers what lies
// below root, not root itself.
void MakeWritable(const QString& root)
{
    QDirIterator all(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (all.hasNext())
        SetFileAttributesW(all.next().toStdWString().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

std::string ReadBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read>";
    // A huge file is told by its size and its first bytes.
    constexpr qint64 kMostRead = 64 << 20;
    std::string bytes;
    // A 100 GiB file gives "<107374182400 bytes>" and then its first 64 MiB; a change beyond those
    // at the same size goes unseen.
    if (file.size() > kMostRead)
        bytes.append("<").append(std::to_string(file.size())).append(" bytes>");
    return bytes + file.read(kMostRead).toStdString();
}

Entries Snapshot(const QString& root)
{
    Entries entries;
    const QDir base(root);
    // Without Hidden and System the iterator would pass over entries carrying those attributes,
    // and a save that changed them would look harmless.
    QDirIterator all(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        // Made before the attributes are checked, so an entry that vanishes during the walk is
        // still listed, as "gone".
        Entry& entry = entries[base.relativeFilePath(path).toStdString()];
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            entry.kind = "gone";
            continue;
        }
        const bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
        entry.kind = folder ? "dir" : "file";
        // Only two file modes come back: a file made with 0640 reads as 0666, one made with 0400
        // as 0444.
        entry.mode = folder ? 0777 : (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
        entry.links = folder ? 0 : LinksOf(wide);
        entry.attributes = AttributeLetters(attributes);
        if (!folder)
            entry.content = ReadBytes(path.toStdString());
    }
    return entries;
}

Scene::Scene(const QString& root, Saver saver) : root_(root.toStdString())
{
    if (saver == Saver::Root)
        CannotMake("a save as root");
}

// Empties the root folder but leaves the folder itself.
Scene::~Scene()
{
    const QString root = QString::fromStdString(root_);
    MakeWritable(root);
    QDir dir(root);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFileInfo info(dir.filePath(name));
        if (info.isDir())
            QDir(info.filePath()).removeRecursively();
        else
            dir.remove(name);
    }
}

void Scene::CannotMake(const std::string& what)
{
    // The first reason wins. The rest of the arranging still runs, so later calls must cope with a
    // situation only partly made.
    if (unsupported_.empty())
        unsupported_ = "not made on Windows by this test: " + what;
}

void Scene::Remove(const std::string& path)
{
    const QString name = QString::fromStdString(Path(path));
    SetFileAttributesW(QDir::toNativeSeparators(name).toStdWString().c_str(), FILE_ATTRIBUTE_NORMAL);
    const bool removed = QFileInfo(name).isDir() ? QDir(name).removeRecursively() : QFile::remove(name);
    ASSERT_TRUE(removed) << path;
}

void Scene::Own(const std::string&, Owner owner)
{
    if (owner != Owner::Saver)
        CannotMake("another user's file or folder");
}

void Scene::Mode(const std::string& path, unsigned mode)
{
    const std::wstring name = Wide(Path(path));
    const DWORD attributes = GetFileAttributesW(name.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    const bool anyWrite = mode & 0222;
    const bool ownerWrites = mode & 0200;
    const bool readable = mode & 0400;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!ownerWrites || (mode & 07000))
            CannotMake("a folder's permission bits");
        return;
    }
    // 0644 clears the read-only attribute and 0444 sets it. 0464 lets the group write but not the
    // owner, which one attribute cannot express, so the case is skipped.
    if (anyWrite != ownerWrites || !readable) {
        CannotMake("permission bits other than the read-only attribute");
        return;
    }
    const DWORD wanted = anyWrite ? attributes & ~FILE_ATTRIBUTE_READONLY : attributes | FILE_ATTRIBUTE_READONLY;
    ASSERT_TRUE(SetFileAttributesW(name.c_str(), wanted)) << path << ": " << GetLastError();
}

// NewOnly fails if the file already exists. The mode comes last, because a read-only file could
// not be opened for writing.
void Scene::File(const std::string& path, const QByteArray& bytes, unsigned mode, Owner owner)
{
    QFile file(QString::fromStdString(Path(path)));
    ASSERT_TRUE(file.open(QIODevice::NewOnly)) << path;
    ASSERT_EQ(file.write(bytes), bytes.size()) << path;
    file.close();
    Own(path, owner);
    Mode(path, mode);
}

void Scene::Folder(const std::string& path, unsigned mode, Owner owner)
{
    // Bytes that are not UTF-8 become replacement characters on decoding, so the round trip
    // differs. Returning here avoids making a folder under another name.
    if (QString::fromStdString(path).toStdString() != path) {
        CannotMake("a name that is not valid UTF-8 (Windows names are UTF-16)");
        return;
    }
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(Path(path)))) << path;
    Own(path, owner);
    Mode(path, mode);
}

void Scene::HardLink(const std::string& path, const std::string& existing)
{
    ASSERT_TRUE(CreateHardLinkW(Wide(Path(path)).c_str(), Wide(Path(existing)).c_str(), nullptr))
        << path << ": " << GetLastError();
}

void Scene::Attributes(const std::string& path, unsigned attributes)
{
    const std::wstring name = Wide(Path(path));
    // Reads the attributes back, because a file system may accept the call and still drop some of
    // them.
    if (!SetFileAttributesW(name.c_str(), attributes) || GetFileAttributesW(name.c_str()) != attributes)
        CannotMake("a file's attributes that this file system keeps");
}

void Scene::Extend(const std::string& path, long long size)
{
    QFile file(QString::fromStdString(Path(path)));
    ASSERT_TRUE(file.resize(size)) << path;
}

// The snapshot shows these as "ahs", so a save that loses one of them fails the comparison.
void ArrangeAccessListAttributeAndFlag(Scene& scene)
{
    scene.File("1.bmp", EarlierMap(false), 0640);
    scene.Attributes("1.bmp", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// Saves in this process as the current user, so a relative fileName is resolved against the folder
// set by EnterFolder.
Outcome SaveAs(const TestUser&, const String& fileName) { return Save(NewPicture(), 32, fileName); }

Entries WithNewMap(Entries entries, const std::vector<std::string>& newMapAt, const Scene&)
{
    for (const std::string& name : newMapAt) {
        Entry& entry = entries[name];
        // An empty kind means that the lookup just created the entry: a first save must give a
        // writable file with one link and the archive attribute. An existing entry changes only
        // its content, so its mode, links and attributes must survive.
        if (entry.kind.empty())
            entry = {"file", 0666, 0, 0, 1, {}, "a", 0};
        entry.content = NewMap().toStdString();
    }
    return entries;
}

// Changes the folder for the whole process, so the caller has to go back afterwards; Windows does
// not delete a folder that is a process's current one.
bool EnterFolder(const std::string& path) { return QDir::setCurrent(QString::fromStdString(path)); }

}  // namespace map_file_test
