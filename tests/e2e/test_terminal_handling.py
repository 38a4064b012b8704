"""The program and its terminal: ending on a signal, a stop from outside, a terminal that goes away,
and one that is too small for the 80 x 25 screen."""
import os
import re
import signal
import time
import unittest

from terminal import QuorbTestCase, TIMEOUT, POLL, children, copy_examples, proc_stat, process_state, quorb_executable
from test_main_menu import BANNER, QUIT_BOX

NEEDS_80_BY_25 = re.compile(r"80\s*[x×*]\s*25")


def says_too_small(screen):
    return any(NEEDS_80_BY_25.search(line) for line in screen.lines)


class Signals(QuorbTestCase):
    def test_a_terminating_signal_ends_the_program_and_restores_the_terminal(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                s = self.new_session()
                self.start(shell=True)
                self.wait_menu()
                os.kill(s.program_pid(), sig)
                self.assert_terminal_restored(128 + sig)

    def test_a_stop_from_outside_gives_the_terminal_back_and_fg_draws_the_whole_screen_again(self):
        s = self.session
        copy_examples(self.work)
        s.start(["env", "PS1=e2e$ ", "bash", "--norc", "--noprofile", "-i"])
        s.wait_text("e2e$ ")
        s.type("%s LIEBE" % quorb_executable())
        s.keys("Enter")
        s.wait_text("[AUGE]", 4)
        program = children(s.pid)[0]
        os.kill(program, signal.SIGTSTP)
        s.wait_for(lambda sc: process_state(program) == "T", "the program to stop")
        s.wait_for(lambda sc: s.display("#{alternate_on} #{mouse_any_flag}") == "0 0", "the shell's screen")
        s.type("fg")
        s.keys("Enter")
        s.wait_for(lambda sc: s.display("#{alternate_on}") == "1", "the program's screen again")
        s.wait_text("[AUGE]", 4)  # every cell drawn again, not only those that changed
        s.wait_text("F4 Quorb laden", 2)
        s.keys("F3")
        s.wait_text("F7 Sensoren", 1)
        s.keys("Escape")
        s.wait_text("Haupt Menü", 0)
        s.keys("Escape")
        s.wait_text("Wollen Sie Quorb verlassen", 16)
        s.type("j")
        s.wait_for(lambda sc: process_state(program) in (None, "Z") and s.display("#{alternate_on}") == "0",
                   "the end")
        s.type("exit")
        s.keys("Enter")

    def test_closing_the_terminal_ends_the_program(self):
        s = self.session
        self.start()
        self.wait_menu()
        pid = s.program_pid()
        s.tmux("kill-session", "-t", s.NAME)
        # Gone, or a zombie nobody reaps (the server that started it has exited): not spinning.
        deadline = time.monotonic() + TIMEOUT
        while (stat := proc_stat(pid)) and stat[0] != "Z":
            if time.monotonic() > deadline:
                self.fail("quorb (pid %d) still runs after its terminal closed: state %s, %s clock ticks "
                          "of processor time" % (pid, stat[0], int(stat[11]) + int(stat[12])))
            time.sleep(POLL)


class SmallTerminal(QuorbTestCase):
    def test_a_message_while_too_small_and_the_whole_menu_when_large_again(self):
        s = self.session
        self.start()
        menu = self.wait_menu()
        s.resize(60, 20)
        small = s.wait_for(says_too_small, "a message about 80 x 25")
        self.assertFalse(small.contains("Hilfe mit F1"), small.dump())
        s.resize(80, 25)
        s.wait_for(lambda sc: sc.rows_equal(menu, range(1, 25)), "the whole menu again")
        s.keys("Escape")
        s.wait_text(QUIT_BOX, 16, 20)
        s.keys("J")
        self.assertEqual(s.wait_exit(), 0)

    def test_starting_in_a_small_terminal(self):
        s = self.session
        self.start(width=60, height=20)
        s.wait_for(says_too_small, "a message about 80 x 25")
        s.resize(80, 25)
        screen = self.wait_menu()
        self.assertEqual(screen.text(11, 20, len(BANNER[11])), BANNER[11])
        self.assertEqual(screen.text(0, 0, 3), "ESC")


if __name__ == "__main__":
    unittest.main()
