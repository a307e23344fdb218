""""сохранить карту" writes 1.bmp with the very pixels that the map view shows."""

import fcntl
import os
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# Moves made before each save: what to click, and the message that answers.
WALKS = [
    [(["CheckBox2", "CheckBox5", "RadioButton2"], "Вы переместилися по Северому тунелю."),
     (["CheckBox5", "CheckBox7", "RadioButton5"], "Вы переместилися по Восточному тунелю.")],
    [(["CheckBox8", "CheckBox9", "RadioButton8"], "Вы переместилися по Юго-восточному тунелю.")],
]
MAP_FILE = "1.bmp"


def read_bmp(path):
    """The file as an RGB image once it is complete, else None."""
    try:
        with Image.open(path) as image:
            if image.format != "BMP":
                return None
            image.load()
            return image.convert("RGB")
    except (OSError, SyntaxError, ValueError):
        return None


def save_difference(saved, shown, name):
    """Keeps both pictures and a third with every differing pixel in magenta."""
    folder = harness.artefact_dir()
    saved.save(os.path.join(folder, name + "-file.png"))
    shown.save(os.path.join(folder, name + "-screen.png"))
    if saved.size == shown.size:
        mask = ImageChops.difference(saved, shown).convert("L").point(lambda v: 255 if v else 0)
        diff = shown.copy()
        diff.paste((255, 0, 255), mask=mask)
        diff.save(os.path.join(folder, name + "-diff.png"))


class SaveTest(unittest.TestCase):
    def test_saved_file_holds_the_map_as_shown(self):
        # Under Wine the boxes' texts, which only a screen reader reads, are skipped.
        with harness.Session(accessibility=not harness.under_wine()) as session:
            session.start_program()
            window = session.wait_for_main_window()
            path = os.path.join(session.workdir, MAP_FILE)
            previous = None
            for number, walk in enumerate(WALKS, 1):
                for clicks, message in walk:
                    dialog, _ = harness.make_move(session, window, clicks)
                    with self.subTest("the box's text", message=message):
                        self.assertEqual(harness.dialog_texts(harness.wait_for_dialog_tree(session)), [message])
                    session.key(dialog, "Return")
                    session.wait_for_no_dialog()

                session.click_named(window, "Button1")

                def written():
                    errors = [(w, t) for w, p, t in session.managed_windows()
                              if p == session.program.pid and w != session.main_window]
                    if errors:
                        texts = harness.dialog_texts(session.accessible_tree()) if session.accessibility else []
                        raise AssertionError("a box appeared instead of the file: %r %r" % (errors, texts))
                    image = read_bmp(path)
                    if image is None:
                        return None
                    with open(path, "rb") as f:
                        data = f.read()
                    return (image, data) if data != previous else None
                saved, previous = harness.poll("save %d to write %s" % (number, MAP_FILE), written, 30, 0.1)

                shown = session.client_image(window).crop(harness.CHART)
                name = "save-%d" % number
                saved.save(os.path.join(harness.artefact_dir(), name + "-file.png"))
                with self.subTest(save=number):
                    self.assertEqual(saved.size, (641, 505))
                    box = ImageChops.difference(saved, shown).getbbox()
                    if box is not None:
                        save_difference(saved, shown, name)
                    self.assertIsNone(box, "1.bmp differs from the screen in %r" % (box,))
            self.assertEqual(sorted(os.listdir(session.workdir)), [MAP_FILE])
            self.assertTrue(session.is_running())


# A folder name that is not valid UTF-8: "карты" in KOI8-R.
ODD_FOLDER = "карты".encode("koi8-r").decode("utf-8", "surrogateescape")
EARLIER = b"BM" + bytes(100)


def save_and_wait(session, window, path, earlier):
    """Presses "сохранить карту"; returns the file's new bytes once they differ from earlier."""
    session.click_named(window, "Button1")

    def written():
        boxes = [w for w, p, t in session.managed_windows() if p == session.program.pid and w != session.main_window]
        if boxes:
            raise AssertionError("a box appeared instead of the file: %r" % boxes)
        with open(path, "rb") as f:
            data = f.read()
        return data if data != earlier and read_bmp(path) is not None else None
    return harness.poll("the save to write " + path, written, 30, 0.1)

# chattr's flags: FS_IOC_GETFLAGS, FS_IOC_SETFLAGS and the nodump flag "d".
FS_IOC_GETFLAGS = 0x80086601
FS_IOC_SETFLAGS = 0x40086602
FS_NODUMP_FL = 0x40


def get_flags(path):
    fd = os.open(path, os.O_RDONLY)
    try:
        return struct.unpack("i", fcntl.ioctl(fd, FS_IOC_GETFLAGS, struct.pack("i", 0)))[0]
    finally:
        os.close(fd)


def set_flags(path, flags):
    fd = os.open(path, os.O_RDONLY)
    try:
        fcntl.ioctl(fd, FS_IOC_SETFLAGS, struct.pack("i", flags))
    finally:
        os.close(fd)


def focus_save_button(session, window):
    """Moves the focus to "сохранить карту" with the keyboard alone: it is the
    last stop of the Tab cycle, so Shift+Tab from the start's focus reaches it."""
    for _ in range(4):
        focused = [n["name"] for n in session.accessible_tree() if "focused" in n["states"]]
        if focused == ["сохранить карту"]:
            return
        session.key(window, "shift+Tab")
    raise AssertionError("Shift+Tab did not reach the save button; focused: %r" % focused)


def save_by_keyboard(session, window):
    """Presses "сохранить карту" with the space bar; returns the texts of the box that answers."""
    focus_save_button(session, window)
    session.key(window, "space")
    return harness.dialog_texts(harness.wait_for_dialog_tree(session))


def close_box_by_keyboard(session):
    dialog, _ = session.wait_for_dialog()
    session.key(dialog, "Return")
    session.wait_for_no_dialog()


def write_map(path, content, mode=None):
    """Puts an earlier map at path, with the given mode where one is given."""
    with open(path, "wb") as f:
        f.write(content)
    if mode is not None:
        os.chmod(path, mode)


class SaveEdgeTest(unittest.TestCase):
    """Saves at the edges, seen and heard as a person meets them, as root and as a normal user."""

    def test_a_read_only_map_is_refused_and_kept_also_for_root(self):
        with harness.Session(accessibility=True) as session:
            path = os.path.join(session.workdir, MAP_FILE)
            write_map(path, EARLIER, 0o444)
            session.start_program()
            window = session.wait_for_main_window()
            self.assertEqual(save_by_keyboard(session, window), ["Cannot create file 1.bmp."])
            session.screenshot("save-read-only")
            close_box_by_keyboard(session)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), EARLIER)
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o444)
            self.assertEqual(sorted(os.listdir(session.workdir)), [MAP_FILE])
            self.assertTrue(session.is_running())

            # Once the user lifts the protection the next save goes through.
            os.chmod(path, 0o644)
            save_and_wait(session, window, path, EARLIER)
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o644)

    def test_an_access_list_an_attribute_and_a_flag_stay_on_the_replaced_map(self):
        with harness.Session(accessibility=True) as session:
            path = os.path.join(session.workdir, MAP_FILE)
            write_map(path, EARLIER, 0o640)
            # user::rw- user:4321:rw- group::r-- mask::rw- other::---
            acl = struct.pack("<I", 2) + b"".join(struct.pack("<HHI", tag, perm, ident) for tag, perm, ident in (
                (0x01, 6, 0xFFFFFFFF), (0x02, 6, 4321), (0x04, 4, 0xFFFFFFFF), (0x10, 6, 0xFFFFFFFF),
                (0x20, 0, 0xFFFFFFFF)))
            # Each is checked where it can be made; the test skips only where none can.
            made, missing = [], []
            for what, make in (("access list", lambda: os.setxattr(path, "system.posix_acl_access", acl)),
                               ("attribute", lambda: os.setxattr(path, "user.tag", b"the lower level")),
                               ("flag", lambda: set_flags(path, get_flags(path) | FS_NODUMP_FL))):
                try:
                    make()
                    made.append(what)
                except OSError as e:
                    missing.append("%s: %s" % (what, e))
            if not made:
                self.skipTest("this file system keeps no access list, attribute or flag: " + "; ".join(missing))
            before = {name: os.getxattr(path, name) for name in os.listxattr(path)}
            mode = stat.S_IMODE(os.stat(path).st_mode)
            session.start_program()
            window = session.wait_for_main_window()
            focus_save_button(session, window)
            session.key(window, "space")
            harness.poll("the save to replace 1.bmp", lambda: read_bmp(path), 30, 0.1)
            self.assertEqual({name: os.getxattr(path, name) for name in os.listxattr(path)}, before)
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), mode, "the group gained no permission")
            if "flag" in made:
                self.assertTrue(get_flags(path) & FS_NODUMP_FL)
            self.assertEqual(sorted(os.listdir(session.workdir)), [MAP_FILE])
            self.assertTrue(session.is_running())

    @unittest.skipUnless(shutil.which("strace"), "strace is missing")
    @harness.linux_only("strace kills the Linux save at its own fsync; the Windows save is ended at each "
                        "of its calls in the unit tests (MapFileWindowsFaultTest)")
    def test_a_save_killed_at_its_sync_leaves_no_hidden_file(self):
        # The kill falls on the sync of the new file, before it has a name.
        for earlier in (None, EARLIER):
            with self.subTest(earlier=earlier is not None), harness.Session() as session:
                path = os.path.join(session.workdir, MAP_FILE)
                if earlier is not None:
                    write_map(path, earlier)
                session.start_program()
                window = session.wait_for_main_window()
                log = os.path.join(session.workdir, "..", "strace.log")
                tracer = subprocess.Popen(["strace", "-p", str(session.program.pid), "-o", log,
                                           "-e", "trace=fsync", "-e", "inject=fsync:signal=SIGKILL"],
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.PIPE)
                try:
                    # strace says so on its standard error once it has attached.
                    attached = tracer.stderr.readline().decode(errors="replace")
                    if "attached" not in attached:
                        self.skipTest("strace cannot attach here: " + attached.strip())
                    session.click_named(window, "Button1")
                    self.assertEqual(session.wait_for_exit(), -signal.SIGKILL)
                finally:
                    tracer.wait(30)
                    tracer.stderr.close()
                self.assertEqual(os.listdir(session.workdir), [MAP_FILE] if earlier is not None else [])
                if earlier is not None:
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), earlier)

    def test_a_file_size_limit_is_a_write_error_and_the_program_goes_on(self):
        # "ulimit -f 500": files may grow to 512,000 bytes, less than one map.
        for earlier, links in ((None, 1), (EARLIER + bytes(600 * 1024), 2)):
            with self.subTest(earlier=earlier is not None, links=links), \
                    harness.Session(accessibility=True) as session:
                path = os.path.join(session.workdir, MAP_FILE)
                if earlier is not None:
                    write_map(path, earlier)
                    os.link(path, os.path.join(session.workdir, "copy.bmp"))
                before = sorted(os.listdir(session.workdir))
                session.start_program(path="/bin/sh", args=["-c", 'ulimit -f 500 && exec "$0"', harness.program_path()])
                window = session.wait_for_main_window()
                self.assertEqual(save_by_keyboard(session, window), ["Stream write error."])
                close_box_by_keyboard(session)
                self.assertTrue(session.is_running(), session.program_output())
                self.assertEqual(sorted(os.listdir(session.workdir)), before, "no hidden file left")
                if earlier is not None:
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), earlier)


def box_shows_text(session, dialog):
    """Whether the box's window is painted: its text's dark pixels on the light face."""
    image = session.client_image(dialog).convert("L")
    darkest, lightest = image.getextrema()
    return lightest > 150 and darkest < 100


class SaveOutOfResourcesTest(unittest.TestCase):
    """A save that meets the end of the process's memory or descriptors, in the real window."""

    def setUp(self):
        with open(harness.program_path(), "rb") as f:
            self.sanitized = b"__asan_init" in f.read()

    @staticmethod
    def start_over_earlier_map(session):
        """Starts the program in a folder that holds an earlier map; gives the map's path, the window and the pid."""
        path = os.path.join(session.workdir, MAP_FILE)
        write_map(path, EARLIER)
        session.start_program()
        return path, session.wait_for_main_window(), session.program.pid

    def test_too_little_memory_for_the_picture_is_shown_and_the_map_kept(self):
        if self.sanitized:
            self.skipTest("AddressSanitizer keeps its own large reserves, so a tight address space stops it first")
        with harness.Session(accessibility=True) as session:
            path, window, pid = self.start_over_earlier_map(session)
            with open("/proc/%d/status" % pid) as f:
                size = next(int(line.split()[1]) for line in f if line.startswith("VmSize:")) * 1024
            # Half a megabyte of room: less than the picture of the map needs.
            session.run(["prlimit", "--pid", str(pid), "--as=%d:" % (size + (512 << 10))])
            session.click_named(window, "Button1")
            dialog, _ = session.wait_for_dialog()
            harness.poll("the box's text to show", lambda: box_shows_text(session, dialog), 30)
            session.screenshot("save-out-of-memory")
            self.assertEqual(harness.dialog_texts(harness.wait_for_dialog_tree(session)), ["Out of memory."])
            session.run(["prlimit", "--pid", str(pid), "--as=unlimited:unlimited"])
            with open(path, "rb") as f:
                self.assertEqual(f.read(), EARLIER)
            self.assertEqual(sorted(os.listdir(session.workdir)), [MAP_FILE])
            self.assertTrue(session.is_running())

    def test_used_up_descriptors_show_the_box_and_the_session_still_ends_it(self):
        if self.sanitized:
            self.skipTest("the sanitizers' checks open descriptors of their own (a pipe to probe memory)")
        with harness.Session(accessibility=True) as session:
            path, window, pid = self.start_over_earlier_map(session)
            used = len(os.listdir("/proc/%d/fd" % pid))
            session.run(["prlimit", "--pid", str(pid), "--nofile=%d:%d" % (used, used)])
            session.click_named(window, "Button1")
            dialog, _ = session.wait_for_dialog()
            harness.poll("the box's text to show", lambda: box_shows_text(session, dialog), 30)
            session.screenshot("save-no-descriptors")
            self.assertEqual(harness.dialog_texts(harness.wait_for_dialog_tree(session)), ["Cannot create file 1.bmp."])
            with open(path, "rb") as f:
                self.assertEqual(f.read(), EARLIER)
            session.send_signal(signal.SIGTERM)
            self.assertEqual(session.wait_for_exit(), 0)


@unittest.skipUnless(os.geteuid() == 0, "giving the map to another user and making device nodes needs root")
class SaveInPlaceTest(unittest.TestCase):
    @harness.linux_only("another user's file and a folder name that is not UTF-8 have no Windows counterpart "
                        "that Wine makes")
    def test_another_users_file_with_a_second_link_in_an_odd_folder(self):
        with tempfile.TemporaryDirectory() as top:
            folder = os.path.join(top, ODD_FOLDER)
            os.mkdir(folder)
            path = os.path.join(folder, MAP_FILE)
            write_map(path, EARLIER)
            os.chown(path, 4321, 4322)
            os.chmod(path, 0o640)
            os.link(path, os.path.join(folder, "copy.bmp"))
            with harness.Session(workdir=folder) as session:
                session.start_program()
                window = session.wait_for_main_window()
                saved = save_and_wait(session, window, path, EARLIER)
                self.assertTrue(session.is_running())
            st = os.stat(path)
            self.assertEqual((st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode), st.st_nlink), (4321, 4322, 0o640, 2))
            with open(os.path.join(folder, "copy.bmp"), "rb") as f:
                self.assertEqual(f.read(), saved)
            self.assertEqual(sorted(os.listdir(folder)), ["1.bmp", "copy.bmp"])

    def test_a_link_to_a_full_device_shows_the_error_and_stays(self):
        with harness.Session(accessibility=True) as session:
            device = os.path.join(session.workdir, "full")
            os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
            os.symlink("full", os.path.join(session.workdir, MAP_FILE))
            session.start_program()
            window = session.wait_for_main_window()
            session.click_named(window, "Button1")
            self.assertEqual(harness.dialog_texts(harness.wait_for_dialog_tree(session)), ["Stream write error."])
            self.assertTrue(stat.S_ISCHR(os.stat(device).st_mode))
            self.assertEqual(os.readlink(os.path.join(session.workdir, MAP_FILE)), "full")
            self.assertEqual(sorted(os.listdir(session.workdir)), ["1.bmp", "full"])
            self.assertTrue(session.is_running())


if __name__ == "__main__":
    harness.main()
