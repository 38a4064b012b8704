"""Sensors and actors in the terminal: a motor and a lamp placed in the editor, the lamp's field of
light chosen in the graphics picture, and both in the creature file afterwards."""
import struct
import unittest

from terminal import QuorbTestCase

# A terminal cell shows 8 x 19.2 pixels of the 640 x 480 picture; the field's centre is (319, 239).
UPPER_LEFT_CELL = (11, 37)   # row, column: pixel (299, 219), inside a field from 90 to 180
LOWER_RIGHT_CELL = (13, 42)  # pixel (339, 259), on the dotted plane outside it
BLUE, WHITE = 1, 15
KIND_CODES = {0: "lamp", 8: "motor"}


def sensors_and_actors(data):
    """(name, x, y, kind, angles) of each item of a creature file that holds only sensors and actors."""
    neurodes, arrows, remarks, count = struct.unpack(">4H", data[:8])
    assert (neurodes, arrows, remarks) == (0, 0, 0), (neurodes, arrows, remarks)
    at, items = 8, []
    for _ in range(count):
        end = data.index(b"\r\n", at)
        name = data[at:end].decode("cp437")
        x, y = (v - 32768 for v in struct.unpack(">2H", data[end + 2:end + 6]))
        code = data[end + 6]
        at = end + 7
        angles = None
        if code == 0:
            angles = struct.unpack(">2H", data[at:at + 4])
            at += 4
        items.append((name, x, y, KIND_CODES.get(code, code), angles))
    return items


class FieldPicture(QuorbTestCase):
    def test_a_motor_and_a_lamp_whose_field_is_chosen_in_the_picture(self):
        s = self.session
        self.start("ANT")
        screen = s.wait_for(lambda sc: "Haupt Menü" in sc.text(0) or "║ Quorb" in sc.text(6), "the main menu")
        if "║ Quorb" in screen.text(6):
            s.keys("Enter")  # the kind dialog: a creature
            s.wait_text("Haupt Menü", 0)
        s.keys("F3")
        s.wait_text("Editor", 0)
        s.keys("F8")
        s.wait_text("Aktoren", 3)

        s.keys("Enter")
        s.wait_text(" Aktor ", 12)
        s.type("links")
        s.keys("Enter")
        s.wait_text("{LINK}", 4, 0)

        s.keys("Right", "Enter")
        s.wait_for(lambda sc: " Aktor " in sc.text(12) and sc.text(4, 8, 6) == "{    }", "the name dialog")
        s.type("lampe")
        s.keys("Enter")
        screen = s.wait_for(lambda sc: "Ein-/Ausgabe" in sc.text(0) or "Fehler" in sc.text(1), "the picture")
        self.assertNotIn("Fehler", screen.text(1), "no graphics picture: " + screen.text(2).strip())
        self.assertEqual(screen.text(1, 3, 7), "359   0", screen.dump())
        self.assertTrue(screen.text(2).startswith("Bestimmen Sie das Lichtfeld der Lampe, mit Enter beenden !"),
                        screen.dump())

        s.keys("F3", "S-F5")  # start 90, end 180: the upper left quarter
        screen = s.wait_text(" 90 180", 1, 3)
        s.keys("Left", "Left", "2")
        screen = s.wait_text(" 70 181", 1, 3)
        row, col = UPPER_LEFT_CELL
        self.assertEqual(screen.colours(row, col)[0][1], WHITE, screen.dump())
        self.assertNotEqual(screen.text(row, col, 1), " ")
        row, col = LOWER_RIGHT_CELL
        self.assertEqual(screen.colours(row, col)[0][1], BLUE, screen.dump())

        s.keys("Enter")
        screen = s.wait_text("{LAMP}", 4, 8)
        self.assertEqual(screen.text(4, 0, 6), "{LINK}")
        self.assertEqual(screen.text(1, 0, 8), "F1 Hilfe")

        s.keys("Escape")
        s.wait_text("Haupt Menü", 0)
        s.keys("Escape")
        s.wait_text("Wollen Sie Quorb verlassen")
        s.type("j")
        self.assertEqual(s.wait_exit(), 0)
        items = sensors_and_actors((self.work / "ANT.QRB").read_bytes())
        self.assertEqual(items, [("LAMPE ", 1, 0, "lamp", (70, 181)), ("LINKS ", 0, 0, "motor", None)])


if __name__ == "__main__":
    unittest.main()
