"""The network editor as a new user meets it in tmux: neurodes with typed thresholds, exciting and
inhibiting arrows with their characters and overlap colours, scrolling, a bookmark jump, the refusal
box for an arrow from an actor, and the creature saved when the program is left."""
import unittest

from terminal import QuorbTestCase
from test_qrbtool import creature_file

NORMAL = (0, 6)  # PICKVA.TEXT[2]: brown on black
LEVEL1, LEVEL2 = (0, 2), (0, 10)


class Editor(QuorbTestCase):
    def start_editor(self, *files):
        for name, contents in files:
            (self.work / name).write_bytes(contents)
        self.start("ANT")  # without ANT.QRB: an empty creature ANT
        s = self.session
        self.wait_menu_or_network()
        s.keys("F3")
        return s.wait_text("Editor", 0)

    def wait_menu_or_network(self):
        return self.session.wait_text("F1 Hilfe", 1)

    def test_neurodes_and_arrows_are_drawn_with_their_characters_and_colours(self):
        s = self.session
        self.start_editor()
        s.type("7")  # no Enter yet: nothing happens outside threshold entry
        s.keys("Enter")
        s.type("15")
        s.keys("Enter", "Right", "Right", "Enter", "Enter")
        screen = s.wait_text("«   2»", 4, 16)
        self.assertEqual(screen.text(4, 0, 6), "« 246»")
        s.keys("F6", "Left", "Left", "Enter", "Right", "Right", "Enter")       # exciting, to the right
        screen = s.wait_text("┌>", 4, 14)
        self.assertEqual(screen.text(5, 3, 12), "└──────────┘")
        self.assertEqual(screen.colours(5, 5, 1), [LEVEL1])
        s.keys("F6", "Left", "Left", "Enter", "Right", "Right", "Enter")       # inhibiting, the same path
        screen = s.wait_text("╚══════════╝", 5, 3)
        self.assertEqual(screen.colours(5, 5, 1), [LEVEL2])                    # two arrows overlap
        self.assertEqual(screen.text(3, 24, 21), "Verbindungen Hemmend ")
        s.keys("Enter", "Left", "Left", "Enter")                               # back to the left: below
        screen = s.wait_text("↑", 5, 3)
        s.keys("Escape", "Escape")
        s.wait_text("Wollen Sie Quorb verlassen", 16)
        s.type("j")
        s.wait_exit()
        self.assertEqual(s.exit_status(), 0)
        saved = (self.work / "ANT.QRB").read_bytes()
        self.assertEqual(saved[:8], bytes([0, 2, 0, 3, 0, 0, 0, 0]))

    def test_scrolling_and_a_bookmark_jump_redraw_the_view(self):
        s = self.session
        far = [(n, x, y) for n, (x, y) in enumerate([(12, 0), (0, 8), (12, 8)], start=1)]
        self.start_editor(("ANT.QRB", creature_file(neurodes=far, name="ANT")))
        s.keys(*(["Right"] * 12))
        screen = s.wait_text("«   1»", 4, 72)                                # scrolled by three columns
        self.assertEqual(screen.text(3, 0, 24), " Zeile    0 Spalte   12 ")
        s.keys("C-F2")
        s.keys(*(["Left"] * 12), *(["Down"] * 8))
        screen = s.wait_text("«   2»", 24, 0)
        s.keys("M-F2")                                                         # back to the bookmark
        screen = s.wait_text(" Zeile    0 Spalte   12 ", 3, 0)
        self.assertEqual(screen.text(24, 0, 6), "«   1»")  # the cursor kept its screen cell (0, 5)

    def test_an_arrow_from_an_actor_is_refused(self):
        s = self.session
        motor = [("LINKS", 0, 0, 8, b"")]
        self.start_editor(("ANT.QRB", creature_file(neurodes=[(3, 1, 0)], items=motor, name="ANT")))
        s.wait_text("{LINK}", 4, 0)
        s.keys("F6", "Enter")
        screen = s.wait_text("║ Von einem Aktor können keine Signale kommen ! ║", 13, 17)
        self.assertEqual(screen.colours(13, 17, 1), [(7, 0)])
        s.keys("Right")                                                        # the key is the next command
        screen = s.wait_text(" Zeile    0 Spalte    1 ", 3, 0)
        self.assertNotIn("Fehler", screen.text(12))


if __name__ == "__main__":
    unittest.main()
