"""The mouse at 120 x 40, with SGR mouse reports sent to the pane as a terminal sends them: a double
click places a creature in the world view and the wheel zooms, a click in the editor moves the cursor,
a double click in the file listing opens the creature; the mouse mode is on while Quorb runs and off
after it."""
import unittest

from terminal import QuorbTestCase, copy_examples
from test_main_menu import QUIT_BOX


def press(column, row, button=0):
    """A press and its release at the 0-based terminal cell, in SGR form (1-based)."""
    return "\x1b[<%d;%d;%dM\x1b[<%d;%d;%dm" % (button, column + 1, row + 1, button, column + 1, row + 1)


class Mouse(QuorbTestCase):
    def setUp(self):
        super().setUp()
        copy_examples(self.work)

    def test_clicks_place_move_and_open_and_the_mode_goes_off_at_the_end(self):
        s = self.session
        self.start("LIEBE", width=120, height=40, shell=True)
        s.wait_text("Haupt Menü", 7)
        self.assertEqual(s.display("#{mouse_any_flag}"), "1")
        s.keys("F5")
        s.wait_text("Simulation", 0)
        s.type(press(39, 19) + press(39, 19))  # a double click in the world
        s.wait_text("Quorbs     1", 3, 14)
        s.type("\x1b[<64;40;20M")  # the wheel zooms in
        s.wait_for(lambda sc: "Nr. 1" in sc.text(3) or "," in sc.text(3, 41, 20), "the world after zooming")
        s.keys("Escape")
        s.wait_text("Haupt Menü", 7)
        s.keys("F3")
        s.wait_text("Editor", 7)
        s.type(press(20 + 8 * 4 + 3, 7 + 4 * 2 + 4))  # the grid dot of cell (4, 2)
        s.wait_text(" Zeile    2 Spalte    4", 7 + 3, 20)
        s.keys("Escape")
        s.wait_text("Haupt Menü", 7)
        s.keys("F4")
        s.wait_text(" Pfad ")
        s.keys("Enter")
        screen = s.wait_text("ANGREIF.QRB", 7 + 5, 20 + 11)
        s.type(press(20 + 11, 7 + 5) + press(20 + 11, 7 + 5))  # the first entry, ANGREIF
        s.wait_text("ANGREIF", 7 + 3)
        s.keys("Escape")
        s.wait_text(QUIT_BOX, 7 + 16, 20 + 20)
        s.keys("J")
        self.assert_terminal_restored(0)


if __name__ == "__main__":
    unittest.main()
