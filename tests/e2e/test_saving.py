"""Saving as a user meets it when it cannot go where it belongs: a read-only creature file at the end,
a creature from a file that was not read whole when a signal ends the program, and a file past the
file-size limit. Nothing is lost: a rescue copy lands in the home directory and standard error names
it."""
import os
import signal
import unittest

from terminal import QuorbTestCase, quorb_executable
from test_program_generator import BILD, TASTE, screen_text
from test_qrbtool import creature_file


class SaveRescue(QuorbTestCase):
    def start_with_home(self, *args, file_size_limit=None):
        """quorb with a home of its own; with file_size_limit (in KB, as ulimit -f takes it) no file
        may grow past that size."""
        self.home = self.session.root / "home"
        self.home.mkdir()
        limit = "ulimit -f %d && " % file_size_limit if file_size_limit else ""
        self.start("-c", limit + 'exec env HOME="$0" "$@"', self.home, quorb_executable(), *args,
                   executable="sh", shell=True)

    def place_a_neurode(self):
        s = self.session
        s.keys("F3")
        s.wait_text("Editor", 0)
        s.keys("Enter")
        s.type("5")
        s.keys("Enter")
        s.wait_text("«   5»", 4, 0)
        s.keys("Escape")
        s.wait_text("Haupt Menü", 0)

    def test_a_read_only_file_is_kept_and_the_work_rescued_at_the_end(self):
        s = self.session
        original = creature_file(neurodes=[(2, 3, 1)], name="ALPHA")
        (self.work / "ALPHA.QRB").write_bytes(original)
        os.chmod(self.work / "ALPHA.QRB", 0o444)
        self.start_with_home("ALPHA")
        self.wait_menu_or_network()
        self.place_a_neurode()
        s.keys("Escape")
        s.wait_text("Wollen Sie Quorb verlassen", 16)
        s.type("j")
        rescue = self.home / "ALPHA-gerettet.QRB"
        screen = s.wait_text("e2e$ ")
        self.assertTrue(screen.contains("ALPHA.QRB wurde nicht gesichert: Zugriff verweigert"), screen.dump())
        self.assertTrue(screen.contains(str(rescue)), screen.dump())
        self.assertEqual((self.work / "ALPHA.QRB").read_bytes(), original)
        self.assertEqual(len(rescue.read_bytes()), len(original) + 5)
        self.assertEqual(int(s.wait_file("status.txt")), 2)

    def test_a_file_not_read_whole_survives_a_signal_and_the_settings_are_written(self):
        s = self.session
        cut = creature_file(neurodes=[(2, x, 0) for x in range(60)], name="BIG")[:150]
        (self.work / "BIG.QRB").write_bytes(cut)
        self.start_with_home("BIG")
        s.wait_text("beschädigt", 2)
        s.type("x")
        self.wait_menu_or_network()
        self.place_a_neurode()
        os.kill(s.program_pid(), signal.SIGTERM)
        screen = s.wait_text("e2e$ ")
        self.assertTrue(screen.contains("BIG.QRB ist unverändert"), screen.dump())
        self.assertEqual((self.work / "BIG.QRB").read_bytes(), cut)
        self.assertTrue((self.home / "BIG-gerettet.QRB").exists())
        self.assertEqual(len((self.work / "QUORB.PCK").read_bytes()), 108)
        self.assertEqual(int(s.wait_file("status.txt")), 2)

    def test_a_file_past_the_size_limit_fails_as_on_a_full_disk_and_the_work_is_saved_at_the_end(self):
        s = self.session
        original = creature_file(arrows=[(0, 2, 4, 2, True)],
                                 items=[("0T", 0, 2, TASTE, b""), ("TEXT", 4, 2, BILD, screen_text(0, 0, "A", 7))],
                                 creature=False, name="GROSS")
        (self.work / "GROSS.QRB").write_bytes(original)
        self.start_with_home("GROSS", file_size_limit=4)  # the C program F8 writes is larger
        self.wait_menu_or_network()
        self.place_a_neurode()
        s.keys("F8")
        s.wait_text("GROSS.C ist nicht geschrieben: Schreibfehler, Datenträger voll?", 2)
        s.keys("x")
        s.wait_for(lambda sc: "Fehler" not in sc.text(1), "the box to close")
        s.keys("Escape")
        s.wait_text("Wollen Sie Quorb verlassen", 16)
        s.type("j")
        self.assertEqual(int(s.wait_file("status.txt")), 0)
        self.assertEqual(len((self.work / "GROSS.QRB").read_bytes()), len(original) + 5)
        self.assertEqual(sorted(p.name for p in self.work.iterdir()), ["GROSS.QRB", "QUORB.PCK"])
        self.assertEqual(list(self.home.iterdir()), [])

    def test_a_file_size_limit_fails_a_save_as_a_full_disk_and_the_program_goes_on(self):
        s = self.session
        original = creature_file(neurodes=[(2, 3, 1)], name="LIEBE")
        (self.work / "LIEBE.QRB").write_bytes(original)
        self.start("-c", 'ulimit -f 0; exec "$@"', "begrenzt", quorb_executable(), "LIEBE",
                   executable="sh", shell=True)
        self.wait_menu_or_network()
        s.keys("F3")
        s.wait_text("Editor", 0)
        s.keys("Right", "Enter")
        s.type("7")
        s.keys("Enter", "F12")
        screen = s.wait_text("Schreibfehler, Datenträger voll?", 2)
        self.assertTrue(screen.contains("LIEBE.QRB"), screen.dump())
        self.assertEqual((self.work / "LIEBE.QRB").read_bytes(), original)
        self.assertEqual(sorted(p.name for p in self.work.iterdir()), ["LIEBE.QRB"])
        s.keys("Escape")
        s.wait_text("Editor", 0)
        s.keys("Escape")
        s.wait_text("Haupt Menü", 0)
        s.keys("Escape")
        s.wait_text("Wollen Sie Quorb verlassen", 16)
        s.type("j")
        screen = s.wait_text("e2e$ ")
        self.assertTrue(screen.contains("LIEBE.QRB wurde nicht gesichert: Schreibfehler, Datenträger voll?"),
                        screen.dump())
        self.assertEqual((self.work / "LIEBE.QRB").read_bytes(), original)
        for place in (self.work, s.scratch / "home", s.scratch / "tmpdir"):
            self.assertEqual([p.name for p in place.iterdir() if p.name.startswith(".")], [], place)
        self.assert_terminal_restored(2)

    def wait_menu_or_network(self):
        return self.session.wait_text("F1 Hilfe", 1)


if __name__ == "__main__":
    unittest.main()
