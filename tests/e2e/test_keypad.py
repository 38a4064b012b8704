"""Keypad Enter in tmux, which sends it as LF: it is Enter everywhere, in the editor too."""
import unittest

from terminal import QuorbTestCase


class KeypadEnter(QuorbTestCase):
    def test_keypad_enter_places_a_neurode_and_ends_its_threshold(self):
        s = self.session
        self.start("ANT")  # without ANT.QRB: an empty creature ANT
        s.wait_text("F1 Hilfe", 1)
        s.keys("F3")
        s.wait_text("Editor", 0)
        s.keys("Right", "Right", "KPEnter")
        s.type("3")
        s.keys("KPEnter", "Right", "Right")
        screen = s.wait_text(" Zeile    0 Spalte    4 ", 3, 0)  # the entry ended: the cursor moves on
        self.assertEqual(screen.text(4, 16, 6), "«   3»")


if __name__ == "__main__":
    unittest.main()
