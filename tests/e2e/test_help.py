"""The help as a user meets it: F1 and F6 in the main menu with the built quorb.hlp, its frame, links and
PgUp/PgDown marks, following a link, the help of an installation started in another directory, and
the box when quorb.hlp is missing."""
import os
import shutil
import subprocess
import unittest
from pathlib import Path

from terminal import QuorbTestCase, build_dir, overlay_file, quorb_executable
from test_main_menu import BOX_LOOK, QUIT_BOX

RECORD = 828
FRAME_LOOK, LINK_LOOK, SELECTED_LOOK = (0, 6), (0, 10), (7, 0)
TOP = "┌" + "─" * 22 + "Hilfe" + "─" * 23 + "┐"


def help_file():
    d = build_dir()
    return d / "quorb.hlp" if d else None


class Page:
    """One record of quorb.hlp."""

    def __init__(self, record):
        record = record.ljust(RECORD, b"\0")
        self.lines = []
        for i in range(15):
            at = 1 + 51 * i
            self.lines.append(record[at + 1:at + 1 + min(record[at], 50)].decode("cp437"))
        self.links = []
        for i in range(15):
            if record[766 + i] == 0:
                break
            self.links.append((record[766 + i], record[781 + i], record[796 + i], record[811 + i]))
        self.pgup, self.pgdown = record[826], record[827]

    def bottom_marks(self):
        """Columns 50 to 60 of row 21 as the viewer draws them."""
        marks = list("─" * 11)
        if self.pgdown:
            marks[0:6] = "PgDown"
        if self.pgup:
            marks[7:11] = "PgUp"
        if self.pgup and self.pgdown:
            marks[6] = "/"
        return "".join(marks)


def pages():
    data = help_file().read_bytes()
    return [Page(data[i:i + RECORD]) for i in range(0, len(data), RECORD)]


class HelpInTheMainMenu(QuorbTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if not help_file().is_file():
            raise unittest.SkipTest("no quorb.hlp in %s" % build_dir())
        cls.pages = pages()

    def setUp(self):
        super().setUp()
        shutil.copy2(help_file(), self.work / "quorb.hlp")
        self.start()
        self.wait_menu()

    def wait_page(self, number):
        page = self.pages[number - 1]
        screen = self.session.wait_text("│" + page.lines[0].ljust(50) + "│", 6, 15)
        return page, screen

    def assert_page(self, page, screen, selected=1):
        self.assertEqual(screen.text(5, 15, 52), TOP)
        for i, line in enumerate(page.lines):
            self.assertEqual(screen.text(6 + i, 15, 52), "│" + line.ljust(50) + "│", "line %d" % (i + 1))
        self.assertEqual(screen.text(21, 15, 1) + screen.text(21, 66, 1), "└┘")
        self.assertEqual(screen.text(21, 50, 11), page.bottom_marks())
        for row in (5, 21):
            self.assertEqual(set(screen.colours(row, 15, 52)), {FRAME_LOOK}, "row %d" % row)
        self.assertTrue(page.links, "the page has links")
        for i, (x, y, length, _) in enumerate(page.links, 1):
            look = SELECTED_LOOK if i == selected else LINK_LOOK
            self.assertEqual(set(screen.colours(5 + y, 15 + x, length)), {look}, "link %d" % i)
            self.assertEqual(screen.colours(5 + y, 15), [FRAME_LOOK])

    def test_f1_shows_the_main_help_with_its_links_and_esc_restores_the_menu(self):
        s = self.session
        before = s.capture()
        s.keys("F1")
        page, screen = self.wait_page(1)
        self.assert_page(page, screen)
        s.keys("Down")
        screen = s.wait_for(lambda sc: sc.colours(5 + page.links[1][1], 15 + page.links[1][0]) == [SELECTED_LOOK],
                            "link 2 selected")
        self.assert_page(page, screen, selected=2)
        s.keys("Escape")
        screen = self.wait_menu()
        self.assertTrue(screen.rows_equal(before, range(3, 25)), screen.dump())

    def test_f6_shows_the_manual_and_enter_follows_the_selected_link(self):
        s = self.session
        s.keys("F6")
        page, screen = self.wait_page(4)
        self.assert_page(page, screen)
        s.keys("Down", "Down")
        s.wait_for(lambda sc: sc.colours(5 + page.links[2][1], 15 + page.links[2][0]) == [SELECTED_LOOK],
                   "link 3 selected")
        s.keys("Enter")
        target, screen = self.wait_page(page.links[2][3])
        self.assert_page(target, screen)

    def test_pgdown_turns_the_page_and_pgup_turns_back(self):
        s = self.session
        s.keys("F6")
        page, _ = self.wait_page(4)
        s.keys("NPage")
        following, screen = self.wait_page(page.pgdown)
        self.assert_page(following, screen)
        s.keys("PPage")
        self.wait_page(following.pgup)


class HelpOfAnInstallation(QuorbTestCase):
    def test_quorb_installed_into_a_prefix_finds_its_help_from_another_directory(self):
        cmake = shutil.which("cmake")
        if cmake is None or not help_file().is_file():
            self.skipTest("no cmake or no quorb.hlp to install")
        prefix = self.session.scratch / "prefix"
        subprocess.run([cmake, "--install", str(build_dir()), "--prefix", str(prefix)], check=True,
                       stdout=subprocess.DEVNULL)
        self.assertTrue((prefix / "share" / "man" / "man1" / "quorb.1").is_file(), "the manual page")
        self.assertFalse((self.work / "quorb.hlp").exists())
        first = pages()[0]
        self.start(executable=prefix / "bin" / "quorb")
        self.wait_menu()
        self.session.keys("F1")
        self.session.wait_text("│" + first.lines[0].ljust(50) + "│", 6, 15)
        self.session.keys("Escape")
        self.wait_menu()
        self.session.keys("Escape")
        self.session.wait_text(QUIT_BOX, 16, 20)
        self.session.type("J")
        self.assertEqual(self.session.wait_exit(), 0)


class HelpFileMissing(QuorbTestCase):
    def test_the_box_and_the_key_that_closes_it_reaches_the_menu(self):
        # A quorb without a help file anywhere it looks: a copy of the executable and its overlay.
        installed = Path(os.environ.get("QUORB_INSTALL_PREFIX", "/usr/local")) / "share" / "quorb" / "quorb.hlp"
        if installed.exists():
            self.skipTest("a quorb.hlp is installed in %s" % installed.parent)
        bin_dir = self.session.scratch / "bin"
        bin_dir.mkdir()
        for built in (quorb_executable(), overlay_file()):
            shutil.copy2(built, bin_dir / built.name)
        s = self.session
        self.start(executable=bin_dir / "quorb")
        self.wait_menu()
        s.keys("F1")
        screen = s.wait_text("│ Quorb.hlp nicht gefunden │", 16, 20)
        self.assertEqual(screen.text(15, 20, 28), "┌" + "─" * 9 + " Fehler " + "─" * 9 + "┐")
        self.assertEqual(screen.text(17, 20, 28), "└" + "─" * 26 + "┘")
        for row in (15, 16, 17):
            self.assertEqual(set(screen.colours(row, 20, 28)), {BOX_LOOK}, "row %d" % row)
        s.keys("Escape")  # closes the box, then asks whether to leave
        s.wait_text(QUIT_BOX, 16, 20)
        s.type("J")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
