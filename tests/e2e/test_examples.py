"""The examples of examples/: written by the codec as they ship, and each world run with qrbtool sim."""
import csv
import io
import math
import os
import shutil
import subprocess
import tempfile
import unittest

from terminal import QuorbTestCase

BUILD = os.environ.get("QUORB_BUILD_DIR", "")
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


class Examples(unittest.TestCase):
    def setUp(self):
        self.path = tempfile.mkdtemp(prefix="quorb-examples-")
        for name in os.listdir(EXAMPLES):
            shutil.copy(os.path.join(EXAMPLES, name), self.path)

    def tearDown(self):
        shutil.rmtree(self.path)

    def sim(self, world, *options):
        result = subprocess.run([os.path.join(BUILD, "qrbtool"), "sim", world, *options], cwd=self.path,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        return list(csv.DictReader(io.StringIO(result.stdout)))

    def test_the_shipped_files_are_what_the_codec_writes(self):
        made = os.path.join(self.path, "neu")
        os.mkdir(made)
        subprocess.run([os.path.join(BUILD, "quorb-examples"), made], check=True, timeout=60)
        self.assertEqual(sorted(os.listdir(made)), sorted(os.listdir(EXAMPLES)))
        for name in os.listdir(made):
            with open(os.path.join(made, name), "rb") as a, open(os.path.join(EXAMPLES, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_every_world_runs(self):
        worlds = [n for n in os.listdir(EXAMPLES) if n.endswith(".WLT")]
        self.assertEqual(len(worlds), 4)
        for world in worlds:
            rows = self.sim(world, "--ticks", "100", "--every", "100")
            self.assertTrue(any(r["takt"] == "100" for r in rows), world)

    def test_the_vehicles_flee_seek_and_stay_by_the_lamp(self):
        rows = self.sim("EINELAMP.WLT", "--ticks", "300", "--every", "300")
        distance = {(r["takt"], r["art"]): math.hypot(int(r["x"]) - 1000, int(r["y"]) - 500) for r in rows}
        # The coward has turned its back on the lamp (y grows downwards, angles counter-clockwise).
        coward = next(r for r in rows if r["takt"] == "300" and r["art"] == "FEIGLING")
        bearing = math.degrees(math.atan2(int(coward["y"]) - 500, 1000 - int(coward["x"])))
        self.assertGreater(abs((bearing - int(coward["winkel"]) + 180) % 360 - 180), 90)
        self.assertLess(distance[("300", "ANGREIF")], 20)
        self.assertLess(distance[("300", "LIEBE")], distance[("0", "LIEBE")])
        self.assertEqual(rows[-1]["tot"], "0")

    def test_the_evolving_world_brings_forth_mutants(self):
        rows = self.sim("AUSLESE.WLT", "--ticks", "300", "--every", "300")
        self.assertTrue(any(r["art"].startswith("EVQRB") for r in rows))

    def test_weights_that_fit_no_change_of_the_network_are_told(self):
        # Threshold changes alone, and the light seeker ANGREIF has no neurode: no mutant is made, and
        # standard error says why.
        weights = ["PFEILART", "NEUPFEIL", "NEUNEUROD", "ANDERELICHT", "ANDERESENSOR", "NEULICHT", "NEUSENSOR"]
        world = ("wert EVOLUTIONSART 1\nwert ABWANNTEILEN 1000\nwert VERANDHAUFIG 1\nwert NEURODENWERT 10\n"
                 + "".join(f"wert {w} 0\n" for w in weights) + "lampe 500 500\nquorb ANGREIF 450 450 0 3000\n")
        with open(os.path.join(self.path, "NEURODEN.WLT"), "w", encoding="utf-8") as f:
            f.write(world)
        result = subprocess.run([os.path.join(BUILD, "qrbtool"), "sim", "NEURODEN.WLT", "--ticks", "20"],
                                cwd=self.path, capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = list(csv.DictReader(io.StringIO(result.stdout)))
        self.assertGreater(len({r["nummer"] for r in rows}), 1, "no creature divided")
        self.assertEqual({r["art"] for r in rows}, {"ANGREIF"})
        self.assertIn("Kein Mutant von ANGREIF: keine Änderung mit einem Gewicht über 0 passt zu ihrem Netz", result.stderr)

    def test_the_latch_and_the_key_code_answer_their_keys(self):
        actors = os.path.join(self.path, "aktoren.csv")
        self.sim("PROGRAMM.WLT", "--ticks", "40", "--actors", actors)
        with open(actors, encoding="utf-8") as f:
            events = {(int(r["takt"]), r["aktor"], r["zustand"]) for r in csv.DictReader(f)}
        # 49 (binary 00110001) at tick 5: the latch is set a tick later, 50 at tick 30 clears it.
        self.assertIn((6, "ANTEXT", "1"), events)
        self.assertIn((31, "ANTEXT", "0"), events)
        self.assertIn((32, "AUSTEXT", "1"), events)
        ones = {name for tick, name, state in events if tick == 5 and state == "1" and name.startswith("EINS")}
        zeros = {name for tick, name, state in events if tick == 6 and state == "1" and name.startswith("NULL")}
        self.assertEqual(ones, {"EINS5", "EINS4", "EINS0"})
        self.assertEqual(zeros, {"NULL7", "NULL6", "NULL3", "NULL2", "NULL1"})


class ExampleWalk(QuorbTestCase):
    """The README's walk through the programs: SPEICHER loaded with F4, PROGRAMM loaded in F5, the
    program screen run with F2 and keys typed, its picture on F6."""

    def picture(self, key):
        s = self.session
        s.type(key)
        s.keys("F6")
        return s.wait_text("Code der Taste: ", 10, 24)

    def test_the_latch_shows_an_and_aus_beside_the_key_code(self):
        for name in os.listdir(EXAMPLES):
            shutil.copy(os.path.join(EXAMPLES, name), self.work)
        s = self.session
        self.start_at_the_listing()
        s.wait_text("SPEICHER.QRB")
        screen = s.capture()
        row, col = next((r, line.index("SPEICHER.QRB")) for r, line in enumerate(screen.lines) if "SPEICHER.QRB" in line)
        first = next((r, line.index("ANGREIF.QRB")) for r, line in enumerate(screen.lines) if "ANGREIF.QRB" in line)
        steps = (row - first[0]) * 4 + (col - first[1]) // 15
        s.keys(*(["Right"] * steps), "Enter")
        s.wait_text("SPEICHER", 3)
        s.keys("F5")
        s.wait_text("Simulation", 0)
        s.keys("F8")
        s.wait_text(" Welt laden ", 12)
        s.type("PROGRAMM")
        s.keys("Enter")
        s.wait_text("Quorbs     2", 3)
        s.keys("F7")
        s.wait_text("Programm", 0)
        s.wait_text("F6 Bild", 2)
        s.keys("F2")  # the running screen never settles: the picture is read, it shows no tick
        self.picture("1")
        screen = s.wait_text("AN ", 8, 30)
        self.assertEqual(screen.text(8, 10, 18), "1 setzt, 2 löscht:", screen.dump())
        s.wait_text("00110001", 10, 40)
        s.keys("Escape")
        self.picture("2")
        s.wait_text("AUS", 8, 30)
        s.wait_text("00110010", 10, 40)


if __name__ == "__main__":
    unittest.main()
