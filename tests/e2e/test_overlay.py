"""Start-up when QUORB.OVR is not beside the executable: the error box, the "Pfad" prompt, a directory
typed there, and the refusal of modules of other builds, foreign code and special files."""
import os
import shutil
import unittest
from pathlib import Path

from terminal import QuorbTestCase, build_dir, quorb_executable, overlay_file
from test_main_menu import BOX_LOOK, QUIT_BOX


class OverlayNotBesideTheExecutable(QuorbTestCase):
    def setUp(self):
        super().setUp()
        self.copy_executable()

    def copy_executable(self):
        self.bin = self.session.root / "bin"
        self.bin.mkdir()
        self.exe = self.bin / "quorb"
        shutil.copy2(quorb_executable(), self.exe)

    def wait_error(self, message):
        s = self.session
        s.wait_text(" Fehler ", 1)
        screen = s.wait_text(" Pfad ", 12)
        self.assertEqual(screen.text(1, 0, 1) + screen.text(1, 79, 1), "╔╗")
        self.assertEqual(screen.text(2, 0, 2 + len(message)), "║ " + message)
        self.assertEqual(screen.text(2, 79, 1), "║")
        self.assertEqual(screen.text(3, 0, 1) + screen.text(3, 79, 1), "╚╝")
        self.assertEqual(screen.colours(1, 0), [BOX_LOOK])
        self.assertEqual(screen.text(12, 20, 1) + screen.text(13, 20, 8) + screen.text(14, 20, 1), "╔║ Name: ╚")
        self.assertEqual(set(screen.colours(13, 20, 37)), {BOX_LOOK})
        return screen

    def test_missing_overlay_asks_for_the_path_and_esc_ends_with_status_one(self):
        self.start(executable=self.exe, shell=True)
        self.wait_error("Overlay Datei nicht gefunden")
        self.session.keys("Escape")
        self.assert_terminal_restored(1)
        self.assertFalse((self.work / "QUORB.PCK").exists())

    def test_a_file_that_is_not_a_module(self):
        (self.bin / "QUORB.OVR").write_text("kein Modul\n")
        self.start(executable=self.exe)
        self.wait_error("Overlay Datei I/O Fehler")
        self.session.keys("Escape")
        self.assertEqual(self.session.wait_exit(), 1)

    def test_a_directory_typed_at_the_prompt_loads_the_overlay_from_there(self):
        # "<dir>\quorb.ovr" must fit 20 characters: a short directory relative to the working one.
        (self.work / "o").mkdir()
        shutil.copy2(overlay_file(), self.work / "o" / "QUORB.OVR")
        s = self.session
        self.start(executable=self.exe)
        self.wait_error("Overlay Datei nicht gefunden")
        s.type("ä")  # UTF-8 from the terminal, upper case in the field
        s.wait_text("║ Name: Ä ", 13, 20)
        s.keys("BSpace")
        s.wait_text("║ Name:   ", 13, 20)
        s.type("o")
        s.keys("Enter")
        self.wait_menu()
        s.keys("Escape")
        s.wait_text(QUIT_BOX, 16, 20)
        s.keys("J")
        self.assertEqual(s.wait_exit(), 0)

    def test_modules_of_other_builds_foreign_code_and_special_files_are_refused(self):
        modules = Path(build_dir()) / "test-modules"
        def group_writable(path):
            shutil.copy2(overlay_file(), path)
            path.chmod(0o775)

        half = lambda path: path.write_bytes(overlay_file().read_bytes()[:len(overlay_file().read_bytes()) // 2])
        cases = [
            ("built from a state with two fields swapped",
             lambda: shutil.copy2(modules / "swapped-fields" / "QUORB.OVR", self.bin / "QUORB.OVR"),
             "Overlay Datei I/O Fehler"),
            ("a foreign library", lambda: shutil.copy2(modules / "foreign" / "QUORB.OVR", self.bin / "QUORB.OVR"),
             "Overlay Datei I/O Fehler"),
            ("truncated", lambda: half(self.bin / "QUORB.OVR"), "Overlay Datei I/O Fehler"),
            ("a symbolic link to the module", lambda: (self.bin / "QUORB.OVR").symlink_to(overlay_file()),
             "Overlay Datei I/O Fehler"),
            ("writable by the group", lambda: group_writable(self.bin / "QUORB.OVR"), "Overlay Datei I/O Fehler"),
            ("a FIFO", lambda: os.mkfifo(self.bin / "QUORB.OVR"), "Overlay Datei I/O Fehler"),
            ("only in the current directory", lambda: shutil.copy2(modules / "foreign" / "QUORB.OVR", self.work / "QUORB.OVR"),
             "Overlay Datei nicht gefunden"),
        ]
        for what, plant, message in cases:
            with self.subTest(what):
                self.new_session()
                self.session.env["QUORB_FOREIGN_MARK"] = str(self.work / "FOREIGN-CODE-RAN")
                self.copy_executable()
                plant()
                self.start(executable=self.exe)
                self.wait_error(message)
                self.session.keys("Escape")
                self.assertEqual(self.session.wait_exit(), 1)
                self.assertFalse((self.work / "FOREIGN-CODE-RAN").exists())


if __name__ == "__main__":
    unittest.main()
