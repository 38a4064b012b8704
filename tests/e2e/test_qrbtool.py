"""qrbtool on creature files made by hand: the program stream, the readable form, and bad files."""
import os
import struct
import subprocess
import tempfile
import unittest

BUILD = os.environ.get("QUORB_BUILD_DIR", "")
QRBTOOL = os.path.join(BUILD, "qrbtool")


def word(value):
    return struct.pack(">H", value)


def integer(value):
    return word(value + 32768)


def line(text):
    return text.encode("cp437") + b"\r\n"


def creature_file(neurodes=(), arrows=(), items=(), creature=True, name="TEST"):
    """neurodes: (threshold, x, y); arrows: (x, y, xe, ye, exciting); items: (name, x, y, code, data)."""
    out = word(len(neurodes)) + word(len(arrows)) + word(0) + word(len(items))
    for threshold, x, y in neurodes:
        out += bytes([threshold]) + integer(x) + integer(y)
    for x, y, xe, ye, exciting in arrows:
        out += integer(x) + integer(y) + integer(xe) + integer(ye) + bytes([1 if exciting else 0])
    for item_name, x, y, code, data in items:
        out += line(item_name) + integer(x) + integer(y) + bytes([code]) + data
    out += bytes([1 if creature else 0]) + line(name) + line("UNBEKANNT") + line("UNBEKANNT")
    out += word(2) + word(2) + integer(0) + integer(0) + bytes([0, 0])
    return out


@unittest.skipUnless(os.access(QRBTOOL, os.X_OK), "qrbtool is not built")
class QrbtoolTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.directory.cleanup()

    def run_tool(self, command, contents):
        path = os.path.join(self.directory.name, "X.QRB")
        if contents is not None:
            with open(path, "wb") as f:
                f.write(contents)
        return subprocess.run([QRBTOOL, command, path], capture_output=True, text=True, timeout=60)

    def test_the_example_network(self):
        # A sensor on (0, 0) feeds neurode N1 on (1, 0), which drives a motor on (2, 0). The loader
        # reverses the arrows, so the file holds them in the opposite order.
        contents = creature_file(neurodes=[(2, 1, 0)],
                                 arrows=[(1, 0, 2, 0, True), (0, 0, 1, 0, True)],
                                 items=[("AUGE", 0, 0, 3, word(0) + word(90)), ("LINKS", 2, 0, 8, b"")])
        result = self.run_tool("program", contents)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), "00 03 01 00 00 00 03 00 01 ff")
        shown = self.run_tool("show", contents).stdout
        self.assertIn("DIODE AUGE 0,0 Winkel 0..90 Pfeil 0", shown)
        self.assertIn("MOTOR LINKS 2,0 Pfeil 1", shown)
        self.assertIn("Pfeil 0 0,0 -> 1,0 anregend", shown)

    def test_an_empty_creature_is_the_empty_program(self):
        result = self.run_tool("program", creature_file())
        self.assertEqual(result.stdout.strip(), "00 00 ff")

    def test_missing_and_damaged_files_are_refused(self):
        missing = self.run_tool("program", None)
        self.assertNotEqual(missing.returncode, 0)
        self.assertIn("X.QRB", missing.stderr)
        for damaged in (b"", creature_file(neurodes=[(1, 0, 0)])[:-5], b"\x00\x05\x00\x00"):
            result = self.run_tool("program", damaged)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("damaged", result.stderr)

    def test_usage(self):
        result = subprocess.run([QRBTOOL, "frobnicate"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("usage", result.stderr)


if __name__ == "__main__":
    unittest.main()
