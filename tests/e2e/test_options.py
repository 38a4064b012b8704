"""The options screen (F2) as a new user meets it: colours chosen there show at once in the key bar,
the dialogs and the editor's arrows, the cursor sample blinks, and the settings stand in QUORB.PCK
for the next start."""
import unittest

from terminal import QuorbTestCase
from test_main_menu import QUIT_BOX, default_settings
from test_qrbtool import creature_file

# PC colours as the tests compare them: (background, foreground).
TEXT2, BLINK_ON = (0, 6), (7, 0)
OPTIONS_TITLE = " Pfeilattribute "
BLINK_SAMPLE = (13, 70)  # row, column
LEVEL1_SAMPLE = (4, 13)
ARROW_CELLS = (4, 6, 2)  # row, column, count: the arrow between the two neurodes
KEY_NAMES_ENTRY = 10  # Down presses from the first entry


def settings(name):
    r = bytearray(default_settings())
    r[0] = len(name)
    r[1:21] = name.encode("cp437").ljust(20, b"\0")
    return r


class OptionsScreen(QuorbTestCase):
    def setUp(self):
        super().setUp()
        # ANT: two neurodes side by side and an exciting arrow from the left one to the right one.
        (self.work / "ANT.QRB").write_bytes(creature_file(neurodes=[(2, 0, 0), (2, 1, 0)],
                                                          arrows=[(0, 0, 1, 0, True)], name="ANT"))
        (self.work / "QUORB.PCK").write_bytes(bytes(settings("ANT")))

    def wait_menu_bar(self):
        return self.session.wait_text("F2 Optionen", 2)

    def wait_colours(self, row, col, count, colours, what):
        return self.session.wait_for(lambda s: s.colours(row, col, count) == [colours] * count, what)

    def leave(self):
        s = self.session
        s.keys("Escape")
        s.wait_text(QUIT_BOX, 16, 20)
        s.keys("J")
        self.assertEqual(s.wait_exit(), 0)

    def test_colours_change_at_once_the_sample_blinks_and_a_new_start_keeps_them(self):
        s = self.session
        self.start()
        menu = self.wait_menu_bar()
        self.assertEqual(menu.text(4, 0, 14), "«   2»─>«   2»")
        self.assertEqual(menu.colours(*ARROW_CELLS), [(0, 2)] * 2)

        s.keys("F2")
        screen = s.wait_text(OPTIONS_TITLE, 3)
        self.assertEqual(screen.text(4, 0, 44), "║ ►Ebene 1   ───────>  einzelner Pfeil     ║")
        self.assertEqual(screen.colours(*LEVEL1_SAMPLE), [(0, 2)])
        # The cursor sample goes between the cursor colour and normal text by itself.
        for look in (BLINK_ON, TEXT2, BLINK_ON):
            self.wait_colours(*BLINK_SAMPLE, 1, look, "the blink sample in %r" % (look,))

        # Ebene 1 on a blue background: its sample at once.
        s.keys("PPage")
        self.wait_colours(*LEVEL1_SAMPLE, 1, (1, 2), "the new level 1 sample")
        # Key names in light cyan: the bar's key names at once.
        s.keys(*["Down"] * KEY_NAMES_ENTRY, "Right")
        bar = self.wait_colours(2, 0, 2, (0, 11), "F2 in the new key name colour")
        self.assertEqual(bar.text(2, 0, 10), "F2 Blinken")
        # Dialog boxes on brown: the boxes and the number dialog at once.
        s.keys("Down", "Down", "NPage")
        self.wait_colours(3, 0, 44, (6, 0), "the boxes in the new dialog colour")
        s.keys("Enter")
        dialog = s.wait_text(" Dialogboxen ", 12)
        self.assertEqual(dialog.colours(13, 20, 37)[0], (6, 0))
        s.keys("Escape")
        s.wait_for(lambda sc: " Dialogboxen " not in sc.text(12), "the number dialog to close")

        # Back at the menu: its bar in the new colours, the network behind it repainted.
        s.keys("Escape")
        menu = self.wait_menu_bar()
        self.wait_colours(*ARROW_CELLS, (1, 2), "the arrow in the new level 1 colour")
        self.assertEqual(menu.colours(1, 0, 2), [(0, 11)] * 2)
        # In the editor, a second arrow over the first takes the level 2 colour.
        s.keys("F3")
        s.wait_text("Editor", 0)
        s.keys("F6", "Right", "Enter", "Left", "Enter")
        editor = self.wait_colours(*ARROW_CELLS, (0, 10), "the overlap in the level 2 colour")
        self.assertEqual(editor.text(4, 6, 2), "<─")
        s.keys("Escape")
        self.wait_menu_bar()
        s.keys("Escape")
        box = s.wait_text(QUIT_BOX, 16, 20)
        self.assertEqual(box.colours(16, 20), [(6, 0)])
        s.keys("J")
        self.assertEqual(s.wait_exit(), 0)

        stored = (self.work / "QUORB.PCK").read_bytes()
        expected = settings("ANT")
        expected[21] = 0x12  # ATRI[1]
        expected[30] = 11  # TEXT[1]
        expected[32] = 0x60  # TEXT[3]
        expected[35] = 1  # the editor was left in arrow mode
        self.assertEqual(stored, bytes(expected))

        # A new start on the same files: the settings in force from the first screen on.
        files = {name: (self.work / name).read_bytes() for name in ("ANT.QRB", "QUORB.PCK")}
        s = self.new_session()
        for name, contents in files.items():
            (self.work / name).write_bytes(contents)
        self.start()
        menu = self.wait_menu_bar()
        self.assertEqual(menu.colours(1, 0, 2), [(0, 11)] * 2)
        self.assertEqual(menu.colours(*ARROW_CELLS), [(0, 10)] * 2)  # both arrows: level 2
        s.keys("F2")
        screen = s.wait_text(OPTIONS_TITLE, 3)
        self.assertEqual(screen.colours(*LEVEL1_SAMPLE), [(1, 2)])
        self.assertEqual(screen.colours(3, 0), [(6, 0)])
        s.keys("Escape")
        self.wait_menu_bar()
        self.leave()

    def test_escape_brings_back_the_menu_screen(self):
        s = self.session
        self.start()
        menu = self.wait_menu_bar()
        s.keys("F2")
        s.wait_text(OPTIONS_TITLE, 3)
        s.keys("Up", "Right", "Up", "Up", "Up", "Up", "Up", "Enter")  # blink period, immediate deletion
        s.wait_text("Pfeile sofort löschen: Nein", 17, 2)
        s.keys("Escape")
        s.wait_for(lambda sc: sc.rows_equal(menu, range(1, 25)), "the menu screen as it was")
        self.leave()
        stored = (self.work / "QUORB.PCK").read_bytes()
        self.assertEqual((stored[33], stored[107]), (26, 0))


if __name__ == "__main__":
    unittest.main()
