"""The simulation (F5) as a new user meets it: a world file with two vehicles and a lamp is loaded,
runs a number of ticks in the world view of braille cells, the network of the edited vehicle fires,
and Esc leads back to the menu with the network behind it."""
import unittest

from terminal import QuorbTestCase
from test_main_menu import QUIT_BOX
from test_qrbtool import vehicle

WORLD = "zufall 3\nlampe 1000 350\nquorb FEIGLING 700 500 0 20000\nquorb ANGREIFE 700 500 0 20000\n"
BRAILLE = range(0x2801, 0x2900)


class SimulationScreens(QuorbTestCase):
    def setUp(self):
        super().setUp()
        for name, crossed in (("FEIGLING", False), ("ANGREIFE", True)):
            (self.work / (name + ".QRB")).write_bytes(vehicle(name, crossed))
        (self.work / "WELT.WLT").write_text(WORLD, encoding="utf-8")

    def test_a_world_is_loaded_runs_and_shows_its_network(self):
        s = self.session
        self.start("FEIGLING")
        s.wait_text("Haupt Menü", 0)
        s.keys("F5")
        screen = s.wait_text("Simulation", 0)
        self.assertEqual(screen.text(2, 0, 32), "F2 Start        F4 Takte        ")
        self.assertIn("Quorbs     0", screen.text(3))

        s.keys("F8")
        s.wait_text(" Welt laden ", 12)
        s.type("welt")
        s.keys("Enter")
        screen = s.wait_text("Quorbs     2", 3)
        world = "".join(screen.text(row) for row in range(4, 24))
        self.assertTrue(any(ord(c) in BRAILLE for c in world), screen.dump())

        s.keys("F4")
        s.wait_text(" Anzahl Takte ", 12)
        s.type("30")
        s.keys("Enter")
        screen = s.wait_text(" Takt     30", 3)
        self.assertIn("angehalten", screen.text(3))

        s.keys("F6")
        screen = s.wait_text("Netz", 0)
        self.assertIn("FEIGLING  Nr. 1", screen.text(3))
        self.assertTrue(any("[AUGE]" in screen.text(row) for row in range(4, 25)), screen.dump())
        s.keys("F3")
        s.wait_text(" Takt     31", 3)

        s.keys("Escape")
        s.wait_text("Simulation", 0)
        s.keys("Escape")
        menu = s.wait_text("Haupt Menü", 0)
        self.assertTrue(any("[AUGE]" in menu.text(row) for row in range(4, 25)), menu.dump())
        s.keys("Escape")
        s.wait_text(QUIT_BOX, 16, 20)
        s.keys("J")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
