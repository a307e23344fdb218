// "сохранить карту" through the real form: the file, its picture, and failures
// shown by the exception display without changing anything.

#include "forms/Forms.h"
#include "forms/SysUtils.h"
#include "mapview/mapfile/BmpWriter.h"
#include "support/MainFormTest.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#if defined(__linux__)
#include <malloc.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using testing_support::AnswerBoxes;
using testing_support::MainFormTest;
using testing_support::ShownBox;

namespace {

// A file that cannot be opened reads as an empty array, just like an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// With no position given, QTest clicks the centre of the widget.
void Click(TControl* control) { QTest::mouseClick(control->Widget(), Qt::LeftButton); }

// What a failed save must leave alone.
struct FormState {
    // The defaulted comparison covers the counts, the position and the ticks, which must be pushed
    // in the same order each time.
    int markers, arrows, x, y;
    std::vector<bool> ticks;
    bool operator==(const FormState&) const = default;
};

FormState StateNow()
{
    FormState s{Form1->Series1->Count(), Form1->Series2->Count(), CurrentX, CurrentY, {}};
    // Only the controls listed here and below are watched. A test that sets another one must add
    // it, or a change to it goes unnoticed.
    for (TCheckBox* box : {Form1->CheckBox1, Form1->CheckBox2, Form1->CheckBox5, Form1->CheckBox9})
        s.ticks.push_back(box->Checked);
    for (TRadioButton* radio : {Form1->RadioButton2, Form1->RadioButton5})
        s.ticks.push_back(radio->Checked);
    return s;
}

}  // namespace

class SaveMap : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        dir_ = testing_support::MakeTempDir();
        // Read before the folder is changed, because TearDown goes back to it.
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_));
        Form1->Show();
    }
    void TearDown() override
    {
        // The current folder belongs to the whole process, so without this later tests would run
        // in this test's folder.
        QDir::setCurrent(previous_);
        MainFormTest::TearDown();
    }

    // Presses the save button and returns the message boxes that appeared; an empty list means the
    // save reported nothing.
    std::vector<ShownBox> Save()
    {
        return AnswerBoxes([] { Click(Form1->Button1); });
    }
    // RadioButton2 needs CheckBox2 ticked as well, or the press is refused. An accepted move adds
    // markers and arrows and leaves the panel cleared.
    void MoveNorthAndEast()
    {
        Click(Form1->CheckBox2);
        Click(Form1->CheckBox5);
        Click(Form1->RadioButton2);
        ASSERT_EQ(AnswerBoxes([] { Click(Form1->Button3); }).size(), 1u);
    }
    // Brought to the format OnScreen paints in, so that the two images can be compared directly. A
    // file that cannot be loaded gives a null image.
    QImage Saved() const { return QImage(dir_ + "/1.bmp", "BMP").convertToFormat(QImage::Format_RGB32); }
    static QImage OnScreen()
    {
        QImage image(Form1->Chart1->GetWidth(), Form1->Chart1->GetHeight(), QImage::Format_RGB32);
        Form1->Chart1->PaintTo(image);
        return image;
    }

    QString dir_;
    QString previous_;
};

TEST_F(SaveMap, RightAfterStartTheFileIsTheStartPicture)
{
    EXPECT_TRUE(Save().empty()) << "no message on success";
    const QByteArray bytes = ReadAll(dir_ + "/1.bmp");
    const int depth = ScreenBmpDepth();
    // BMP rows are padded to whole 4-byte units, so the division must come before the
    // multiplication. At 24 bits: 641 * 24 + 31 = 15415, / 32 = 481, * 4 = 1924 bytes a row.
    const int rowBytes = (641 * depth + 31) / 32 * 4;
    EXPECT_EQ(bytes.size(), 54 + rowBytes * 505);
    const QImage saved = Saved();
    ASSERT_EQ(saved.size(), QSize(641, 505));
    EXPECT_EQ(saved, OnScreen());
    // The yellow start room in the middle of the plot rectangle.
    const PlotRect plot = Form1->Chart1->Layout().plot;
    const QPoint middle((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    // The mask drops the alpha byte, leaving red, green and blue.
    EXPECT_EQ(saved.pixel(middle) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(saved.pixel(middle + QPoint(20, 0)) & 0xFFFFFF, 0u) << "black border";
}

TEST_F(SaveMap, SavingAgainReplacesTheFileWithTheMapAsItIsThen)
{
    ASSERT_TRUE(Save().empty());
    const QImage first = Saved();
    // Changes the map between the saves; otherwise an old file left in place would look the same
    // as a new one.
    MoveNorthAndEast();
    ASSERT_TRUE(Save().empty());
    const QImage second = Saved();
    EXPECT_NE(first, second);
    EXPECT_EQ(second, OnScreen());
}

TEST_F(SaveMap, AZoomInForceIsSavedAsShown)
{
    // Taken before the zoom, so the last check proves that the zoom reached the file.
    const QImage fitted = OnScreen();
    Form1->Chart1->ZoomRect(200, 150, 400, 330);
    ASSERT_TRUE(Form1->Chart1->Zoomed());
    ASSERT_TRUE(Save().empty());
    EXPECT_EQ(Saved(), OnScreen());
    EXPECT_NE(Saved(), fitted);
}

// The form scaled for a desktop's 120 dots per inch: the map grows with the
// controls and is drawn at that ratio, the file stays the picture at ratio 1.
TEST_F(SaveMap, AFormScaledForAnotherScreenSavesTheSameFile)
{
    MoveNorthAndEast();
    ASSERT_TRUE(Save().empty());
    const QByteArray atOne = ReadAll(dir_ + "/1.bmp");
    ASSERT_FALSE(atOne.isEmpty());
    Form1->ScaleForScreen(120);
    TChart* chart = Form1->Chart1;
    ASSERT_GT(Form1->TextHeight, 13);
    EXPECT_EQ(chart->GetWidth(), std::lround(641.0 * Form1->TextHeight / 13));
    EXPECT_DOUBLE_EQ(chart->ScreenRatio(), Form1->TextHeight / 13.0);
    EXPECT_EQ(chart->LayoutSize(), QSize(641, 505));
    const QSize size = chart->ScreenSize();
    EXPECT_EQ(size, QSize(chart->GetWidth(), chart->GetHeight()));
    EXPECT_EQ(chart->Picture(size.width(), size.height(), chart->ScreenRatio()).size(), size);
    ASSERT_TRUE(Save().empty());
    EXPECT_TRUE(ReadAll(dir_ + "/1.bmp") == atOne);
}

TEST_F(SaveMap, TheWindowsSizeDoesNotChangeThePicturesSize)
{
    Form1->Widget()->resize(400, 300);
    // Lets the pending resize take effect before the save.
    QCoreApplication::processEvents();
    ASSERT_TRUE(Save().empty());
    EXPECT_EQ(Saved().size(), QSize(641, 505));
    Form1->Widget()->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Save().empty());
    EXPECT_EQ(Saved().size(), QSize(641, 505));
}

TEST_F(SaveMap, TheFileGoesToTheCurrentFolderNotTheProgramsFolder)
{
    const QString besideProgram = QCoreApplication::applicationDirPath() + "/1.bmp";
    // A file may already be there from elsewhere, so the test only checks that its presence does
    // not change.
    const bool wasThere = QFile::exists(besideProgram);
    ASSERT_TRUE(Save().empty());
    EXPECT_TRUE(QFile::exists(dir_ + "/1.bmp"));
    EXPECT_EQ(QFile::exists(besideProgram), wasThere);
}

TEST_F(SaveMap, AFolderInTheWayIsShownAndChangesNothing)
{
    MoveNorthAndEast();
    // The move cleared the panel, so these two clicks give the snapshot something that a failed
    // save could lose.
    Click(Form1->CheckBox9);
    Click(Form1->RadioButton5);
    ASSERT_TRUE(QDir(dir_).mkdir("1.bmp"));
    const FormState before = StateNow();
    const auto boxes = Save();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot create file 1.bmp.");
    EXPECT_TRUE(boxes[0].errorIcon);
    EXPECT_EQ(boxes[0].caption, Application->Title());
    EXPECT_EQ(StateNow(), before);
    EXPECT_TRUE(QFileInfo(dir_ + "/1.bmp").isDir());
    // Once the cause is gone the next save works.
    ASSERT_TRUE(QDir(dir_).rmdir("1.bmp"));
    EXPECT_TRUE(Save().empty());
    EXPECT_EQ(Saved(), OnScreen());
}

// Also as root, who could write it: a read-only file is how a user keeps a map.
TEST_F(SaveMap, AReadOnlyFileIsRefusedAndLeftAsItWas)
{
    ASSERT_TRUE(Save().empty());
    const QByteArray earlier = ReadAll(dir_ + "/1.bmp");
    MoveNorthAndEast();
    QFile::setPermissions(dir_ + "/1.bmp", QFileDevice::ReadOwner);
    const auto boxes = Save();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot create file 1.bmp.");
    EXPECT_EQ(ReadAll(dir_ + "/1.bmp"), earlier);
    QFile::setPermissions(dir_ + "/1.bmp", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(Save().empty());
    EXPECT_EQ(Saved(), OnScreen());
}

#if defined(__linux__)
// A small disk mounted for the test, and a FIFO, are Linux's own.
TEST_F(SaveMap, AFullDiskIsShownAndTheEarlierMapSurvives)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    const QString disk = testing_support::MakeTempDir();
    // Room for one map file but not for the second copy that a safe save writes.
    const int fileBytes = 54 + (641 * ScreenBmpDepth() + 31) / 32 * 4 * 505;
    const std::string options = "size=" + std::to_string(fileBytes + 64 * 1024);
    if (mount("tmpfs", disk.toLocal8Bit().constData(), "tmpfs", 0, options.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_TRUE(QDir::setCurrent(disk));
    ASSERT_TRUE(Save().empty());
    const QByteArray earlier = ReadAll(disk + "/1.bmp");
    MoveNorthAndEast();
    const FormState before = StateNow();
    const auto boxes = Save();
    EXPECT_EQ(ReadAll(disk + "/1.bmp"), earlier);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no broken or temporary file";
    QDir::setCurrent(dir_);
    umount(disk.toLocal8Bit().constData());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Stream write error.");
    EXPECT_TRUE(boxes[0].errorIcon);
    EXPECT_EQ(StateNow(), before);
}

TEST_F(SaveMap, AFifoNamedLikeTheMapIsRefusedWithoutWaitingForAReader)
{
    // Opening a FIFO for writing would wait until someone reads it.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir_ + "/1.bmp").constData(), 0644), 0);
    MoveNorthAndEast();
    const FormState before = StateNow();
    const auto boxes = Save();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot create file 1.bmp.");
    EXPECT_TRUE(boxes[0].errorIcon);
    EXPECT_EQ(StateNow(), before);
    // lstat looks at the entry without opening it, so the check itself cannot wait on the FIFO.
    struct stat st = {};
    ASSERT_EQ(lstat(QFile::encodeName(dir_ + "/1.bmp").constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // QDir lists a FIFO only with the System filter. A single entry means no temporary file was
    // left beside it.
    EXPECT_EQ(QDir(dir_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{"1.bmp"});
}

// The process's address space in bytes, as the kernel counts it for RLIMIT_AS.
rlim_t AddressSpaceNow()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<rlim_t>(std::stoll(line.substr(7))) << 10;
    return 0;
}

// GCC says so with a macro of its own, Clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define MAZEMAP_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAZEMAP_ADDRESS_SANITIZER 1
#endif
#endif

// The picture cannot be had: the earlier map stays and the message says so
// in the platform's words, never an empty picture in its place.
TEST_F(SaveMap, TooLittleMemoryForThePictureIsShownAndTheEarlierMapSurvives)
{
#if defined(MAZEMAP_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer keeps its own large reserves, so a tight address space stops it first";
#else
    ASSERT_TRUE(Save().empty());
    const QByteArray earlier = ReadAll(dir_ + "/1.bmp");
    MoveNorthAndEast();
    // Draw once first, so that only the save's own picture is new.
    (void)OnScreen();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string said = "setup";
        // A chart large enough that its picture (64 MB) cannot come from
        // memory freed earlier; free memory goes back to the system, and
        // then there is a little room, far less than the picture needs.
        Form1->Chart1->SetBounds(0, 0, 4096, 4096);
        malloc_trim(0);
        const rlim_t now = AddressSpaceNow();
        const rlimit limit{now + (256 << 10), RLIM_INFINITY};
        if (now != 0 && setrlimit(RLIMIT_AS, &limit) == 0) {
            // The form's own click, without a box: a box needs a loop that
            // this forked copy of the process does not run.
            try {
                Form1->Button1Click(Form1->Button1);
                said = "saved";
            } catch (const Exception& e) {
                said = ExceptionDisplayText(e.Message());
            }
        }
        [[maybe_unused]] const ssize_t n = write(fds[1], said.data(), said.size());
        _exit(0);
    }
    close(fds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the saving process died";
    EXPECT_EQ(said, "Out of memory.");
    EXPECT_EQ(ReadAll(dir_ + "/1.bmp"), earlier);
    EXPECT_EQ(QDir(dir_).entryList(QDir::Files | QDir::Hidden).size(), 1);
#endif
}
#endif
