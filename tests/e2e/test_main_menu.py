"""The main menu as a new user meets it: the first screen, leaving, the settings file, the modules,
and the keys under other terminal types."""
import datetime
import re
import struct
import unittest

from terminal import QuorbTestCase

TITLE = "ESC <── zurück            Haupt Menü          "
KEY_BAR = ["F1 Hilfe        F3Quorb edieren F5 Simulation   F7 Quorb Neu                    ",
           "F2 Optionen     F4 Quorb laden  F6 Handbuch                     F0 Info         "]
BANNER = {10: "╔═══════════════════════════════════════╗",
          11: "║             Q U O R B                 ║",
          12: "║                                       ║",
          13: "║            Version 1.0                ║",
          16: "║           Hilfe mit F1                ║",
          17: "╚═══════════════════════════════════════╝"}
QUIT_BOX = "║ Wollen Sie Quorb verlassen (J/N)? ║"
MODULES = {"F5": "Simulation"}
WEEKDAYS = ["Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"]
CLOCK = re.compile(r"(%s),der ([ \d]\d)\.([ \d]\d)\.(\d{4}) ([ \d]\d):([ \d]\d):([ \d]\d) *$" % "|".join(WEEKDAYS))

# PC colours as the tests compare them: (background, foreground).
KEY_NAME, KEY_LABEL, BANNER_LOOK, BOX_LOOK = (0, 10), (0, 6), (1, 0), (7, 0)


def default_settings():
    """QUORB.PCK as a fresh start leaves it: one 108-byte record."""
    r = bytearray(108)
    r[0] = 9
    r[1:10] = b"UNBENANNT"
    r[21:30] = bytes([2, 10, 3, 11, 4, 12, 5, 13, 112])  # ATRI
    r[30:33] = bytes([10, 6, 112])  # TEXT
    r[33], r[34], r[35] = 25, 112, 0  # BLINK, BLINKATT, NEURODEN
    r[57] = 1  # GITTERON; PAUSE stays 0, 0
    r[60] = 255  # EBENE
    r[61:101] = struct.pack("<20h", *[1] * 20)  # MERKPUNKTE
    r[101:107] = struct.pack("<hhh", 0, 0, 5)  # XSTELLE, YSTELLE, ZOOMFAKTOR
    r[107] = 1  # SOFORTLOSCHEN
    return bytes(r)


def parse_clock(text):
    m = CLOCK.fullmatch(text)
    if not m:
        return None
    day, month, year, hour, minute, second = (int(g) for g in m.groups()[1:])
    return m.group(1), datetime.datetime(year, month, day, hour, minute, second)


class FirstScreen(QuorbTestCase):
    def test_title_key_bar_banner_and_colours(self):
        self.start()
        screen = self.wait_menu()
        self.assertEqual(screen.text(0, 0, 46), TITLE)
        self.assertEqual(screen.text(1), KEY_BAR[0])
        self.assertEqual(screen.text(2), KEY_BAR[1])
        for row, line in BANNER.items():
            self.assertEqual(screen.text(row, 20, len(line)), line, "banner row %d" % row)
        for row in (14, 15):
            self.assertEqual(screen.text(row, 20, 1) + screen.text(row, 60, 1), "║║")
        for row in (3, 9, 18, 24):
            self.assertEqual(screen.text(row).strip(), "", "row %d" % row)

        for row in range(10, 18):
            self.assertEqual(set(screen.colours(row, 20, 41)), {BANNER_LOOK}, "banner row %d" % row)
        self.assertEqual(screen.colours(0, 0, 3), [KEY_NAME] * 3)
        self.assertEqual(screen.colours(0, 4) + screen.colours(0, 27) + screen.colours(0, 50), [KEY_LABEL] * 3)
        for row in (1, 2):
            line = screen.text(row)
            names = {c for m in re.finditer(r"F\d", line) for c in range(m.start(), m.end())}
            for col, ch in enumerate(line):
                if col in names:
                    self.assertEqual(screen.colours(row, col), [KEY_NAME], "key name at %d,%d" % (col, row))
                elif ch != " ":
                    self.assertEqual(screen.colours(row, col), [KEY_LABEL], "label at %d,%d" % (col, row))
            self.assertEqual({bg for bg, _ in screen.colours(row, 0, 80)}, {0})

    def test_clock_shows_the_local_date_and_time_and_runs(self):
        before = datetime.datetime.now().replace(microsecond=0)
        self.start()
        screen = self.wait_menu()
        after = datetime.datetime.now()
        first = screen.text(0, 46)
        parsed = parse_clock(first)
        self.assertIsNotNone(parsed, "clock %r" % first)
        weekday, shown = parsed
        self.assertEqual(weekday, WEEKDAYS[shown.weekday()])
        self.assertTrue(before <= shown <= after, "clock %r between %s and %s" % (first, before, after))
        # The seconds move on: within a few seconds the clock shows a later time.
        later = self.session.wait_for(lambda s: (p := parse_clock(s.text(0, 46))) and p[1] > shown,
                                      "the clock to advance from %r" % first)
        self.assertIsNotNone(parse_clock(later.text(0, 46)))


class Leaving(QuorbTestCase):
    def test_quit_box_n_returns_j_leaves_with_default_settings_and_a_sane_terminal(self):
        s = self.session
        self.start(shell=True)
        menu = self.wait_menu()
        s.keys("Escape")
        box = s.wait_text(QUIT_BOX, 16, 20)
        self.assertEqual(set(box.colours(16, 20, len(QUIT_BOX))), {BOX_LOOK})
        s.keys("N")
        s.wait_for(lambda sc: sc.rows_equal(menu, range(1, 25)), "the menu again")
        self.assertFalse((self.work / "QUORB.PCK").exists(), "written before leaving")

        s.keys("Escape")
        s.wait_text(QUIT_BOX, 16, 20)
        s.keys("J")
        self.assert_terminal_restored(0)
        self.assertEqual((self.work / "QUORB.PCK").read_bytes(), default_settings())


class Modules(QuorbTestCase):
    def test_a_module_and_esc_restore_the_screen(self):
        s = self.session
        self.start()
        menu = self.wait_menu()
        for key, title in MODULES.items():
            with self.subTest(key=key):
                s.keys(key)
                s.wait_text(title, 0)
                s.keys("Escape")
                s.wait_for(lambda sc: sc.rows_equal(menu, range(1, 25)), "the menu after the %s screen" % key)
        s.keys("Escape")
        s.wait_text(QUIT_BOX, 16, 20)
        s.keys("J")
        self.assertEqual(s.wait_exit(), 0)


class OtherTerminalTypes(QuorbTestCase):
    """tmux sends its own key sequences whatever TERM the program sees; the program must still
    understand the function keys and Esc, and draw the menu in its colours (24-bit where COLORTERM
    says so, the nearest of 256, the sixteen, or with eight colours a bright foreground as bold)."""

    def test_function_keys_escape_and_colours(self):
        brown = {"palette": "38;5;130", "exact": "38;2;170;85;0"}  # of the key labels, as tmux holds it
        for term, colorterm, kind in (("xterm-256color", None, "palette"), ("xterm-256color", "truecolor", "exact"),
                                      ("tmux-256color", "24bit", "exact"), ("xterm", None, None),
                                      ("linux", None, None)):
            with self.subTest(term=term, colorterm=colorterm):
                s = self.new_session()
                self.start(term=term, colorterm=colorterm)
                menu = self.wait_menu()
                self.assertEqual(menu.text(1), KEY_BAR[0])
                self.assertEqual(menu.text(11, 20, len(BANNER[11])), BANNER[11])
                s.keys("F5")
                s.wait_text(MODULES["F5"], 0)
                s.keys("Escape")
                # After graphics mode the blank cells come back drawn in light grey on black,
                # which some terminal types tell apart from cells never drawn.
                s.wait_for(lambda sc: all(sc.text(r) == menu.text(r) for r in range(1, 25)), "the menu again")
                s.keys("Escape")
                s.wait_text(QUIT_BOX, 16, 20)
                s.keys("J")
                self.assertEqual(s.wait_exit(), 0)
                self.assertEqual(menu.colours(1, 0, 2) + menu.colours(1, 3) + menu.colours(11, 20),
                                 [KEY_NAME, KEY_NAME, KEY_LABEL, BANNER_LOOK], "F1, label, banner")
                if kind:
                    self.assertIn(brown[kind], "".join(menu.colour_lines))


if __name__ == "__main__":
    unittest.main()
