#!/usr/bin/env python3
"""What an idle Quorb costs while nobody types: processor time, bytes written to the terminal, wake-ups.

usage: idle_terminal.py [QUORB] [--seconds N]

Two screens are measured for N seconds each (20 unless told): the main menu, and the world view (F5)
paused with the example world LAMPEN loaded. QUORB defaults to $QUORB_EXECUTABLE, else
$QUORB_BUILD_DIR/quorb. The program runs on a pseudo-terminal of its own (80 x 25,
TERM=xterm-256color, LANG=C.UTF-8) in a temporary directory holding the examples. Figures above
their goal are marked OVER, but the exit status is 0 unless the program could not be started or
never showed a screen.
"""
import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

MENU = "Haupt Menü".encode()
QUIT_BOX = b"verlassen"
PAUSED = b"angehalten"
LOAD_BOX = b"Welt laden"
WORLD = b"lampen"
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "examples")
START_TIMEOUT = 30.0
SETTLE = 1.0
CPU_GOAL, BYTES_GOAL, WAKE_GOAL = 0.2, 32.0, 2.0


class Child:
    def __init__(self, exe, cwd):
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        env.update(TERM="xterm-256color", LANG="C.UTF-8", COLUMNS="80", LINES="25")
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                os.chdir(cwd)
                os.execve(exe, [exe], env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        self.output = bytearray()
        self.status = None

    def pump(self, seconds):
        """Reads what the program writes for `seconds`; returns the number of bytes."""
        total = 0
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:  # EIO: the slave side is closed
                data = b""
            if not data:
                self.reap(wait=True)
                break
            total += len(data)
            self.output += data
        return total

    def wait_output(self, pattern, since, timeout):
        deadline = time.monotonic() + timeout
        while pattern not in self.output[since:]:
            if self.reap() is not None or time.monotonic() > deadline:
                return False
            self.pump(0.05)
        return True

    def reap(self, wait=False):
        if self.status is None:
            pid, status = os.waitpid(self.pid, 0 if wait else os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def status_field(self, name):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
        return None

    def wake_ups(self):
        """Voluntary context switches: how often the program has gone to sleep and woken again."""
        return self.status_field("voluntary_ctxt_switches") or 0

    def kill(self):
        if self.reap() is None:
            os.kill(self.pid, signal.SIGKILL)
            self.reap(wait=True)


def measure(child, seconds):
    """Processor share, bytes a second and wake-ups a second while nobody types for `seconds`."""
    child.pump(SETTLE)  # the rest of the screen
    cpu0, wake0, t0 = child.cpu_seconds(), child.wake_ups(), time.monotonic()
    written = child.pump(seconds)
    if child.status is not None:
        return None
    elapsed = time.monotonic() - t0
    return (elapsed, 100.0 * (child.cpu_seconds() - cpu0) / elapsed, written / elapsed,
            (child.wake_ups() - wake0) / elapsed)


def judged(value, goal, text):
    return text + ("" if value <= goal else "   OVER")


def report(screen, figures):
    elapsed, cpu_share, rate, wakes = figures
    print("%s, idle for %.1f s (80 x 25, xterm-256color)" % (screen, elapsed))
    rows = [("processor time, share of one core", "%.2f %%" % cpu_share, judged(cpu_share, CPU_GOAL, "<= 0.2 %")),
            ("written to the terminal", "%.1f bytes/s" % rate, judged(rate, BYTES_GOAL, "<= 32 bytes/s")),
            ("wake-ups", "%.1f /s" % wakes, judged(wakes, WAKE_GOAL, "<= 2 /s"))]
    for r in rows:
        print("  %-34s %16s   %s" % r)


def send_key(child, key, expected, timeout=10.0):
    mark = len(child.output)
    os.write(child.fd, key)
    return child.wait_output(expected, mark, timeout)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    default = os.environ.get("QUORB_EXECUTABLE") or (
        os.path.join(os.environ["QUORB_BUILD_DIR"], "quorb") if os.environ.get("QUORB_BUILD_DIR") else None)
    ap.add_argument("quorb", nargs="?", default=default)
    ap.add_argument("--seconds", type=float, default=20.0, help="seconds idle on each screen")
    args = ap.parse_args()
    if not args.quorb or not os.access(args.quorb, os.X_OK):
        print("idle_terminal: no quorb executable (%s)" % args.quorb, file=sys.stderr)
        return 1
    exe = os.path.abspath(args.quorb)

    cwd = tempfile.mkdtemp(prefix="quorb-bench-")
    for name in os.listdir(EXAMPLES) if os.path.isdir(EXAMPLES) else []:
        shutil.copy(os.path.join(EXAMPLES, name), cwd)
    child = Child(exe, cwd)
    try:
        started = time.monotonic()
        if not child.wait_output(MENU, 0, START_TIMEOUT):
            print("idle_terminal: the menu did not appear (exit status %s); the program wrote:\n%r"
                  % (child.status, bytes(child.output[-2000:])), file=sys.stderr)
            return 1
        print("start until the menu: %.2f s" % (time.monotonic() - started))
        menu = measure(child, args.seconds)
        if menu is None:
            print("idle_terminal: the program ended while idle (exit status %d)" % child.status, file=sys.stderr)
            return 1
        report("main menu", menu)

        # F5, a world of the examples loaded (F8), paused as the world view starts.
        if not send_key(child, b"\x1b[15~", PAUSED) or not send_key(child, b"\x1b[19~", LOAD_BOX):
            print("idle_terminal: the world view did not appear", file=sys.stderr)
            return 1
        os.write(child.fd, WORLD + b"\r")
        paused = measure(child, args.seconds)
        if paused is None:
            print("idle_terminal: the program ended while paused (exit status %d)" % child.status, file=sys.stderr)
            return 1
        report("paused world view (F5, %s)" % WORLD.decode(), paused)
        memory = child.status_field("VmHWM")
        print("peak resident memory: %s" % ("%d KiB" % memory if memory else "?"))

        # Leave: Esc to the menu, Esc, then J once the quit box shows (sent together they would be Alt+J).
        send_key(child, b"\x1b", MENU)
        if send_key(child, b"\x1b", QUIT_BOX):
            os.write(child.fd, b"J")
            deadline = time.monotonic() + 10.0
            while child.reap() is None and time.monotonic() < deadline:
                child.pump(0.05)
        if child.status is None:
            print("leaving with Esc Esc J: the program did not end")
        else:
            print("leaving with Esc Esc J: exit status %d" % child.status)
        return 0
    finally:
        child.kill()
        os.close(child.fd)
        shutil.rmtree(cwd, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
