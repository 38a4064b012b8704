"""A terminal larger than 80 x 25: the world view takes every row and column, with the key bar and
the status line on top and the hints in the last row; the menus keep their 80 x 25, centred; a resize
draws the view again at the new size."""
import unittest

from terminal import QuorbTestCase, copy_examples

BRAILLE = range(0x2801, 0x2900)


def braille_columns(screen, rows):
    """The columns in which any of the rows shows a braille dot."""
    return {c for r in rows for c, ch in enumerate(screen.text(r)) if ord(ch) in BRAILLE}


class WholeTerminal(QuorbTestCase):
    def setUp(self):
        super().setUp()
        copy_examples(self.work)

    def test_the_world_view_fills_the_terminal_and_follows_a_resize(self):
        s = self.session
        self.start("LIEBE", width=120, height=40)
        menu = s.wait_text("Haupt Menü", 7)  # the 80 x 25 menu, centred
        self.assertEqual(menu.text(7, 20, 3), "ESC")
        self.assertEqual(menu.text(7, 0, 20).strip(), "")
        s.keys("F5")
        screen = s.wait_text("Simulation", 0)
        self.assertEqual(screen.text(0, 0, 3), "ESC")
        self.assertEqual(screen.text(2, 0, 8), "F2 Start")
        self.assertEqual(screen.text(3, 0, 5), " Takt")
        s.wait_text(" Enter Setzen", 39, 0)
        s.keys("F8")
        s.wait_text(" Welt laden ", 7 + 12)  # a box of the 80 x 25 screen, centred
        s.type("EINELAMP")
        s.keys("Enter")
        screen = s.wait_text("Quorbs     3", 3, 14)
        columns = braille_columns(screen, range(4, 39))
        self.assertGreater(max(columns), 110, screen.dump())  # the world's right edge at 2000
        dotted_rows = [r for r in range(4, 39) if braille_columns(screen, [r])]
        self.assertGreater(max(dotted_rows), 30, screen.dump())  # the world's lower edge
        s.resize(100, 30)
        screen = s.wait_text(" Enter Setzen", 29, 0)
        columns = braille_columns(screen, range(4, 29))
        self.assertTrue(90 < max(columns) < 100, screen.dump())
        s.keys("Escape")
        menu = s.wait_text("Haupt Menü", 2)
        self.assertEqual(menu.text(2, 10, 3), "ESC")
        # Nothing of the world view is left around the text screen.
        border = [menu.text(r, 0, 10) + menu.text(r, 90, 10) for r in range(30)] + [menu.text(r) for r in (0, 1, 27, 28, 29)]
        self.assertEqual("".join(border).strip(), "", menu.dump())


if __name__ == "__main__":
    unittest.main()
