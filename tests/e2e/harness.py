"""Drives the real mazemap window in a private X server.

A Session starts Xvfb on a free display, openbox (or the tiling i3) as the window manager and,
when asked, a D-Bus session with the accessibility bus; then it starts the
program, finds its window and lets a test click, type, look at the screen and
wait for the exit status. Everything it started is stopped when the session
closes, also when a test fails or the interpreter is killed by a signal.

Run as a script with the argument "atspi-dump", it prints the accessible tree
of one process as JSON; with "atspi-action", it does one action of one of its
objects. The tests call it in a child process so that each session's bus is
read by a fresh at-spi client.
"""

import atexit
import contextlib
import io
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import weakref

try:
    from PIL import Image
except ImportError:  # the dumper mode needs no PIL
    Image = None

# The most common desktop screen: the window fits it at its stored place.
SCREEN_WIDTH = 1920
SCREEN_HEIGHT = 1080
CAPTION = "рисовалка карт лабиринта"

# Generous limits: a loaded CI machine may be many times slower than this one.
START_TIMEOUT = 30.0
WINDOW_TIMEOUT = 30.0
EXIT_TIMEOUT = 20.0
POLL_INTERVAL = 0.02

# The main window's controls: name, caption and place in the client area.
CONTROLS = {
    "Button2": ("выход", (768, 448, 75, 25)),
    "CheckBox1": ("северо-западный", (656, 16, 113, 17)),
    "CheckBox2": ("северный", (800, 16, 73, 17)),
    "CheckBox3": ("северо-восточный", (904, 16, 113, 17)),
    "CheckBox4": ("западный", (656, 104, 73, 17)),
    "CheckBox5": ("восточный", (904, 104, 97, 17)),
    "CheckBox6": ("юго-западный", (656, 193, 97, 16)),
    "CheckBox7": ("южный", (800, 192, 57, 17)),
    "CheckBox8": ("юго-восточный", (904, 192, 97, 17)),
    "RadioButton1": ("тунель", (656, 32, 65, 17)),
    "RadioButton2": ("тунель", (800, 32, 73, 17)),
    "RadioButton3": ("тунель", (904, 32, 105, 17)),
    "RadioButton4": ("тунель", (656, 120, 73, 17)),
    "RadioButton5": ("тунель", (904, 120, 105, 17)),
    "RadioButton6": ("тунель", (656, 208, 89, 17)),
    "RadioButton7": ("тунель", (800, 208, 57, 17)),
    "RadioButton8": ("тунель", (904, 208, 113, 17)),
    "Button3": ("перейти", (736, 56, 161, 129)),
    "CheckBox9": ("фонтан", (752, 288, 81, 41)),
    "CheckBox10": ("выход на поверхность", (752, 328, 145, 41)),
    "Button1": ("сохранить карту", (744, 408, 129, 25)),
}
# What a screen reader names each control: its caption, and for a tunnel the
# caption of its direction's box before its own, which it shows on screen alone.
ACCESSIBLE_NAMES = {name: caption for name, (caption, _) in CONTROLS.items()}
for _k in range(1, 9):
    ACCESSIBLE_NAMES["RadioButton%d" % _k] = "%s %s" % (CONTROLS["CheckBox%d" % _k][0], CONTROLS["RadioButton%d" % _k][0])
CHART = (0, 0, 641, 505)
CHART_NAME = "карта лабиринта"
MAIN_OUTER = (255, 175, 1031, 541)
# A spot of the client area that no control covers, and the colour it shows.
PANEL_EMPTY = (960, 480)
BUTTON_FACE = (240, 240, 240)

REQUIRED_TOOLS = ("Xvfb", "openbox", "i3", "xdotool", "xwininfo", "xprop", "wmctrl", "import")

_live_sessions = weakref.WeakSet()


def _close_all_sessions():
    for session in list(_live_sessions):
        session.close()


atexit.register(_close_all_sessions)


def _exit_on_signal(signum, frame):
    # Turns ctest's timeout kill into a normal exit, so atexit stops our X server.
    raise SystemExit(128 + signum)


for _sig in (signal.SIGTERM, signal.SIGHUP):
    try:
        signal.signal(_sig, _exit_on_signal)
    except (ValueError, OSError):
        pass


class HarnessError(AssertionError):
    """Something the test waited for did not happen in time."""


def poll(what, check, timeout, interval=POLL_INTERVAL):
    """Calls check until it returns something true; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def program_path():
    """The program under test: MAZEMAP_PROGRAM, set by CMake, or --program."""
    path = os.environ.get("MAZEMAP_PROGRAM", "")
    if not path:
        raise unittest.SkipTest("MAZEMAP_PROGRAM is not set; pass --program PATH")
    return os.path.abspath(path)


def artefact_dir():
    """Where screenshots are kept for a person to look at."""
    path = os.environ.get("MAZEMAP_E2E_ARTEFACTS") or os.path.join(tempfile.gettempdir(), "mazemap-e2e")
    os.makedirs(path, exist_ok=True)
    return path


def application_title(path):
    """The title that the program's message boxes carry, taken from its file name:
    no folder, nothing from the first full stop on, every letter after the first
    in lower case."""
    name = os.path.basename(path).split(".", 1)[0]
    return name[:1] + name[1:].lower()


# Colours of the map on a true-colour screen.
YELLOW = (255, 255, 0)
WHITE = (255, 255, 255)
GREEN = (0, 128, 0)
RED = (255, 0, 0)


def make_move(session, window, clicks):
    """Clicks the named check boxes and radio buttons, then "перейти";
    returns the message box that answers, as (window id, title)."""
    for name in clicks:
        session.click_named(window, name)
    session.click_named(window, "Button3")
    return session.wait_for_dialog()


# at-spi 2.56 (Debian 13) names a button's role "button", 2.46 (Debian 12)
# "push button". The accessible tree gives every role one name, so the tests
# read the same on both.
BUTTON = "push button"
ROLE_SPELLINGS = {"button": BUTTON}


def role_name(spelled):
    """The one name the accessible tree uses for a role that at-spi spells so."""
    return ROLE_SPELLINGS.get(spelled, spelled)


def controls_by_place(tree, origin):
    """Component name -> accessible node, matched by the name a screen reader
    hears and by place; origin is the client area's top-left on the screen."""
    found = {}
    for node in tree:
        if not node.get("extents"):
            continue
        x, y = node["extents"][0] - origin[0], node["extents"][1] - origin[1]
        for name, (_, (left, top, width, height)) in CONTROLS.items():
            if node["name"] == ACCESSIBLE_NAMES[name] and left <= x < left + width and top <= y < top + height:
                found[name] = node
    return found


def chart_node(tree):
    """The map's accessible node: the one chart of the tree."""
    charts = [node for node in tree if node["role"] == "chart"]
    if len(charts) != 1:
        raise HarnessError("%d charts in the accessible tree" % len(charts))
    return charts[0]


def dialog_texts(tree):
    """The texts of the labels in the program's dialogs, read from its accessible tree."""
    texts = []
    in_dialog_depth = None
    for node in tree:
        if in_dialog_depth is not None and node["depth"] <= in_dialog_depth:
            in_dialog_depth = None
        if node["role"] in ("dialog", "alert"):
            in_dialog_depth = node["depth"]
        elif in_dialog_depth is not None and node["role"] == "label":
            texts.append(node.get("text") or node["name"])
    return texts


def on_screen(rect, ratio):
    """A control's (left, top, width, height) in the layout's pixels as the box (left,
    top, right, bottom) it covers on a screen of that ratio, each edge rounded."""
    left, top, width, height = rect
    return tuple(int(v * ratio + 0.5) for v in (left, top, left + width, top + height))


def colour_box(image, colour):
    """The bounding box (left, top, right, bottom) of the pixels of exactly this
    colour, right and bottom exclusive; None when there is none."""
    image = image.convert("RGB")
    pixels = image.load()
    width, height = image.size
    xs, ys = [], []
    for y in range(height):
        for x in range(width):
            if pixels[x, y] == colour:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


@contextlib.contextmanager
def _strace_at_call(session, call, inject, mark):
    """While the block runs, strace watches the program's main thread and injects
    inject into the system call named, the first time it enters it. Skips the
    test where strace cannot attach. Yields a function that tells whether the
    log shows mark, the sign that it was injected."""
    log = os.path.join(session.workdir, "..", "strace-%s.log" % call)
    tracer = subprocess.Popen(["strace", "-p", str(session.program.pid), "-o", log, "-e", "trace=" + call,
                               "-e", "inject=%s:%s:when=1" % (call, inject)],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        # strace says so on its standard error once it has attached.
        attached = tracer.stderr.readline().decode(errors="replace")
        if "attached" not in attached:
            raise unittest.SkipTest("strace cannot attach here: " + attached.strip())

        def injected():
            with open(log, encoding="utf-8", errors="replace") as f:
                return mark in f.read()
        yield injected
    finally:
        tracer.wait(30)
        tracer.stderr.close()


def leaks_unchecked(session):
    """LeakSanitizer cannot look for leaks in a program that strace watches, and
    says so instead: a sanitized program that the session starts from now on does
    not look. Its other checks stay."""
    options = [o for o in session.env.get("ASAN_OPTIONS", "").split(":") if o and not o.startswith("detect_leaks=")]
    session.env["ASAN_OPTIONS"] = ":".join(options + ["detect_leaks=0"])


def signal_at_call(session, call, number):
    """Sends the program a signal as it enters the system call named: a signal
    that lands at a chosen point, not by chance. Yields whether it was sent."""
    name = signal.Signals(number).name
    return _strace_at_call(session, call, "signal=" + name, "--- %s " % name)


def fault_at_call(session, call, error):
    """Makes the program's first call of the system call named fail with the
    error given (EPIPE, say). Yields whether it failed so."""
    return _strace_at_call(session, call, "error=" + error, "= -1 %s " % error)


def main():
    """unittest.main with --program and --artefacts taken off the command line."""
    argv = [sys.argv[0]]
    args = iter(sys.argv[1:])
    for arg in args:
        if arg == "--program":
            os.environ["MAZEMAP_PROGRAM"] = next(args)
        elif arg == "--artefacts":
            os.environ["MAZEMAP_E2E_ARTEFACTS"] = next(args)
        else:
            argv.append(arg)
    unittest.main(argv=argv, verbosity=2)


class Rect:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def as_tuple(self):
        return (self.x, self.y, self.width, self.height)

    def box(self):
        """The (left, top, right, bottom) box that PIL's crop takes."""
        return (self.x, self.y, self.x + self.width, self.y + self.height)

    def __eq__(self, other):
        return isinstance(other, Rect) and self.as_tuple() == other.as_tuple()

    def __repr__(self):
        return "Rect(%d, %d, %d x %d)" % self.as_tuple()


class Session:
    """One X server, one window manager and at most one run of the program.

    Use it as a context manager:

        with Session(workdir) as s:
            s.start_program()
            main = s.wait_for_main_window()
            ...
    """

    def __init__(self, workdir=None, accessibility=False, depth=24, screen=(SCREEN_WIDTH, SCREEN_HEIGHT), scale=None,
                 window_manager="openbox", fonts=None, xft_dpi=None):
        missing = [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]
        if missing:
            raise RuntimeError("missing tools for the end-to-end tests: " + ", ".join(missing))
        self._own_tmp = tempfile.mkdtemp(prefix="mazemap-e2e-")
        self.workdir = workdir or os.path.join(self._own_tmp, "work")
        os.makedirs(self.workdir, exist_ok=True)
        self.accessibility = accessibility
        self.depth = depth
        self.screen_size = screen
        # QT_SCALE_FACTOR for the program; None for none.
        self.scale = scale
        # The font resolution a desktop sets in the X resources (Xft.dpi); None for none.
        self.xft_dpi = xft_dpi
        self.window_manager = window_manager
        # Font files, the only ones the program is to see; None for the system's.
        self.fonts = fonts
        self.display = None
        self._x_server = None
        self.env = None
        self.program = None
        self.program_started_at = None
        self.main_window = None
        self._children = []
        self._closed = False
        _live_sessions.add(self)

    # --- life of the session -------------------------------------------

    def __enter__(self):
        try:
            self.start_display()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    @property
    def ratio(self):
        """The device pixels to a layout pixel that Qt 6 takes on this screen: the scale
        factor, or the desktop's font resolution against 96 dots per inch."""
        if self.scale is not None:
            return self.scale
        return self.xft_dpi / 96 if self.xft_dpi is not None else 1

    def _spawn(self, argv, **kwargs):
        # Each child leads its own process group, so that whatever it starts
        # in turn (openbox's helpers, the accessibility bus) goes with it.
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(argv, start_new_session=True, **kwargs)
        self._children.append(process)
        return process

    def start_display(self):
        read_fd, write_fd = os.pipe()
        try:
            log = open(os.path.join(self._own_tmp, "xvfb.log"), "wb")
            self._x_server = self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                         "%dx%dx%d" % (*self.screen_size, self.depth), "-nolisten", "tcp", "-noreset"],
                        pass_fds=(write_fd,), stderr=log)
            log.close()
            os.close(write_fd)
            write_fd = -1
            number = _read_line(read_fd, "Xvfb", "its display")
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)
        self.display = ":" + number

        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env["XDG_RUNTIME_DIR"] = os.path.join(self._own_tmp, "runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        # The program must look the same everywhere: no desktop theme, one scale.
        for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                     "QT_ENABLE_HIGHDPI_SCALING", "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME",
                     "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"):
            env.pop(name, None)
        if self.scale is not None:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        self.env = env

        if self.xft_dpi is not None:
            # As a desktop sets it at login, before any program starts.
            if shutil.which("xrdb") is None:
                raise RuntimeError("missing tools for the end-to-end tests: xrdb")
            subprocess.run(["xrdb", "-merge"], input=b"Xft.dpi: %d\n" % self.xft_dpi, env=env, check=True,
                           stdout=subprocess.DEVNULL, timeout=30)

        if self.window_manager == "i3":
            self._start_i3(env)
        else:
            self._spawn(["openbox", "--sm-disable"], env=env)
            poll("openbox to manage the screen", self._window_manager_running, START_TIMEOUT)

        if self.accessibility:
            self._start_accessibility_bus()

    def _start_i3(self, env):
        """A tiling window manager: every window gets a tile of the screen at once."""
        if shutil.which("i3") is None:
            raise RuntimeError("missing tools for the end-to-end tests: i3")
        config = os.path.join(self._own_tmp, "i3.config")
        with open(config, "w") as f:
            # No bar and no wizard: the one window gets the whole screen, less its title.
            f.write("# i3 config file (v4)\nfont pango:DejaVu Sans 8\ndefault_border normal 1\n")
        self._spawn(["i3", "-c", config], env=env)

        def ready():
            out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "I3_SOCKET_PATH"], check=False)
            return "window id #" in out and "not found" not in out
        poll("i3 to manage the screen", ready, START_TIMEOUT)

    def _window_manager_running(self):
        # Openbox names itself on the root window before it is ready for
        # windows: one mapped in between stays unmapped. The client list and
        # the work area come later in its start.
        properties = ("_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST", "_NET_WORKAREA")
        out = self.run(["xprop", "-root", *properties], check=False)
        return "window id #" in out and "not found" not in out and "no such atom" not in out

    def _start_accessibility_bus(self):
        if shutil.which("dbus-daemon") is None:
            raise RuntimeError("dbus-daemon is missing")
        read_fd, write_fd = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_fd],
                    env=self.env, pass_fds=(write_fd,))
        os.close(write_fd)
        try:
            address = _read_line(read_fd, "dbus-daemon", "its address")
        finally:
            os.close(read_fd)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

    def close(self):
        """Stops the program and everything else that this session started."""
        if self._closed:
            return
        self._closed = True
        # The program first, then the window manager and the X server.
        for process in reversed(self._children):
            _stop_group(process)
        self._children.clear()
        if self.program is not None:
            self._program_log.close()
        shutil.rmtree(self._own_tmp, ignore_errors=True)

    # --- small tools ----------------------------------------------------

    def run(self, argv, check=True, timeout=30):
        """Runs an X tool against this session's display; returns its output."""
        result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=timeout)
        if check and result.returncode != 0:
            raise HarnessError("%s failed (%d): %s" % (" ".join(argv), result.returncode,
                                                       result.stderr.decode(errors="replace").strip()))
        return result.stdout.decode(errors="replace")

    # --- the program ------------------------------------------------------

    def start_program(self, args=(), path=None, closed_fd=None, ignored_signals=()):
        """Starts the program; with closed_fd (0, 1 or 2) it starts with that descriptor closed,
        as a launcher or a service manager may start it. The signals of the session's end and
        SIGINT reach it with their default action, as from a desktop's launcher, whatever this
        test runner was started with; those in ignored_signals are ignored, as nohup does."""
        if self.program is not None:
            raise RuntimeError("a session runs the program once")
        path = path or program_path()
        argv = [path, *args]
        if closed_fd is not None:
            # The shell closes the descriptor and becomes the program: the same process.
            argv = ["/bin/sh", "-c", 'exec %d>&-; exec "$0" "$@"' % closed_fd, *argv]
        if self.fonts is not None:
            argv = self._with_only_fonts(argv)
        self._program_log = open(os.path.join(self._own_tmp, "program.log"), "w+b")
        self.program_started_at = time.monotonic()
        def dispositions():
            for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                signal.signal(number, signal.SIG_IGN if number in ignored_signals else signal.SIG_DFL)
        self.program = self._spawn(argv, cwd=self.workdir, env=self.env, preexec_fn=dispositions,
                                   stdout=self._program_log, stderr=subprocess.STDOUT)
        return self.program

    def _with_only_fonts(self, argv):
        """The program seeing only self.fonts: fontconfig is given a folder of just
        those, and the folder of fonts-wine's Tahoma, which the program loads by
        itself, is covered by an empty one in a mount namespace of its own."""
        folder = os.path.join(self._own_tmp, "fonts")
        os.makedirs(os.path.join(folder, "files"), exist_ok=True)
        os.makedirs(os.path.join(folder, "cache"), exist_ok=True)
        os.makedirs(os.path.join(folder, "empty"), exist_ok=True)
        for path in self.fonts:
            os.symlink(path, os.path.join(folder, "files", os.path.basename(path)))
        config = os.path.join(folder, "fonts.conf")
        with open(config, "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                    '  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n</fontconfig>\n'
                    % (os.path.join(folder, "files"), os.path.join(folder, "cache")))
        self.env["FONTCONFIG_FILE"] = config
        hidden = [d for d in ("/usr/share/wine/fonts", "/usr/share/fonts/truetype/wine") if os.path.isdir(d)]
        if not hidden:
            return argv
        mounts = "".join('mount --bind "%s" "%s" && ' % (os.path.join(folder, "empty"), d) for d in hidden)
        # Root needs no user namespace; anyone else maps to root in one of their own.
        unshare = ["unshare", "--mount"] if os.geteuid() == 0 else ["unshare", "--user", "--map-root-user", "--mount"]
        trial = subprocess.run([*unshare, "/bin/sh", "-c", mounts + "true"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)
        if trial.returncode != 0:
            raise unittest.SkipTest("cannot hide the system's fonts from the program here: "
                                    + trial.stderr.decode(errors="replace").strip())
        return [*unshare, "/bin/sh", "-c", mounts + 'exec "$0" "$@"', *argv]

    def send_signal(self, number):
        """Sends the program a signal, as a session manager or a closed terminal does."""
        self.program.send_signal(number)

    def stop_display(self):
        """Ends the X server under the running program, as the end of an X session does."""
        _stop_group(self._x_server)

    def program_output(self):
        """What the program wrote to its standard output and error so far."""
        self._program_log.flush()
        self._program_log.seek(0)
        return self._program_log.read().decode(errors="replace")

    def wait_for_exit(self, timeout=EXIT_TIMEOUT):
        """The program's exit status; fails if it is still running after timeout."""
        try:
            return self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("the program did not end within %.0f s" % timeout) from None

    def is_running(self):
        return self.program is not None and self.program.poll() is None

    # --- windows ----------------------------------------------------------

    def managed_windows(self):
        """Windows that the window manager manages: a list of (id, pid, title)."""
        out = self.run(["wmctrl", "-l", "-p"], check=False)
        windows = []
        for line in out.splitlines():
            parts = line.split(None, 4)
            if len(parts) < 4:
                continue
            title = parts[4] if len(parts) == 5 else ""
            windows.append((int(parts[0], 16), int(parts[2]), title))
        return windows

    def find_visible_window(self, name):
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"], check=False)
        ids = [int(line) for line in out.split()]
        return ids[0] if ids else None

    def wait_for_main_window(self, timeout=WINDOW_TIMEOUT):
        """Waits until the main window is mapped and managed; returns its id."""
        def found():
            if self.program is not None and self.program.poll() is not None:
                raise HarnessError("the program ended with status %d before its window appeared:\n%s"
                                   % (self.program.returncode, self.program_output()))
            window = self.find_visible_window(CAPTION)
            # Openbox tells the frame it puts round a window once it manages it; i3 tells none.
            if window and (self.window_manager == "i3" or self.frame_extents(window) is not None):
                return window
            return None
        self.main_window = poll("the main window", found, timeout)
        # Mapped is not yet drawn: a slow start (a sanitized build, a busy machine)
        # would show a half-painted window to whatever looks next.
        poll("the main window to be drawn", lambda: self._drawn(self.main_window), timeout)
        return self.main_window

    def _drawn(self, window):
        """True once the panel and the map show and two pictures in a row agree."""
        first = self.client_image(window)
        ratio = self.ratio
        empty = (int(PANEL_EMPTY[0] * ratio), int(PANEL_EMPTY[1] * ratio))
        # On a small screen the empty spot may be scrolled out of the window.
        if empty[0] < first.width and empty[1] < first.height \
                and not self.shows_colour(first.getpixel(empty)[:3], BUTTON_FACE):
            return False
        chart = tuple(int(v * ratio) for v in CHART)
        if colour_box(first.crop(chart), YELLOW) is None:
            return False
        return first.tobytes() == self.client_image(window).tobytes()

    def shows_colour(self, seen, colour):
        """True when a pixel on this screen shows the colour: exactly at true colour,
        in its top 5 bits per channel on a 15- or 16-bit screen."""
        if self.depth >= 24:
            return tuple(seen) == tuple(colour)
        return all(a >> 3 == b >> 3 for a, b in zip(seen, colour))

    def wait_for_dialog(self, timeout=WINDOW_TIMEOUT):
        """Waits for a window of the program other than the main window; returns (id, title)."""
        pid = self.program.pid

        def found():
            for window, window_pid, title in self.managed_windows():
                if window_pid == pid and window != self.main_window and self._is_viewable(window):
                    return (window, title)
            return None
        return poll("a message box", found, timeout)

    def wait_for_no_dialog(self, timeout=WINDOW_TIMEOUT):
        pid = self.program.pid

        def closed():
            windows = [w for w, p, _ in self.managed_windows() if p == pid]
            # The list is briefly empty while the window manager rebuilds it.
            return windows == [self.main_window] or not self.is_running()
        poll("the message box to close", closed, timeout)

    def _is_viewable(self, window):
        return "IsViewable" in self.run(["xwininfo", "-id", str(window)], check=False)

    def window_title(self, window):
        out = self.run(["xprop", "-id", str(window), "_NET_WM_NAME"], check=False)
        if "=" not in out:
            return None
        return json.loads(out.split("=", 1)[1].strip())

    def client_rect(self, window):
        """The client area of a window, in screen coordinates."""
        values = {}
        for line in self.run(["xwininfo", "-id", str(window)]).splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return Rect(int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                    int(values["Width"]), int(values["Height"]))

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame that the window manager put round the window."""
        out = self.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False)
        if "=" not in out:
            return None
        return tuple(int(v) for v in out.split("=", 1)[1].split(","))

    def outer_rect(self, window):
        """The window with its frame, in screen coordinates: what a person sees as the window."""
        client = self.client_rect(window)
        left, right, top, bottom = self.frame_extents(window)
        return Rect(client.x - left, client.y - top, client.width + left + right, client.height + top + bottom)

    def focused_window(self):
        out = self.run(["xdotool", "getwindowfocus"], check=False).strip()
        return int(out) if out else None

    def wait_for_focus(self, window, timeout=WINDOW_TIMEOUT):
        poll("window %d to have the keyboard focus" % window, lambda: self.focused_window() == window, timeout)

    # --- input ------------------------------------------------------------

    def click(self, window, x, y, button=1):
        """Clicks at client coordinates of the window, as a person does with the mouse."""
        client = self.client_rect(window)
        self.run(["xdotool", "mousemove", "--sync", str(client.x + x), str(client.y + y),
                  "click", str(button)])

    def click_control(self, window, rect):
        """Clicks the middle of a control given by its (left, top, width, height) in the client
        area, in the layout's pixels: at a scale, where the control is on the screen."""
        left, top, width, height = rect
        ratio = self.ratio
        self.click(window, int((left + width // 2) * ratio), int((top + height // 2) * ratio))

    def click_named(self, window, name):
        """Clicks the middle of one of the main window's controls, by its component name."""
        self.click_control(window, CONTROLS[name][1])

    def key(self, window, *keys):
        """Presses and releases keys in the window, which must have the focus first.

        The keys go through XTEST to the focused window, never with "--window":
        a key that closes its window acts on the press, and xdotool would then
        send the release as a synthetic event to a window that is gone. The X
        server would hold the key down, and its auto-repeat would press it again
        in whatever window has the focus next (the go button, a new message box)."""
        self.wait_for_focus(window)
        self.run(["xdotool", "key", "--clearmodifiers", *keys])

    def _window_exists(self, window):
        return self.run(["xwininfo", "-id", str(window)], check=False) != ""

    def close_window(self, window):
        """Closes the window as its close box does."""
        self.run(["wmctrl", "-i", "-c", "0x%x" % window])

    # --- pictures ---------------------------------------------------------

    def screenshot(self, name=None):
        """The whole screen as an RGB image; saved as an artefact when a name is given."""
        path = os.path.join(self._own_tmp, "screen.png")
        self.run(["import", "-display", self.display, "-window", "root", "png24:" + path])
        with Image.open(path) as image:
            screen = image.convert("RGB")
        if name:
            screen.save(os.path.join(artefact_dir(), name + ".png"))
        return screen

    def client_image(self, window, name=None, screen=None):
        """The client area of a window as an image."""
        screen = screen or self.screenshot()
        image = screen.crop(self.client_rect(window).box())
        if name:
            image.save(os.path.join(artefact_dir(), name + ".png"))
        return image

    def wait_for_image(self, what, window, rect, check, timeout=WINDOW_TIMEOUT):
        """Takes pictures of a client rectangle until check(image) is true; returns that image.
        Repainting is asynchronous, so a picture taken at once may be an old one."""
        left, top, width, height = rect
        last = []

        def probe():
            image = self.client_image(window).crop((left, top, left + width, top + height))
            last[:] = [image]
            return image if check(image) else None
        try:
            return poll(what, probe, timeout, interval=0.1)
        except HarnessError:
            if last:
                last[0].save(os.path.join(artefact_dir(), "failed-" + what.replace(" ", "-") + ".png"))
            raise

    # --- accessibility ----------------------------------------------------

    def accessible_tree(self, timeout=WINDOW_TIMEOUT):
        """The program's accessible objects as dicts (role, name, description, states, extents, text),
        read through at-spi in a child process; needs accessibility=True."""
        if not self.accessibility:
            raise RuntimeError("the session was started without the accessibility bus")

        def read():
            result = subprocess.run([sys.executable, os.path.abspath(__file__), "atspi-dump",
                                     str(self.program.pid)], env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            if result.returncode != 0:
                return None
            nodes = json.loads(result.stdout)
            return nodes or None
        return poll("the program's accessible tree", read, timeout, interval=0.5)

    def do_action(self, role, name, action, timeout=WINDOW_TIMEOUT):
        """Does an accessible object's action (Press, Toggle, SetFocus) through at-spi, as
        switch access and voice control do; the object is found by its role and name."""
        if not self.accessibility:
            raise RuntimeError("the session was started without the accessibility bus")

        def act():
            result = subprocess.run([sys.executable, os.path.abspath(__file__), "atspi-action",
                                     str(self.program.pid), role, name, action], env=self.env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    timeout=60)
            return result.returncode == 0
        poll("the action %s of the %s %r" % (action, role, name), act, timeout, interval=0.5)


def wait_for_focused(session, name, timeout=WINDOW_TIMEOUT):
    """The accessible object that has the focus, once it is the one with this name;
    the screen reader learns of a focus change a moment after the key."""
    def focused():
        nodes = [node for node in session.accessible_tree() if "focused" in node["states"]]
        return nodes[0] if len(nodes) == 1 and nodes[0]["name"] == name else None
    return poll("the focus on %r" % name, focused, timeout, interval=0.2)


def _dialog_tree(session):
    tree = session.accessible_tree()
    return tree if dialog_texts(tree) else None


def wait_for_dialog_tree(session, timeout=WINDOW_TIMEOUT):
    """The accessible tree once a dialog with a text shows in it."""
    return poll("a message box in the accessible tree", lambda: _dialog_tree(session), timeout, interval=0.3)


def _read_line(fd, who, what):
    """The first line that a starting server writes to a pipe, without its end."""
    line = b""
    deadline = time.monotonic() + START_TIMEOUT
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(deadline - time.monotonic(), 0))
        if not ready:
            raise HarnessError("%s did not report %s" % (who, what))
        chunk = os.read(fd, 256)
        if not chunk:
            raise HarnessError("%s ended before it reported %s" % (who, what))
        line += chunk
    return line.decode().strip()


def _stop_group(process):
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            pass
    # Whatever the group left behind goes too, even when its leader has ended.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        pass


# --- at-spi reader, run in a child process ----------------------------------


def _dump_accessible_tree(pid):
    import pyatspi

    desktop = pyatspi.Registry.getDesktop(0)
    nodes = []

    def walk(obj, depth):
        if obj is None or depth > 40:
            return
        node = {"role": role_name(obj.getRoleName()), "name": obj.name or "", "description": obj.description or "",
                "depth": depth}
        try:
            states = obj.getState()
            node["states"] = sorted(pyatspi.stateToString(s) for s in states.getStates())
        except Exception:
            node["states"] = []
        try:
            ext = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            node["extents"] = [ext.x, ext.y, ext.width, ext.height]
        except Exception:
            pass
        try:
            text = obj.queryText()
            node["text"] = text.getText(0, text.characterCount)
            if node["role"] == "chart":
                # Each line with the extents of its characters, as flat review places them.
                lines, offset = [], 0
                while offset < text.characterCount:
                    line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
                    if end <= offset:
                        break
                    box = text.getRangeExtents(start, end, pyatspi.DESKTOP_COORDS)
                    lines.append([line.rstrip("\n"), [box[0], box[1], box[2], box[3]]])
                    offset = end
                node["lines"] = lines
        except Exception:
            pass
        try:
            actions = obj.queryAction()
            node["actions"] = [actions.getName(i) for i in range(actions.nActions)]
        except Exception:
            node["actions"] = []
        nodes.append(node)
        for i in range(obj.childCount):
            walk(obj.getChildAtIndex(i), depth + 1)

    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                walk(app, 0)
        except Exception:
            continue
    return nodes



# --- a Wayland compositor -----------------------------------------------------

WAYLAND_SCREEN = (1280, 1024)
WAYLAND_TOOLS = ("sway", "swaymsg", "grim", "dbus-daemon")


class WaylandSession:
    """A headless sway compositor and at most one run of the program on native Wayland.

    Sway refuses to run as root, so as root the compositor, the program, its
    accessibility bus and the tools that look at it run as "nobody"; the
    program is copied where that user can run it. Skips the test when sway is
    missing or cannot start here."""

    def __init__(self, xwayland=False):
        # With xwayland, sway runs X11 programs too, and start_program can start one.
        self.xwayland = xwayland
        self.x_display = None
        tools = WAYLAND_TOOLS + (("Xwayland",) if xwayland else ())
        missing = [tool for tool in tools if shutil.which(tool) is None]
        if missing:
            raise unittest.SkipTest("no Wayland compositor to test with: missing " + ", ".join(missing))
        self._own_tmp = tempfile.mkdtemp(prefix="mazemap-wayland-")
        os.chmod(self._own_tmp, 0o755)
        self.workdir = os.path.join(self._own_tmp, "work")
        self.runtime = os.path.join(self._own_tmp, "runtime")
        os.makedirs(self.workdir)
        os.makedirs(self.runtime, mode=0o700)
        self._user = None
        if os.geteuid() == 0:
            import pwd
            entry = pwd.getpwnam("nobody")
            self._user = (entry.pw_uid, entry.pw_gid)
            for path in (self.workdir, self.runtime):
                os.chown(path, *self._user)
        self.env = None
        self.program = None
        self._children = []
        self._closed = False
        _live_sessions.add(self)

    def __enter__(self):
        try:
            self._start_compositor()
            self._start_accessibility_bus()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        if self._closed:
            return
        self._closed = True
        for process in reversed(self._children):
            _stop_group(process)
        self._children.clear()
        if self.program is not None:
            self._program_log.close()
        shutil.rmtree(self._own_tmp, ignore_errors=True)

    def _as_user(self):
        if self._user is None:
            return None
        uid, gid = self._user

        def drop():
            os.setgroups([])
            os.setgid(gid)
            os.setuid(uid)
        return drop

    def _spawn(self, argv, env, **kwargs):
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(argv, env=env, start_new_session=True, preexec_fn=self._as_user(), **kwargs)
        self._children.append(process)
        return process

    def run(self, argv, timeout=30):
        result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=timeout, preexec_fn=self._as_user())
        if result.returncode != 0:
            raise HarnessError("%s failed (%d): %s" % (" ".join(argv), result.returncode,
                                                       result.stderr.decode(errors="replace").strip()))
        return result.stdout.decode(errors="replace")

    def _start_compositor(self):
        config = os.path.join(self._own_tmp, "sway.config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution %dx%d\nxwayland %s\n"
                    % (*WAYLAND_SCREEN, "force" if self.xwayland else "disable"))
        os.chmod(config, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self._own_tmp,
               "XDG_RUNTIME_DIR": self.runtime, "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_RENDERER": "pixman"}
        log_path = os.path.join(self._own_tmp, "sway.log")
        log = open(log_path, "wb")
        sway = self._spawn(["sway", "-c", config], env, stderr=log, stdout=log)
        log.close()

        def ready():
            if sway.poll() is not None:
                return "ended"
            names = os.listdir(self.runtime)
            sockets = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return (sockets[0], ipc[0]) if sockets and ipc else None
        try:
            found = poll("sway to start", ready, START_TIMEOUT)
        except HarnessError:
            found = "did not start in time"
        if not isinstance(found, tuple):
            with open(log_path, errors="replace") as f:
                tail = f.read().strip().splitlines()[-3:]
            raise unittest.SkipTest("the Wayland compositor could not start here: " + " / ".join(tail))
        socket, ipc = found
        self.env = dict(env, WAYLAND_DISPLAY=socket, SWAYSOCK=os.path.join(self.runtime, ipc))
        for name in ("WLR_BACKENDS", "WLR_LIBINPUT_NO_DEVICES", "WLR_RENDERER"):
            self.env.pop(name)
        if self.xwayland:
            # Sway tells its X server only to what it starts itself. The server
            # runs in sway's session, and its command line names its display.
            def x_server():
                for entry in os.listdir("/proc"):
                    try:
                        with open("/proc/%s/stat" % entry) as f:
                            session_id = int(f.read().rsplit(")", 1)[1].split()[3])
                        with open("/proc/%s/cmdline" % entry, "rb") as f:
                            argv = f.read().decode(errors="replace").split("\0")
                    except (OSError, ValueError, IndexError):
                        continue
                    if session_id == sway.pid and os.path.basename(argv[0]) == "Xwayland":
                        displays = [a for a in argv[1:] if a.startswith(":")]
                        if displays and os.path.exists("/tmp/.X11-unix/X" + displays[0][1:]):
                            return displays[0]
                return None
            try:
                self.x_display = poll("Xwayland to start", x_server, START_TIMEOUT)
            except HarnessError:
                raise unittest.SkipTest("sway could not start Xwayland here") from None

    def _start_accessibility_bus(self):
        read_fd, write_fd = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_fd],
                    self.env, pass_fds=(write_fd,))
        os.close(write_fd)
        try:
            address = _read_line(read_fd, "dbus-daemon", "its address")
        finally:
            os.close(read_fd)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_program(self, x11=False):
        """Starts the program on Qt's Wayland platform, or with x11 as an X11 program through Xwayland."""
        program = os.path.join(self._own_tmp, "mazemap")
        shutil.copy(program_path(), program)
        os.chmod(program, 0o755)
        env = dict(self.env, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        if x11:
            env.update(QT_QPA_PLATFORM="xcb", DISPLAY=self.x_display)
        env.update(self._sanitizer_options())
        self._program_log = open(os.path.join(self._own_tmp, "program.log"), "w+b")
        self.program = self._spawn([program], env, cwd=self.workdir, stdout=self._program_log,
                                   stderr=subprocess.STDOUT)
        return self.program

    def _sanitizer_options(self):
        """The sanitized build's options, as the test was given them; the suppressions
        are copied where the compositor's user can read them."""
        options = {name: os.environ[name] for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")
                   if name in os.environ}
        if "LSAN_OPTIONS" in options:
            parts = []
            for part in options["LSAN_OPTIONS"].split(":"):
                if part.startswith("suppressions="):
                    copy = os.path.join(self._own_tmp, "lsan.supp")
                    shutil.copy(part.split("=", 1)[1], copy)
                    os.chmod(copy, 0o644)
                    part = "suppressions=" + copy
                parts.append(part)
            options["LSAN_OPTIONS"] = ":".join(parts)
        if "ASAN_OPTIONS" in options:
            # Qt's Wayland libraries keep no frame pointers: only a full stack of a
            # leak of theirs reaches their frames, which the suppressions name.
            options["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        return options

    def program_output(self):
        self._program_log.flush()
        self._program_log.seek(0)
        return self._program_log.read().decode(errors="replace")

    def wait_for_exit(self, timeout=EXIT_TIMEOUT):
        try:
            return self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("the program did not end within %.0f s" % timeout) from None

    def window(self):
        """The program's window as sway has it: a dict with shell, rect, fullscreen_mode…; None before it maps."""
        tree = json.loads(self.run(["swaymsg", "-t", "get_tree", "-r"]))
        stack = [tree]
        while stack:
            node = stack.pop()
            if node.get("pid") == self.program.pid:
                return node
            stack.extend(node.get("nodes", []) + node.get("floating_nodes", []))
        return None

    def wait_for_window(self, check=lambda node: True, what="the program's window", timeout=WINDOW_TIMEOUT):
        def found():
            if self.program.poll() is not None:
                raise HarnessError("the program ended with status %d:\n%s"
                                   % (self.program.returncode, self.program_output()))
            node = self.window()
            return node if node and check(node) else None
        return poll(what, found, timeout)

    def command(self, text):
        """A command to sway for the program's window, as a person gives it with sway's keys."""
        self.run(["swaymsg", "[pid=%d] %s" % (self.program.pid, text)])

    def screenshot(self, name=None):
        """The whole output as an RGB image; saved as an artefact when a name is given."""
        result = subprocess.run(["grim", "-"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=30, preexec_fn=self._as_user())
        if result.returncode != 0:
            raise HarnessError("grim failed: " + result.stderr.decode(errors="replace").strip())
        with Image.open(io.BytesIO(result.stdout)) as image:
            screen = image.convert("RGB")
        if name:
            screen.save(os.path.join(artefact_dir(), name + ".png"))
        return screen

    def accessible_tree(self, timeout=WINDOW_TIMEOUT):
        """The program's accessible objects, as Session.accessible_tree gives them."""
        # A copy that the compositor's user can read, wherever this tree is checked out.
        dumper = os.path.join(self._own_tmp, "atspi_dump.py")
        shutil.copy(os.path.abspath(__file__), dumper)
        os.chmod(dumper, 0o644)

        def read():
            result = subprocess.run([sys.executable, dumper, "atspi-dump", str(self.program.pid)],
                                    env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, timeout=60, preexec_fn=self._as_user())
            if result.returncode != 0:
                return None
            return json.loads(result.stdout) or None
        return poll("the program's accessible tree", read, timeout, interval=0.5)


def _do_accessible_action(pid, role, name, action):
    """Does the named action of the first object of the program with this role and name;
    False when there is none such, or it has no such action."""
    import pyatspi

    def matches(obj):
        return role_name(obj.getRoleName()) == role and (obj.name or "") == name

    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        obj = pyatspi.findDescendant(app, matches)
        if obj is None:
            return False
        actions = obj.queryAction()
        for k in range(actions.nActions):
            if actions.getName(k) == action:
                return bool(actions.doAction(k))
        return False
    return False


if __name__ == "__main__" and len(sys.argv) == 3 and sys.argv[1] == "atspi-dump":
    json.dump(_dump_accessible_tree(int(sys.argv[2])), sys.stdout, ensure_ascii=False)
if __name__ == "__main__" and len(sys.argv) == 6 and sys.argv[1] == "atspi-action":
    sys.exit(0 if _do_accessible_action(int(sys.argv[2]), *sys.argv[3:]) else 1)
