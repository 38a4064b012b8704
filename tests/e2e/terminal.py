"""Drives the built quorb in tmux: one private tmux server per session, screen text and colours read
back with capture-pane, and the helpers the end-to-end tests share."""
import collections
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

COLUMNS, ROWS = 80, 25

# A slow machine (a sanitizer build under load) may take long to start; waits poll, they never sleep
# for a fixed time, so a generous limit costs nothing when the program is quick.
TIMEOUT = float(os.environ.get("QUORB_E2E_TIMEOUT", "60"))
POLL = 0.05

PC_RGB = {(0, 0, 0): 0, (0, 0, 170): 1, (0, 170, 0): 2, (0, 170, 170): 3, (170, 0, 0): 4,
          (170, 0, 170): 5, (170, 85, 0): 6, (170, 170, 170): 7, (85, 85, 85): 8, (85, 85, 255): 9,
          (85, 255, 85): 10, (85, 255, 255): 11, (255, 85, 85): 12, (255, 85, 255): 13,
          (255, 255, 85): 14, (255, 255, 255): 15}
# ANSI colour index -> PC colour number: red and blue swapped.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
# Colour of the 256-colour cube or grey ramp -> the PC colour it is nearest to (a 256-colour terminal
# without 24-bit colour gets these).
INDEXED_256_TO_PC = {16: 0, 19: 1, 34: 2, 37: 3, 124: 4, 127: 5, 130: 6, 248: 7, 240: 8, 63: 9, 83: 10,
                     87: 11, 203: 12, 207: 13, 227: 14, 231: 15}
UNKNOWN = -1

ESCAPE = re.compile(r"\x1b(?:\[([0-9;:?]*)([@-~])|\][^\x07\x1b]*(?:\x07|\x1b\\)|[()][0-9A-Za-z]|.)")


EXAMPLES = Path(__file__).resolve().parent.parent.parent / "examples"


def copy_examples(directory):
    """The files of examples/ into the directory, as make run puts them into run/."""
    for example in EXAMPLES.iterdir():
        shutil.copy(example, directory)


def build_dir():
    d = os.environ.get("QUORB_BUILD_DIR")
    return Path(d).resolve() if d else None


def quorb_executable():
    d = build_dir()
    return d / "quorb" if d else None


def overlay_file():
    d = build_dir()
    return d / "QUORB.OVR" if d else None


def missing_requirement():
    """Why the end-to-end tests cannot run here, or None."""
    if shutil.which("tmux") is None:
        return "tmux is not installed"
    exe = quorb_executable()
    if exe is None:
        return "QUORB_BUILD_DIR is not set"
    if not os.access(exe, os.X_OK):
        return "no quorb executable in %s" % exe.parent
    if not overlay_file().is_file():
        return "no QUORB.OVR in %s" % exe.parent
    return None


Cell = collections.namedtuple("Cell", "char bg fg")


def parse_cells(lines):
    """The cells of capture-pane -p -e -N output. SGR state carries over from line to line, as tmux
    only writes changes. Bold brightens one of the eight dark foregrounds, as an eight-colour terminal
    shows a PC's bright colours."""
    fg, bg, bold, rev = 7, 0, False, False
    rows = []
    for line in lines:
        row, pos = [], 0
        for m in list(ESCAPE.finditer(line)) + [None]:
            end = m.start() if m else len(line)
            for ch in line[pos:end]:
                f = fg + 8 if bold and 0 <= fg < 8 else fg
                b = bg
                if rev:
                    f, b = b, f
                row.append(Cell(ch, b, f))
            if m is None:
                break
            pos = m.end()
            if m.group(2) != "m":
                continue
            ps = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] if m.group(1) else [0]
            i = 0
            while i < len(ps):
                p = ps[i]
                if p == 0:
                    fg, bg, bold, rev = 7, 0, False, False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif p == 7:
                    rev = True
                elif p == 27:
                    rev = False
                elif 30 <= p <= 37:
                    fg = ANSI_TO_PC[p - 30]
                elif 90 <= p <= 97:
                    fg = ANSI_TO_PC[p - 90 + 8]
                elif 40 <= p <= 47:
                    bg = ANSI_TO_PC[p - 40]
                elif 100 <= p <= 107:
                    bg = ANSI_TO_PC[p - 100 + 8]
                elif p == 39:
                    fg = 7
                elif p == 49:
                    bg = 0
                elif p in (38, 48) and i + 1 < len(ps):
                    c = UNKNOWN
                    if ps[i + 1] == 5 and i + 2 < len(ps):
                        n = ps[i + 2]
                        c = ANSI_TO_PC[n] if n < 16 else INDEXED_256_TO_PC.get(n, UNKNOWN)
                        i += 2
                    elif ps[i + 1] == 2 and i + 4 < len(ps):
                        c = PC_RGB.get(tuple(ps[i + 2:i + 5]), UNKNOWN)
                        i += 4
                    if p == 38:
                        fg = c
                    else:
                        bg = c
                i += 1
        rows.append(row)
    return rows


class Screen:
    """One capture of the pane: text rows and, per cell, the PC background and foreground colours."""

    def __init__(self, text_lines, colour_lines, columns=COLUMNS):
        self.columns = columns
        self.lines = [(l + " " * columns)[:columns] for l in text_lines]
        self.colour_lines = colour_lines
        self.cells = parse_cells(colour_lines)

    def text(self, row, col=0, count=None):
        line = self.lines[row] if row < len(self.lines) else ""
        return line[col:] if count is None else line[col:col + count]

    def colours(self, row, col, count=1):
        """The (background, foreground) pairs of `count` cells."""
        cells = self.cells[row] if row < len(self.cells) else []
        return [(c.bg, c.fg) for c in cells[col:col + count]]

    def contains(self, text):
        return any(text in l for l in self.lines)

    def rows_equal(self, other, rows):
        """Whether text and colours of the given rows equal those of `other`."""
        return all(self.text(r) == other.text(r) and self.colours(r, 0, COLUMNS) == other.colours(r, 0, COLUMNS)
                   for r in rows)

    def same_as(self, other):
        """Equal text and colours, but for the clock at the right of row 0."""
        return self.text(0, 0, 46) == other.text(0, 0, 46) and self.lines[1:] == other.lines[1:] \
            and self.cells[1:] == other.cells[1:]

    def dump(self):
        ruler = "    " + "".join(str(i // 10 % 10) for i in range(self.columns)) + "\n    " + \
                "".join(str(i % 10) for i in range(self.columns))
        return ruler + "\n" + "\n".join("%2d  %s" % (r, l) for r, l in enumerate(self.lines))


def proc_stat(pid):
    """The fields of /proc/<pid>/stat after the command name (state first), or None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def process_state(pid):
    """The state letter of a process (R, S, Z, ...), or None when it is gone."""
    fields = proc_stat(pid)
    return fields[0] if fields else None


def zombie_exit_status(pid):
    """The exit status of a zombie process (as waitstatus_to_exitcode gives it), else None."""
    fields = proc_stat(pid)
    if not fields or fields[0] != "Z" or len(fields) < 50:
        return None
    return os.waitstatus_to_exitcode(int(fields[49]))


def children(pid):
    return [int(e) for e in os.listdir("/proc") if e.isdigit() and (f := proc_stat(int(e))) and int(f[1]) == pid]


def descendants(pid):
    """The process and all its children, grandchildren and so on."""
    found = [pid]
    for p in found:
        found.extend(children(p))
    return found


class Session:
    """A private tmux server with one 80 x 25 window, a working directory of its own and a scratch
    directory beside it for what the tests leave there."""

    NAME = "main"

    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="quorb-e2e-"))
        self.work = self.root / "work"
        self.work.mkdir()
        self.scratch = self.root / "scratch"
        self.scratch.mkdir()
        self.socket = self.scratch / "tmux.socket"  # removed with the directory; tmux leaves it behind
        self.config = self.scratch / "tmux.conf"
        # remain-on-exit keeps the pane, and with it the exit status, when the program ends.
        self.config.write_text("set -g remain-on-exit on\nset -g status off\n")
        # COLORTERM of the terminal the tests run in would choose the program's colours.
        env = {k: v for k, v in os.environ.items()
               if k not in ("TMUX", "TMUX_PANE", "LC_ALL", "LC_CTYPE", "COLORTERM")}
        env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
        # A rescue copy of a save that fails goes to the home directory: this one goes with the session.
        (self.scratch / "home").mkdir()
        env["HOME"] = str(self.scratch / "home")
        env.setdefault("TERM", "xterm")
        # Else it goes to TMPDIR: the session's own as well.
        (self.scratch / "tmpdir").mkdir()
        env["TMPDIR"] = str(self.scratch / "tmpdir")
        self.env = env
        self.pid = None
        self.shell = False
        self.size = (COLUMNS, ROWS)

    def tmux(self, *args, check=True):
        r = subprocess.run(["tmux", "-S", str(self.socket), "-f", str(self.config)] + [str(a) for a in args],
                           env=self.env, capture_output=True, text=True, timeout=30)
        if check and r.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout

    def start(self, argv, width=COLUMNS, height=ROWS, shell=False):
        """Runs argv in the pane. With `shell`, it runs under sh, which afterwards writes stty -a and the
        exit status into the scratch directory and offers an interactive prompt "e2e$ "; leaving that
        shell ends the pane with the program's exit status."""
        argv = [str(a) for a in argv]
        if shell:
            script = ('"$@"; s=$?; stty -a > {stty}; echo "$s" > {status}; PS1="e2e$ " sh -i; exit "$s"'
                      .format(stty=shlex.quote(str(self.scratch / "stty.txt")),
                              status=shlex.quote(str(self.scratch / "status.txt"))))
            argv = ["sh", "-c", script, "quorb-e2e"] + argv
        elif len(argv) == 1:
            argv = ["sh", "-c", 'exec "$@"', "quorb-e2e"] + argv  # a lone argument would go to a shell
        self.tmux("new-session", "-d", "-s", self.NAME, "-x", width, "-y", height, "-c", self.work, "--", *argv)
        self.size = (width, height)
        self.pid = int(self.tmux("display", "-p", "-t", self.NAME, "#{pane_pid}").strip())
        self.shell = shell
        return self.pid

    def program_pid(self):
        """The pid of the program: the pane's process, or under `shell` its child."""
        if not self.shell:
            return self.pid
        deadline = time.monotonic() + TIMEOUT
        while True:
            kids = children(self.pid)
            if kids or self.pane_dead():
                break
            if time.monotonic() > deadline:
                raise AssertionError("the program did not start")
            time.sleep(POLL)
        return kids[0] if kids else self.pid

    def close(self):
        """Ends the server and waits for the programs of the pane to end before the directories go: a
        hang-up makes quorb save, and a save into a directory already removed would go to the home
        directory as a rescue copy."""
        programs = descendants(self.pid) if self.pid else []
        self.tmux("kill-server", check=False)
        deadline = time.monotonic() + TIMEOUT
        while any(process_state(p) not in (None, "Z") for p in programs) and time.monotonic() < deadline:
            time.sleep(POLL)
        shutil.rmtree(self.root, ignore_errors=True)

    def keys(self, *keys):
        self.tmux("send-keys", "-t", self.NAME, *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", self.NAME, "-l", text)

    def resize(self, width, height):
        self.tmux("resize-window", "-t", self.NAME, "-x", width, "-y", height)
        self.size = (width, height)

    def capture(self):
        text = self.tmux("capture-pane", "-p", "-N", "-t", self.NAME).split("\n")
        colours = self.tmux("capture-pane", "-p", "-N", "-e", "-t", self.NAME).split("\n")
        columns, rows = self.size
        return Screen(text[:rows], colours[:rows], columns)

    def display(self, fmt):
        return self.tmux("display", "-p", "-t", self.NAME, fmt).strip()

    def pane_dead(self):
        return self.display("#{pane_dead}") == "1"

    def exit_status(self):
        """The exit status of the pane's process once it has ended (minus the signal number when a
        signal ended it), else None."""
        dead, status, sig = (self.display("#{pane_dead} #{pane_dead_status} #{pane_dead_signal}").split()
                             + ["", ""])[:3]
        if dead != "1":
            return None
        if status:
            return int(status)
        if sig:
            return -int(sig)
        # tmux 3.3 can miss the SIGCHLD when a client command arrives at the same moment: the pane is
        # dead but its process stays an unreaped zombie. The kernel still holds its wait status.
        return zombie_exit_status(self.pid)

    def wait_for(self, condition, what):
        """Polls the screen until condition(screen) holds on a settled screen (the same in two captures
        in a row, the running clock aside, so that no half-drawn screen is judged); returns it."""
        deadline = time.monotonic() + TIMEOUT
        previous = None
        while True:
            screen = self.capture()
            if condition(screen):
                if previous is not None and screen.same_as(previous):
                    return screen
                previous = screen
            else:
                previous = None
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; the screen:\n%s" % (what, screen.dump()))
            time.sleep(POLL)

    def wait_text(self, text, row=None, col=None):
        if row is None:
            return self.wait_for(lambda s: s.contains(text), repr(text))
        if col is None:
            return self.wait_for(lambda s: text in s.text(row), "%r in row %d" % (text, row))
        return self.wait_for(lambda s: s.text(row, col, len(text)) == text,
                             "%r at column %d row %d" % (text, col, row))

    def wait_exit(self):
        deadline = time.monotonic() + TIMEOUT
        while (status := self.exit_status()) is None:
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end (%s); the screen:\n%s"
                                     % (self.display("dead #{pane_dead} status #{pane_dead_status} signal "
                                                     "#{pane_dead_signal}"), self.capture().dump()))
            time.sleep(POLL)
        return status

    def wait_file(self, name):
        """The text of a file in the scratch directory, once it is complete (ends with a newline)."""
        path = self.scratch / name
        deadline = time.monotonic() + TIMEOUT
        while True:
            if path.exists() and (text := path.read_text()).endswith("\n"):
                return text
            if time.monotonic() > deadline:
                raise AssertionError("%s was not written; the screen:\n%s" % (name, self.capture().dump()))
            time.sleep(POLL)


class QuorbTestCase(unittest.TestCase):
    """A fresh tmux session and an empty working directory per test."""

    @classmethod
    def setUpClass(cls):
        why = missing_requirement()
        if why:
            raise unittest.SkipTest(why)

    def setUp(self):
        self.new_session()

    def new_session(self):
        """A fresh session (and working directory) in place of the current one, for a table of cases."""
        self.session = Session()
        self.addCleanup(self.session.close)
        return self.session

    @property
    def work(self):
        return self.session.work

    def start(self, *args, executable=None, term=None, colorterm=None, shell=False, width=COLUMNS, height=ROWS):
        """Starts quorb in the pane, by default with tmux's own TERM and no COLORTERM."""
        argv = [str(executable or quorb_executable())] + list(args)
        settings = (["TERM=" + term] if term else []) + (["COLORTERM=" + colorterm] if colorterm else [])
        if settings:
            argv = ["env"] + settings + argv
        return self.session.start(argv, width=width, height=height, shell=shell)

    def wait_menu(self):
        return self.session.wait_text("Hilfe mit F1", 16)

    def start_at_the_listing(self):
        """Starts quorb and opens F4's listing of the working directory (the path as proposed)."""
        self.start()
        self.wait_menu()
        self.session.keys("F4")
        self.session.wait_text(" Pfad ", 12)
        self.session.keys("Enter")

    def assert_terminal_restored(self, expected_status):
        """For a program run with shell=True, after it has ended: its exit status, the tty modes, the
        screen modes, and a shell prompt that echoes what is typed and runs it."""
        s = self.session
        self.assertEqual(int(s.wait_file("status.txt")), expected_status)
        flags = s.wait_file("stty.txt").split()
        for flag in ("echo", "icanon", "isig", "icrnl", "opost", "onlcr"):
            self.assertIn(flag, flags, "stty -a after the program: " + " ".join(flags))
        self.assertEqual(s.display("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{mouse_any_flag}"),
                         "0 1 0 0", "alternate screen, cursor shown, cursor keys mode, mouse")
        s.wait_text("e2e$ ")
        s.type("echo $((6*7))e2e")
        s.keys("Enter")
        screen = s.wait_for(lambda sc: any(l.rstrip() == "42e2e" for l in sc.lines), "the shell's answer")
        self.assertTrue(screen.contains("e2e$ echo $((6*7))e2e"), screen.dump())
        s.type("exit")
        s.keys("Enter")
        self.assertEqual(s.wait_exit(), expected_status)
