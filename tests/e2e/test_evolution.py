"""The evolution screens (F10 in the simulation) as a new user meets them: the world runs, the
picture of species over the ticks shows the vehicles' line and their name, the family tree lists
the species, and the living species are saved as creature files."""
import unittest

from terminal import QuorbTestCase
from test_main_menu import QUIT_BOX
from test_qrbtool import vehicle

WORLD = "zufall 3\nlampe 1000 350\nquorb FEIGLING 700 500 0 20000\nquorb FEIGLING 900 500 0 20000\n"
BRAILLE = range(0x2801, 0x2900)


class EvolutionScreens(QuorbTestCase):
    def setUp(self):
        super().setUp()
        (self.work / "FEIGLING.QRB").write_bytes(vehicle("FEIGLING", False))
        (self.work / "WELT.WLT").write_text(WORLD, encoding="utf-8")

    def test_the_picture_the_family_tree_and_saving(self):
        s = self.session
        self.start("FEIGLING")
        s.wait_text("Haupt Menü", 0)
        s.keys("F5")
        s.wait_text("Simulation", 0)
        s.keys("F8")
        s.wait_text(" Welt laden ", 12)
        s.type("welt")
        s.keys("Enter")
        s.wait_text("Quorbs     2", 3)
        s.keys("F4")
        s.wait_text(" Anzahl Takte ", 12)
        s.type("40")
        s.keys("Enter")
        s.wait_text(" Takt     40", 3)

        s.keys("F10")
        s.wait_text(" Evolution ", 8)
        s.type("b")
        screen = s.wait_text("ein Punkt je 1 Takt", 3)
        plot = "".join(screen.text(row) for row in range(5, 22))
        self.assertTrue(any(ord(c) in BRAILLE for c in plot), screen.dump())
        self.assertTrue(any("FEIGLING" in screen.text(row) and " 2" in screen.text(row) for row in range(5, 16)),
                        screen.dump())
        s.keys("Escape")
        s.wait_text("Simulation", 0)

        s.keys("F10")
        s.wait_text(" Evolution ", 8)
        s.type("s")
        screen = s.wait_text("Stammbaum", 0)
        self.assertTrue(screen.text(4).startswith(" FEIGLING"), screen.dump())
        self.assertIn("ja, 2 Quorbs", screen.text(4))
        s.keys("Escape")
        s.wait_text("Simulation", 0)

        (self.work / "FEIGLING.QRB").unlink()
        s.keys("F10")
        s.wait_text(" Evolution ", 8)
        s.type("a")
        s.wait_text("1 Art gesichert.", 11)
        self.assertTrue((self.work / "FEIGLING.QRB").exists())
        s.keys("Enter")
        s.wait_text("Simulation", 0)

        s.keys("Escape")
        s.wait_text("Haupt Menü", 0)
        s.keys("Escape")
        s.wait_text(QUIT_BOX, 16, 20)
        s.keys("J")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
