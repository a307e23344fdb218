// Saving the map file on Linux: permission bits and the umask, two savers
// at once, and a power cut right after a save.

#include "MapFileScene.h"
#include "mapview/mapfile/BmpWriter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace map_file_test;

using MapFileTest = InFreshFolder<testing::Test>;

TEST_F(MapFileTest, ExistingFileKeepsItsPermissionBits)
{
    for (unsigned mode : {0600u, 0640u, 0604u, 0664u, 0666u, 0700u, 0755u}) {
        ASSERT_EQ(Save(Picture(1), 24, "1.bmp").kind, "");
        SetMode("1.bmp", mode);
        ASSERT_EQ(Save(Picture(2), 32, "1.bmp").kind, "");
        EXPECT_EQ(ModeOf("1.bmp"), mode) << std::oct << mode;
        EXPECT_EQ(ReadAll("1.bmp"), EncodeBmp(Picture(2), 32)) << std::oct << mode;
    }
}

TEST_F(MapFileTest, NewFileFollowsTheUmask)
{
    for (unsigned mask : {022u, 077u, 002u}) {
        const mode_t previous = umask(mask);
        const Outcome saved = Save(Picture(1), 24, "1.bmp");
        umask(previous);
        ASSERT_EQ(saved.kind, "") << saved.message;
        EXPECT_EQ(ModeOf("1.bmp"), 0666u & ~mask) << std::oct << mask;
        ASSERT_TRUE(QFile::remove("1.bmp"));
    }
}

}  // namespace

namespace {

using namespace map_file_test;

// Two first saves at the same moment in one folder: both work, and the map
// is one of the two, whole.
TEST_F(MapFileTest, TwoFirstSavesAtOnceBothWork)
{
    const QByteArray maps[] = {EncodeBmp(Picture(1), 32), EncodeBmp(Picture(2), 32)};
    for (int round = 0; round < 40; ++round) {
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t savers[2];
        for (int i = 0; i < 2; ++i) {
            savers[i] = fork();
            if (savers[i] == 0) {
                close(go[1]);
                char byte;
                // Both start when the pipe closes.
                [[maybe_unused]] const ssize_t n = read(go[0], &byte, 1);
                _exit(Save(Picture(i + 1), 32, "1.bmp").kind.empty() ? 0 : 1);
            }
        }
        close(go[0]);
        close(go[1]);
        for (const pid_t saver : savers) {
            int status = 0;
            ASSERT_EQ(waitpid(saver, &status, 0), saver);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const QByteArray saved = ReadAll("1.bmp");
        EXPECT_TRUE(saved == maps[0] || saved == maps[1]) << "round " << round;
        EXPECT_EQ(Names(Snapshot(dir_)), std::vector<std::string>{"1.bmp"}) << "round " << round;
        ASSERT_TRUE(QFile::remove("1.bmp"));
    }
}

}  // namespace

namespace {

using namespace map_file_test;

// A power cut right after a save has returned: the disk keeps only what
// was flushed. It is a loop device over a file that a small FUSE program
// (disk_log.py) shows; that program writes the disk as it was at its last
// flush each time it is told, here right after each save returns. Each
// such disk, mounted, must hold the new map.
struct PowerCutDisk {
    const char* name;
    const char* mkfs;
};

const PowerCutDisk powerCutDisks[] = {
    {"ext4", "mkfs.ext4 -q -F -E nodiscard"},
    {"xfs", "mkfs.xfs -q -f -K"},
    {"btrfs", "mkfs.btrfs -q -f -K"},
};

void PrintTo(const PowerCutDisk& d, std::ostream* os) { *os << d.name; }

bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Takes down what the test set up, in reverse order, also when it fails.
class Teardown {
public:
    Teardown() = default;
    Teardown(const Teardown&) = delete;
    Teardown& operator=(const Teardown&) = delete;
    ~Teardown()
    {
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
            (*it)();
    }
    void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }

private:
    std::vector<std::function<void()>> steps_;
};

// Holds the machine's loop devices for one test at a time: two losetup -f
// at once may both take the same free device, in this test's other rows
// or in another build's run of it.
class LoopDevicesHeld {
public:
    LoopDevicesHeld() : fd_(open("/tmp/mazemap-loop-devices.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
    }
    LoopDevicesHeld(const LoopDevicesHeld&) = delete;
    LoopDevicesHeld& operator=(const LoopDevicesHeld&) = delete;
    ~LoopDevicesHeld()
    {
        if (fd_ >= 0)
            close(fd_);
    }

private:
    int fd_;
};

class MapFilePowerCutTest : public testing::TestWithParam<PowerCutDisk> {};

TEST_P(MapFilePowerCutTest, ASaveThatReturnedIsOnTheDisk)
{
    const PowerCutDisk& disk = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "loop devices and mounts need root";
    if (access("/dev/loop-control", F_OK) != 0 || access("/dev/fuse", F_OK) != 0)
        GTEST_SKIP() << "this machine has no loop devices or no FUSE";
    if (!Succeeds("/usr/bin/python3 -c 'import fusepy'"))
        GTEST_SKIP() << "Python's FUSE binding (python3-fusepy) is missing";
    const std::string tool = std::string(disk.mkfs).substr(0, std::string(disk.mkfs).find(' '));
    if (!Succeeds("command -v " + tool))
        GTEST_SKIP() << tool << " is missing";

    const std::string work = QFile::encodeName(testing_support::MakeTempDir()).toStdString();
    const std::string fuseAt = work + "/fuse";
    const std::string mountAt = work + "/disk";
    const std::string cuts = work + "/cut";
    ASSERT_EQ(mkdir(fuseAt.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(mountAt.c_str(), 0700), 0);
    const std::string script = std::filesystem::path(__FILE__).parent_path() / "disk_log.py";
    // xfs takes no smaller disk.
    const long size = 320L << 20;

    const LoopDevicesHeld held;
    Teardown teardown;
    const pid_t logger = fork();
    if (logger == 0) {
        execl("/usr/bin/python3", "python3", script.c_str(), fuseAt.c_str(), std::to_string(size).c_str(), cuts.c_str(),
            static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(logger, 0);
    teardown.Add([=] {
        umount2(fuseAt.c_str(), MNT_DETACH);
        int status = 0;
        waitpid(logger, &status, 0);
    });
    const std::string backing = fuseAt + "/disk";
    for (int tries = 0; tries < 200 && access(backing.c_str(), F_OK) != 0; ++tries)
        usleep(50000);
    ASSERT_EQ(access(backing.c_str(), F_OK), 0) << "the logging disk did not start";
    const std::string loop = Output("losetup -f --show --direct-io=off " + backing);
    ASSERT_EQ(loop.rfind("/dev/loop", 0), 0u) << "no loop device: " << loop;
    teardown.Add([=] { Succeeds("losetup -d " + loop); });
    ASSERT_TRUE(Succeeds(std::string(disk.mkfs) + " " + loop));
    // What mount says, should it fail.
    const std::string mounted = Output("{ mount " + loop + " " + mountAt + " && echo mount-ok; } 2>&1");
    ASSERT_NE(mounted.find("mount-ok"), std::string::npos) << "mount " << loop << ": " << mounted;
    teardown.Add([=] { umount2(mountAt.c_str(), MNT_DETACH); });

    struct Situation {
        const char* name;
        QByteArray earlier;
        bool secondLink;  // so that the save goes in place
    };
    const Situation situations[] = {
        {"first", QByteArray(), false},
        {"replacing", EarlierMap(false), false},
        {"longer", EarlierMap(false) + QByteArray(64 << 10, 'x'), true},
        {"shorter", EarlierMap(true), true},
    };
    for (const Situation& s : situations) {
        const std::string folder = mountAt + "/" + s.name;
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        if (!s.earlier.isEmpty()) {
            QFile file(QString::fromStdString(folder + "/1.bmp"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(s.earlier), s.earlier.size());
        }
        if (s.secondLink) {
            ASSERT_EQ(link((folder + "/1.bmp").c_str(), (folder + "/copy.bmp").c_str()), 0);
        }
    }
    // The earlier maps are on the disk before any save.
    ASSERT_TRUE(Succeeds("sync -f " + mountAt));

    const std::string here = QFile::encodeName(QDir::currentPath()).toStdString();
    for (std::size_t i = 0; i < std::size(situations); ++i) {
        ASSERT_EQ(chdir((mountAt + "/" + situations[i].name).c_str()), 0);
        const Outcome outcome = Save(NewPicture(), 32, "1.bmp");
        ASSERT_EQ(chdir(here.c_str()), 0);
        ASSERT_EQ(outcome.kind, "") << situations[i].name << ": " << outcome.message;
        // The power cut, right after the save has returned.
        const int mark = open((fuseAt + "/mark").c_str(), O_WRONLY);
        ASSERT_GE(mark, 0) << strerror(errno);
        const std::string number = std::to_string(i);
        ASSERT_EQ(write(mark, number.data(), number.size()), static_cast<ssize_t>(number.size()));
        close(mark);
    }

    // The disk goes away before its cuts come, which are the same file
    // system to the kernel.
    ASSERT_EQ(umount2(mountAt.c_str(), 0), 0) << strerror(errno);
    ASSERT_TRUE(Succeeds("losetup -d " + loop));
    const std::string newMap = NewMap().toStdString();
    for (std::size_t i = 0; i < std::size(situations); ++i) {
        SCOPED_TRACE(std::string(situations[i].name) + " save on " + disk.name);
        const std::string cut = cuts + "-" + std::to_string(i);
        const std::string cutLoop = Output("losetup -f --show " + cut);
        ASSERT_EQ(cutLoop.rfind("/dev/loop", 0), 0u) << "no loop device for " << cut;
        const std::string cutAt = work + "/after-" + std::to_string(i);
        ASSERT_EQ(mkdir(cutAt.c_str(), 0700), 0);
        // Mounting replays the journal, as a start after a power cut does.
        const std::string mountSaid = Output("{ mount " + cutLoop + " " + cutAt + " && echo mount-ok; } 2>&1");
        const bool mounted = mountSaid.find("mount-ok") != std::string::npos;
        const std::string folder = cutAt + "/" + situations[i].name;
        // What mount said, should it fail.
        const std::string map = mounted ? ReadBytes(folder + "/1.bmp") : "<cannot mount: " + mountSaid + ">";
        const std::string copy = mounted && situations[i].secondLink ? ReadBytes(folder + "/copy.bmp") : newMap;
        if (mounted)
            umount2(cutAt.c_str(), 0);
        Succeeds("losetup -d " + cutLoop);
        unlink(cut.c_str());
        EXPECT_TRUE(map == newMap) << "1.bmp after the power cut: "
                                   << (map.rfind("<cannot", 0) == 0 ? map : std::to_string(map.size()) + " bytes");
        EXPECT_TRUE(copy == newMap) << "copy.bmp after the power cut: " << copy.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, MapFilePowerCutTest, testing::ValuesIn(powerCutDisks),
    [](const testing::TestParamInfo<PowerCutDisk>& info) { return std::string(info.param.name); });

}  // namespace
