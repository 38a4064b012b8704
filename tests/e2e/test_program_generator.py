"""F8 in the terminal: a program species becomes NAME.C and the executable NAME, which then runs in
the terminal: keys to the network, its screen texts in their colours, Esc twice ends it."""
import os
import shutil
import signal
import subprocess
import unittest

from terminal import QuorbTestCase, children, process_state
from test_qrbtool import creature_file, line, word

BLUE, YELLOW = 1, 14
TASTE, BILD, LAUT = 9, 2, 1


def screen_text(column, row, text, attribute):
    return word(column) + word(row) + line(text) + bytes([attribute])


# TASTEN: key bit 0 shows "ÜBER "A"" at column 5, row 3, yellow on blue, and sounds; key bit 3 shows OBEN.
TASTEN = creature_file(
    arrows=[(0, 0, 4, 0, True), (0, 0, 4, 2, True), (0, 3, 4, 1, True)],
    items=[("0T", 0, 0, TASTE, b""), ("3T", 0, 3, TASTE, b""),
           ("UEBER", 4, 0, BILD, screen_text(5, 3, 'ÜBER "A"', 0x1E)),
           ("OBEN", 4, 1, BILD, screen_text(5, 5, "OBEN", 0x07)),
           ("TON", 4, 2, LAUT, word(440))],
    creature=False, name="TASTEN")


@unittest.skipUnless(shutil.which("cc"), "no C compiler (cc)")
class ProgramGenerator(QuorbTestCase):
    def build_tasten(self):
        """TASTEN.QRB through F8 into the executable TASTEN in the work directory."""
        (self.work / "TASTEN.QRB").write_bytes(TASTEN)
        s = self.session
        self.start("TASTEN")
        s.wait_for(lambda sc: "Haupt Menü" in sc.text(0) and "TASTEN" in sc.text(3), "the menu over TASTEN")
        s.keys("F8")
        screen = s.wait_text("TASTEN.C ist übersetzt: das Programm TASTEN.", 11)
        self.assertIn(" Programm ", screen.text(10), screen.dump())
        s.keys("x")
        s.wait_for(lambda sc: " Programm " not in sc.text(10), "the box to close")
        s.keys("Escape")
        s.wait_text("(J/N)")
        s.type("J")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue((self.work / "TASTEN.C").is_file())

    def test_f8_builds_the_program_that_then_runs_in_the_terminal(self):
        self.build_tasten()
        work = self.work
        s = self.new_session()
        shutil.copy2(work / "TASTEN", s.work / "TASTEN")
        s.start([s.work / "TASTEN"], shell=True)
        s.type("a")  # 97: bit 0
        screen = s.wait_text('ÜBER "A"', 3, 5)
        self.assertEqual(screen.colours(3, 5, 8), [(BLUE, YELLOW)] * 8)
        self.assertNotIn("OBEN", screen.text(5))
        s.keys("Up")  # 72: bit 3
        s.wait_text("OBEN", 5, 5)
        s.keys("Escape")
        s.keys("Escape")
        self.assert_terminal_restored(0)


    def test_cc_builds_the_written_file_by_hand_and_f8_then_replaces_its_build_without_asking(self):
        self.build_tasten()
        work = self.work
        script = ["--ticks", "4", "--keys", "1:97,3:72", "--screen", "-"]
        wanted = subprocess.run([work / "TASTEN"] + script, capture_output=True, text=True)
        # cc takes TASTEN.C for C++; the file builds either way, and the build keeps F8's mark.
        built = subprocess.run(["cc", "-O2", "-o", "TASTEN", "TASTEN.C"], cwd=work, capture_output=True, text=True)
        self.assertEqual(built.returncode, 0, built.stderr)
        by_hand = subprocess.run([work / "TASTEN"] + script, capture_output=True, text=True)
        self.assertEqual((by_hand.returncode, by_hand.stdout), (0, wanted.stdout))
        self.assertIn('ÜBER "A"', by_hand.stdout)
        s = self.new_session()
        for name in ("TASTEN.QRB", "TASTEN.C", "TASTEN"):
            shutil.copy2(work / name, s.work / name)
        self.start("TASTEN")
        s.wait_for(lambda sc: "Haupt Menü" in sc.text(0) and "TASTEN" in sc.text(3), "the menu over TASTEN")
        s.keys("F8")
        screen = s.wait_for(lambda sc: "TASTEN.C ist übersetzt" in sc.text(11) or "(J/N)" in sc.dump(), "F8's box")
        self.assertIn("TASTEN.C ist übersetzt: das Programm TASTEN.", screen.text(11), screen.dump())

    def test_a_stop_from_outside_gives_the_terminal_back_and_fg_takes_it_again(self):
        self.build_tasten()
        work = self.work
        s = self.new_session()
        shutil.copy2(work / "TASTEN", s.work / "TASTEN")
        s.start(["env", "PS1=e2e$ ", "bash", "--norc", "--noprofile", "-i"])
        s.wait_text("e2e$ ")
        s.type("./TASTEN")
        s.keys("Enter")
        s.wait_for(lambda sc: s.display("#{alternate_on}") == "1", "the program's screen")
        s.type("a")
        s.wait_text('ÜBER "A"', 3, 5)
        program = children(s.pid)[0]
        os.kill(program, signal.SIGTSTP)
        s.wait_for(lambda sc: process_state(program) == "T", "the program to stop")
        s.wait_for(lambda sc: s.display("#{alternate_on} #{cursor_flag}") == "0 1", "the shell's screen")
        s.type("stty -a | tr ' ' '\\n' | grep -x -e echo -e icanon")
        s.keys("Enter")
        screen = s.wait_for(lambda sc: any(l.rstrip() == "icanon" for l in sc.lines), "stty's answer")
        self.assertTrue(any(l.rstrip() == "echo" for l in screen.lines), screen.dump())
        s.type("fg")
        s.keys("Enter")
        s.wait_for(lambda sc: s.display("#{alternate_on}") == "1", "the program's screen again")
        s.wait_text('ÜBER "A"', 3, 5)  # redrawn
        s.keys("Up")  # a key of the network again, not echoed
        screen = s.wait_text("OBEN", 5, 5)
        self.assertNotIn("^[", screen.dump())
        s.keys("Escape")
        s.keys("Escape")
        s.wait_for(lambda sc: s.display("#{alternate_on}") == "0" and process_state(program) is None, "the end")
        s.type("exit")
        s.keys("Enter")


if __name__ == "__main__":
    unittest.main()
