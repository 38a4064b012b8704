"""qrbtool on creature files made by hand: the program stream, the readable form, and bad files."""
import os
import resource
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
        for argv, message in ((["frobnicate"], "qrbtool: frobnicate: no such command"),
                              (["program"], "qrbtool: program takes one creature file"),
                              (["sh\x07ow", "X.QRB"], "qrbtool: sh\\x07ow: no such command"),
                              ([], "qrbtool: the command is missing")):
            result = subprocess.run([QRBTOOL, *argv], capture_output=True, text=True)
            self.assertEqual(result.returncode, 1, argv)
            self.assertIn(message, result.stderr)
            self.assertIn("usage", result.stderr)


if __name__ == "__main__":
    unittest.main()


def vehicle(name, crossed):
    """Two diodes (front-left, front-right) wired straight to the motors, crossed or not."""
    eyes = [("AUGELINKS", 0, 0, 3, word(350) + word(90)), ("AUGERECHTS", 0, 4, 3, word(270) + word(10))]
    motors = [("LINKS", 4, 0, 8, b""), ("RECHTS", 4, 4, 8, b"")]
    arrows = [(0, 0, 4, 4 if crossed else 0, True), (0, 4, 4, 0 if crossed else 4, True)]
    return creature_file(arrows=arrows, items=eyes + motors, name=name)


@unittest.skipUnless(os.access(QRBTOOL, os.X_OK), "qrbtool is not built")
class QrbtoolSimTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.path = self.directory.name
        for name, crossed in (("FEIGLING", False), ("ANGREIFE", True)):
            with open(os.path.join(self.path, name + ".QRB"), "wb") as f:
                f.write(vehicle(name, crossed))

    def tearDown(self):
        self.directory.cleanup()

    def sim(self, world, *options):
        with open(os.path.join(self.path, "WELT.WLT"), "w", encoding="utf-8") as f:
            f.write(world)
        return subprocess.run([QRBTOOL, "sim", os.path.join(self.path, "WELT.WLT"), *options],
                              capture_output=True, text=True, timeout=120, cwd=self.path)

    WORLD = "zufall 3\nlampe 1000 350\nquorb feigling 700 500 0 20000\nquorb ANGREIFE 700 500 0 20000\n"

    def test_the_vehicles_turn_away_from_and_towards_the_lamp(self):
        actors = os.path.join(self.path, "aktoren.csv")
        result = self.sim(self.WORLD, "--ticks", "60", "--every", "20", "--actors", actors)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = [line.split(",") for line in result.stdout.splitlines()]
        self.assertEqual(rows[0], ["takt", "nummer", "art", "x", "y", "winkel", "energie", "tot"])
        self.assertEqual(rows[1], ["0", "1", "FEIGLING", "700", "500", "0", "20000", "0"])
        self.assertEqual([r[0] for r in rows[1:]], ["0", "0", "20", "20", "40", "40", "60", "60"])
        coward, aggressor = rows[-2], rows[-1]
        self.assertGreater(int(coward[5]), 180)   # turned clockwise, away from the lamp above it
        self.assertLess(int(aggressor[5]), 90)    # turned towards it
        self.assertGreater(int(aggressor[5]), 0)
        with open(actors, encoding="utf-8") as f:
            events = f.read().splitlines()
        self.assertEqual(events[0], "takt,nummer,aktor,zustand")
        self.assertIn(",1,LINKS,1", events[1])
        self.assertIn(",2,RECHTS,1", events[2])

    def test_a_seeded_run_repeats_exactly(self):
        wires = os.path.join(self.path, "draehte.csv")
        first = self.sim(self.WORLD, "--ticks", "200", "--wires", wires)
        second = self.sim(self.WORLD, "--ticks", "200")
        self.assertEqual(first.stdout, second.stdout)
        with open(wires, encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], "takt,nummer,draehte")
        self.assertEqual(len(lines), 1 + 2 * 201)
        self.assertEqual(lines[1:3], ["0,1,", "0,2,"])
        self.assertTrue(any(line.split(",")[2] in ("0", "1", "0 1") for line in lines[3:]))

    def test_a_starving_creature_dies_and_its_last_row_is_shown(self):
        result = self.sim("wert ENERGIEVERLOREN 10\nquorb FEIGLING 100 100 0 25\n", "--ticks", "10", "--every", "5")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines()[1:], ["0,1,FEIGLING,100,100,0,25,0", "3,1,FEIGLING,100,100,0,-5,1"])

    def test_save_writes_the_living_species(self):
        out = os.path.join(self.path, "gesichert")
        os.mkdir(out)
        result = self.sim(self.WORLD, "--ticks", "1", "--save", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(out)), ["ANGREIFE.QRB", "FEIGLING.QRB"])
        with open(os.path.join(out, "FEIGLING.QRB"), "rb") as f:
            self.assertEqual(f.read(), vehicle("FEIGLING", False))

    def test_bad_worlds_are_refused_with_their_line(self):
        for world, message in (("lampe 1 2\nfliege\n", "Zeile 2: unbekannte Anweisung fliege"),
                               ("quorb SPINNE 1 1\n", "Zeile 1: die Artdatei SPINNE.QRB fehlt"),
                               ("quorb FEIGLING 1 1 400\n", "Zeile 1: die Richtung 400 liegt nicht in 0..359")):
            result = self.sim(world)
            self.assertEqual(result.returncode, 1)
            self.assertIn(message, result.stderr)
            self.assertEqual(result.stdout, "")
        for options, message in ((("--ticks", "x"), "--ticks x: not a number of ticks"),
                                 (("--every", "0"), "--every 0: not a number of ticks"),
                                 (("--seed", "-1"), "--seed -1: not a seed"),
                                 (("--fliegen", "1"), "--fliegen: no such option"),
                                 (("--ticks",), "--ticks: the value is missing"),
                                 (("--ticks", "9" * 60), "--ticks " + "9" * 40 + "...: not a number"),
                                 (("--seed", "1\x1b[2J"), "--seed 1\\x1B[2J: not a seed")):
            result = self.sim(self.WORLD, *options)
            self.assertEqual(result.returncode, 1, options)
            self.assertIn("qrbtool sim: " + message, result.stderr)
            self.assertIn("usage: qrbtool sim", result.stderr)

    def write_species(self, name, **network):
        with open(os.path.join(self.path, name + ".QRB"), "wb") as f:
            f.write(creature_file(name=name, **network))

    def actor_events(self, world, ticks):
        actors = os.path.join(self.path, "aktoren.csv")
        result = self.sim(world, "--ticks", str(ticks), "--actors", actors)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(actors, encoding="utf-8") as f:
            return result.stdout.splitlines(), f.read().splitlines()[1:]

    def test_bytes_and_ports_set_at_tick_zero_act_in_the_first_tick(self):
        items = [("0ZAHL", 0, 0, 7, b""), ("0AUS", 2, 0, 5, b""), ("0P", 0, 2, 6, word(888)),
                 ("0PA", 2, 2, 4, word(889))]
        self.write_species("PROG", arrows=[(0, 0, 2, 0, True), (0, 2, 2, 2, True)], items=items, creature=False)
        _, events = self.actor_events("quorb PROG 10 10\nbyte ZAHL 0 1\nport 888 0 1\n", 2)
        self.assertEqual(events, ["1,1,0AUS,1", "1,1,0PA,1"])

    def test_a_wheel_turns_when_any_motor_of_its_side_drives(self):
        # LINKS runs from a neurode that fires every tick; a second left motor LINKS2 is unconnected.
        items = [("LINKS", 4, 0, 8, b""), ("LINKS2", 4, 4, 8, b"")]
        self.write_species("ZWEI", neurodes=[(0, 2, 0)], arrows=[(2, 0, 4, 0, True)], items=items)
        rows, events = self.actor_events("quorb ZWEI 700 500 0 20000\n", 1)
        self.assertEqual(events, ["1,1,LINKS,1"])
        self.assertEqual(rows[2].split(",")[3:6], ["702", "500", "350"])

    def test_the_lamps_of_a_carrier_hand_out_together_no_more_than_it_has(self):
        # Two lamps always on beside a creature without lamps: each offers it 100 a tick from the
        # second tick on, and the carrier has 150 as that tick begins.
        lamps = [("LAMPE1", 3, 3, 0, word(0) + word(359)), ("LAMPE2", 4, 2, 0, word(0) + word(359))]
        self.write_species("ZWEILAMP", neurodes=[(0, 3, 2)], arrows=[(3, 2, 3, 3, True), (3, 2, 4, 2, True)],
                           items=lamps)
        self.write_species("OHNE", neurodes=[(0, 0, 0)])
        for energy, rows in ((150, ["2,1,ZWEILAMP,1000,500,0,0,1", "2,2,OHNE,1000,505,0,1150,0"]),
                             (1000, ["2,1,ZWEILAMP,1000,500,0,800,0", "2,2,OHNE,1000,505,0,1200,0"])):
            result = self.sim("wert ENERGIEVERLOREN 0\nquorb ZWEILAMP 1000 500 0 %d\nquorb OHNE 1000 505 0 1000\n" % energy,
                              "--ticks", "2")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout.splitlines()[-2:], rows)

    def test_a_neurode_with_too_many_inputs_is_refused_with_its_cell_and_count(self):
        # 256 exciting arrows end on the neurode on 2,0: its record could not count them.
        arrows = [(10 + i, 50, 2, 0, True) for i in range(256)] + [(2, 0, 4, 0, True)]
        self.write_species("VIEL", neurodes=[(1, 2, 0)], arrows=arrows, items=[("LINKS", 4, 0, 8, b"")])
        message = "Neurode auf 2,0: 256 anregende Eingänge (höchstens 255)"
        program = subprocess.run([QRBTOOL, "program", os.path.join(self.path, "VIEL.QRB")], capture_output=True,
                                 text=True, timeout=60)
        self.assertEqual(program.returncode, 1)
        self.assertIn(message, program.stderr)
        self.assertEqual(program.stdout, "")
        # In a world the species is refused at its line, and nothing runs.
        result = self.sim("quorb FEIGLING 100 100\nquorb VIEL 10 10\n", "--ticks", "3")
        self.assertEqual(result.returncode, 1)
        self.assertIn("Zeile 2: Die Art VIEL: " + message, result.stderr)
        self.assertEqual(result.stdout, "")

    EVOLVING = ("zufall 5\nwert EVOLUTIONSART 1\nwert ABWANNTEILEN 4000\nwert VERANDHAUFIG 2\n"
                "wert ENERGIEVERLOREN 60\nwert PROTOKOLL 1\nlampe 1000 500\n"
                "quorb LIEBE 980 500 0 3000\nquorb LIEBE 1000 520 90 3000\n")

    def test_an_evolving_world_divides_mutates_and_saves_its_mutants(self):
        self.write_lover()
        counts = os.path.join(self.path, "arten.csv")
        out = os.path.join(self.path, "gesichert")
        os.mkdir(out)
        first = self.sim(self.EVOLVING, "--ticks", "150", "--every", "50", "--species", counts, "--save", out)
        self.assertEqual(first.returncode, 0, first.stderr)
        with open(counts, encoding="utf-8") as f:
            rows = [line.split(",") for line in f.read().splitlines()]
        self.assertEqual(rows[0], ["takt", "art", "anzahl", "energie"])
        self.assertEqual(rows[1], ["0", "LIEBE", "2", "6000"])
        self.assertTrue(any(r[1].startswith("EVQRB") for r in rows[1:]))
        with open(os.path.join(self.path, "QUORB.PRT"), encoding="utf-8") as f:
            protocol = f.read().splitlines()
        self.assertEqual(protocol[0], "takt,ereignis,nummer,art,eltern")
        self.assertIn("0,geburt,1,LIEBE,", protocol)
        mutation = next(line for line in protocol if ",mutation," in line).split(",")
        self.assertEqual(mutation[3], "EVQRB1")
        self.assertEqual(mutation[4], "LIEBE")
        saved = sorted(os.listdir(out))
        self.assertIn("LIEBE.QRB", saved)
        mutants = [name for name in saved if name.startswith("EVQRB")]
        self.assertTrue(mutants)
        for name in mutants:
            shown = subprocess.run([QRBTOOL, "show", os.path.join(out, name)], capture_output=True, text=True)
            self.assertEqual(shown.returncode, 0, shown.stderr)
            self.assertIn("Name: " + name[:-4], shown.stdout)
        os.remove(os.path.join(self.path, "QUORB.PRT"))
        again = self.sim(self.EVOLVING, "--ticks", "150", "--every", "50")
        self.assertEqual(again.stdout, first.stdout)

    def write_lover(self):
        eyes = [("AUGELINKS", 0, 0, 3, word(350) + word(90)), ("AUGERECHTS", 0, 4, 3, word(270) + word(10))]
        motors = [("LINKS", 4, 0, 8, b""), ("RECHTS", 4, 4, 8, b"")]
        arrows = [(0, 0, 2, 4, False), (0, 4, 2, 0, False), (2, 0, 4, 0, True), (2, 4, 4, 4, True)]
        self.write_species("LIEBE", neurodes=[(0, 2, 0), (0, 2, 4)], arrows=arrows, items=eyes + motors)

    def test_mutants_saved_again_pass_over_the_files_of_earlier_runs(self):
        self.write_lover()
        out = os.path.join(self.path, "gesichert")
        os.mkdir(out)
        self.assertEqual(self.sim(self.EVOLVING, "--ticks", "150", "--save", out).returncode, 0)
        first = {}
        for name in os.listdir(out):
            with open(os.path.join(out, name), "rb") as f:
                first[name] = f.read()
        self.assertIn("EVQRB1.QRB", first)
        second = self.sim(self.EVOLVING, "--ticks", "150", "--save", out)
        self.assertEqual(second.returncode, 0, second.stderr)
        for name, contents in first.items():
            if name.startswith("EVQRB"):
                with open(os.path.join(out, name), "rb") as f:
                    self.assertEqual(f.read(), contents, name)
        self.assertGreater(len(os.listdir(out)), len(first))

    def test_save_replaces_planted_links_and_refuses_a_directory_it_cannot_write_before_the_run(self):
        out = os.path.join(self.path, "gesichert")
        os.mkdir(out)
        precious = os.path.join(self.path, "precious.txt")
        with open(precious, "w") as f:
            f.write("precious")
        os.symlink(precious, os.path.join(out, "FEIGLING.QRB"))
        os.symlink(os.path.join(self.path, "nowhere.txt"), os.path.join(out, "ANGREIFE.QRB"))
        result = self.sim(self.WORLD, "--ticks", "1", "--save", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(precious) as f:
            self.assertEqual(f.read(), "precious")
        self.assertFalse(os.path.exists(os.path.join(self.path, "nowhere.txt")))
        for name, crossed in (("FEIGLING", False), ("ANGREIFE", True)):
            saved = os.path.join(out, name + ".QRB")
            self.assertFalse(os.path.islink(saved))
            with open(saved, "rb") as f:
                self.assertEqual(f.read(), vehicle(name, crossed))
        missing = self.sim(self.WORLD, "--ticks", "1", "--save", os.path.join(self.path, "fehlt"))
        self.assertEqual(missing.returncode, 1)
        self.assertIn("fehlt: is not a directory that can be written", missing.stderr)
        self.assertEqual(missing.stdout, "")

    def contents(self):
        found = {}
        for name in os.listdir(self.path):
            with open(os.path.join(self.path, name), "rb") as f:
                found[name] = f.read()
        return found

    def test_an_output_that_the_run_reads_or_that_is_named_twice_is_refused(self):
        world = os.path.join(self.path, "WELT.WLT")
        creature = os.path.join(self.path, "FEIGLING.QRB")
        kept = os.path.join(self.path, "alt.csv")
        new = os.path.join(self.path, "neu.csv")
        link = os.path.join(self.path, "welt-link")
        with open(kept, "w") as f:
            f.write("keep me\n")
        os.symlink(world, link)
        for options, message in ((("--actors", world), world + ": is the world file"),
                                 (("--actors", link), link + ": is the world file"),
                                 (("--wires", creature), creature + ": is a creature file the world reads"),
                                 (("--species", kept, "--wires", kept), kept + ": is named by two options"),
                                 (("--actors", new, "--species", new), new + ": is named by two options")):
            self.sim(self.WORLD, "--ticks", "1")
            before = self.contents()
            result = self.sim(self.WORLD, "--ticks", "2", *options)
            self.assertEqual(result.returncode, 1, options)
            self.assertIn("qrbtool: " + message, result.stderr)
            self.assertEqual(result.stdout, "")
            self.assertEqual(self.contents(), before, options)

    def test_a_run_that_fails_on_its_way_leaves_the_old_outputs_and_makes_no_file(self):
        wires = os.path.join(self.path, "draehte.csv")
        species = os.path.join(self.path, "arten.csv")
        for name in (wires, species):
            with open(name, "w") as f:
                f.write("keep me\n")
        with open(os.path.join(self.path, "WELT.WLT"), "w", encoding="utf-8") as f:
            f.write(self.WORLD)
        before = self.contents()
        # Beyond 4 KB a write fails (EFBIG), as on a full disk.
        limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (4096, resource.RLIM_INFINITY))
        result = subprocess.run([QRBTOOL, "sim", "WELT.WLT", "--ticks", "500", "--wires", wires,
                                 "--species", species], capture_output=True, text=True, timeout=120,
                                cwd=self.path, preexec_fn=limit)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(wires + ": cannot be written", result.stderr)
        self.assertEqual(self.contents(), before)
        done = self.sim(self.WORLD, "--ticks", "5", "--wires", wires, "--species", species)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(species) as f:
            self.assertEqual(f.readline(), "takt,art,anzahl,energie\n")
        self.assertEqual(sorted(os.listdir(self.path)), sorted(before))

    def test_every_output_is_checked_before_any_is_written_and_a_refused_run_makes_none(self):
        wires = os.path.join(self.path, "draehte.csv")
        with open(wires, "w") as f:
            f.write("keep me\n")
        fifo = os.path.join(self.path, "fifo")
        os.mkfifo(fifo)
        for actors in (fifo, os.path.join(self.path, "fehlt", "aktoren.csv")):
            result = self.sim(self.WORLD, "--ticks", "1", "--wires", wires, "--actors", actors)
            self.assertEqual(result.returncode, 1)
            self.assertIn(actors + ":", result.stderr)
            self.assertEqual(result.stdout, "")
            with open(wires) as f:
                self.assertEqual(f.read(), "keep me\n")
        # An output that passes the check but cannot be opened: the one made before it goes again.
        loop = os.path.join(self.path, "schleife")
        os.symlink(loop, loop)
        before = sorted(os.listdir(self.path))
        result = self.sim(self.WORLD, "--ticks", "1", "--actors", os.path.join(self.path, "aktoren.csv"),
                          "--wires", loop)
        self.assertEqual(result.returncode, 1)
        self.assertIn(loop + ": is not a file that can be written", result.stderr)
        self.assertEqual(sorted(os.listdir(self.path)), before)

    def test_a_protocol_that_cannot_be_written_fails_the_run_and_runs_are_marked(self):
        self.write_lover()
        os.mkdir(os.path.join(self.path, "QUORB.PRT"))
        failed = self.sim(self.EVOLVING, "--ticks", "5")
        self.assertEqual(failed.returncode, 1)
        self.assertIn("QUORB.PRT", failed.stderr)
        os.rmdir(os.path.join(self.path, "QUORB.PRT"))
        for _ in range(2):
            self.assertEqual(self.sim(self.EVOLVING, "--ticks", "5").returncode, 0)
        with open(os.path.join(self.path, "QUORB.PRT"), encoding="utf-8") as f:
            protocol = f.read().splitlines()
        self.assertEqual(protocol[0], "takt,ereignis,nummer,art,eltern")
        self.assertEqual([i for i, line in enumerate(protocol) if line == "0,lauf,,,"][0], 1)
        self.assertEqual(protocol.count("0,lauf,,,"), 2)

    def test_every_creature_the_records_can_number_fits(self):
        # 65,535 vehicles without neurodes, on the heap sized for the machine; a small heap is full
        # at a line of the world file, which is named, and nothing runs.
        world = "".join("quorb FEIGLING %d %d %d\n" % (i % 2000, i // 2000 * 30, i % 360) for i in range(65535))
        result = self.sim(world, "--ticks", "2", "--every", "2")
        self.assertEqual(result.returncode, 0, result.stderr[:500])
        rows = result.stdout.splitlines()
        self.assertEqual(len(rows), 1 + 2 * 65535)
        self.assertTrue(rows[-1].startswith("2,65535,FEIGLING,"), rows[-1])
        for threads in ("1", "3"):
            again = self.sim(world, "--ticks", "2", "--every", "2", "--threads", threads)
            self.assertEqual(again.stdout, result.stdout, threads)
        small = subprocess.run([QRBTOOL, "sim", os.path.join(self.path, "WELT.WLT"), "--ticks", "1"],
                               capture_output=True, text=True, timeout=120, cwd=self.path,
                               env=dict(os.environ, QUORB_HEAP="1M"))
        self.assertEqual(small.returncode, 1)
        self.assertIn("Der Speicher ist voll", small.stderr)
        self.assertEqual(small.stdout, "")
        wrong = subprocess.run([QRBTOOL, "sim", os.path.join(self.path, "WELT.WLT")], capture_output=True, text=True,
                               timeout=60, cwd=self.path, env=dict(os.environ, QUORB_HEAP="viel"))
        self.assertEqual(wrong.returncode, 1)
        self.assertIn("QUORB_HEAP", wrong.stderr)

    def test_help_names_the_options_and_columns(self):
        result = subprocess.run([QRBTOOL, "--help"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0)
        for text in ("--ticks N", "--every K", "--seed S", "--actors FILE", "--wires FILE", "--save DIR",
                     "--species FILE", "takt,nummer,art,x,y,winkel,energie,tot", "takt,nummer,aktor,zustand",
                     "takt,art,anzahl,energie"):
            self.assertIn(text, result.stdout)
