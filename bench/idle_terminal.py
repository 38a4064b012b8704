#!/usr/bin/env python3
"""What the main menu costs while nobody types: processor time and bytes written to the terminal.

usage: idle_terminal.py [QUORB] [--seconds N]

QUORB defaults to $QUORB_EXECUTABLE, else $QUORB_BUILD_DIR/quorb. The program runs on a
pseudo-terminal of its own (80 x 25, TERM=xterm-256color, LANG=C.UTF-8) in an empty temporary
directory. The figures are reported, never judged: the exit status is 0 unless the program could not
be started or never showed its menu.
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
START_TIMEOUT = 30.0
SETTLE = 1.0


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


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    default = os.environ.get("QUORB_EXECUTABLE") or (
        os.path.join(os.environ["QUORB_BUILD_DIR"], "quorb") if os.environ.get("QUORB_BUILD_DIR") else None)
    ap.add_argument("quorb", nargs="?", default=default)
    ap.add_argument("--seconds", type=float, default=10.0)
    args = ap.parse_args()
    if not args.quorb or not os.access(args.quorb, os.X_OK):
        print("idle_terminal: no quorb executable (%s)" % args.quorb, file=sys.stderr)
        return 1
    exe = os.path.abspath(args.quorb)

    cwd = tempfile.mkdtemp(prefix="quorb-bench-")
    child = Child(exe, cwd)
    try:
        started = time.monotonic()
        if not child.wait_output(MENU, 0, START_TIMEOUT):
            print("idle_terminal: the menu did not appear (exit status %s); the program wrote:\n%r"
                  % (child.status, bytes(child.output[-2000:])), file=sys.stderr)
            return 1
        start_time = time.monotonic() - started
        child.pump(SETTLE)  # the rest of the first screen

        cpu0, wake0, t0 = child.cpu_seconds(), child.wake_ups(), time.monotonic()
        written = child.pump(args.seconds)
        if child.status is not None:
            print("idle_terminal: the program ended while idle (exit status %d)" % child.status, file=sys.stderr)
            return 1
        cpu1, wake1, t1 = child.cpu_seconds(), child.wake_ups(), time.monotonic()
        elapsed = t1 - t0
        cpu_share = 100.0 * (cpu1 - cpu0) / elapsed
        rate = written / elapsed
        wakes = (wake1 - wake0) / elapsed
        memory = child.status_field("VmHWM")

        rows = [("start until the menu", "%.2f s" % start_time, ""),
                ("processor time, share of one core", "%.2f %%" % cpu_share,
                 "< 1 %" + ("" if cpu_share < 1 else "   OVER")),
                ("written to the terminal", "%.1f bytes/s" % rate,
                 "< 100 bytes/s" + ("" if rate < 100 else "   OVER")),
                ("wake-ups", "%.0f /s" % wakes, ""),
                ("peak resident memory", "%d KiB" % memory if memory else "?", "")]
        print("quorb idle at the main menu for %.1f s (80 x 25, xterm-256color)" % elapsed)
        print("%-36s %16s   %s" % ("measure", "value", "goal"))
        for r in rows:
            print("%-36s %16s   %s" % r)

        # Leave: Esc, then J once the quit box shows (sent together they would be Alt+J).
        mark = len(child.output)
        os.write(child.fd, b"\x1b")
        if child.wait_output(QUIT_BOX, mark, 10.0):
            os.write(child.fd, b"J")
            deadline = time.monotonic() + 10.0
            while child.reap() is None and time.monotonic() < deadline:
                child.pump(0.05)
        if child.status is None:
            print("leaving with Esc J: the program did not end")
        else:
            print("leaving with Esc J: exit status %d" % child.status)
        return 0
    finally:
        child.kill()
        os.close(child.fd)
        shutil.rmtree(cwd, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
