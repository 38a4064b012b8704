"""qrbtool learn: a program without arrows or neurodes learns truth tables, its saved network is
run with qrbtool sim row by row, and table files of every spelling are read or refused by name."""
import csv
import io
import os
import random
import subprocess
import tempfile
import unittest

from terminal import QuorbTestCase
from test_qrbtool import QRBTOOL, creature_file

ABGLEICH = 4


def logic_program(inputs, outputs, name="LOGIK"):
    """Bit items 0EIN.. and 0AUS.. of a program, with no arrows and no neurodes."""
    items = [(f"{bit}EIN", 0, 2 * bit, 7, b"") for bit in range(inputs)]
    items += [(f"{bit}AUS", 10, 2 * bit, 5, b"") for bit in range(outputs)]
    return creature_file(items=items, creature=False, name=name)


# name, input bits, output bits, rows of (EIN, AUS)
TABLES = {
    "NOT": (1, 1, [(0, 1), (1, 0)]),
    "AND": (2, 1, [(0, 0), (1, 0), (2, 0), (3, 1)]),
    "OR": (2, 1, [(0, 0), (1, 1), (2, 1), (3, 1)]),
}
# Tables whose answer needs a neurode that shows its use only once it is complete, or a threshold of
# two among three inputs: learned from nothing only by a climb that searches its plateaus.
HARDER_TABLES = {
    "NAND": (2, 1, [(0, 1), (1, 1), (2, 1), (3, 0)]),
    "XOR": (2, 1, [(0, 0), (1, 1), (2, 1), (3, 0)]),
    "majority": (3, 1, [(v, 1 if bin(v).count("1") >= 2 else 0) for v in range(8)]),
}


def table_text(rows, outputs=1, newline="\r\n"):
    mask = (1 << outputs) - 1
    return f"EIN,AUS/0x{mask:02X}{newline}" + "".join(f"{a},{b}{newline}" for a, b in rows)


@unittest.skipUnless(os.access(QRBTOOL, os.X_OK), "qrbtool is not built")
class LearnTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.path = self.directory.name

    def tearDown(self):
        self.directory.cleanup()

    def write(self, name, contents):
        path = os.path.join(self.path, name)
        with open(path, "wb") as f:
            f.write(contents if isinstance(contents, bytes) else contents.encode("utf-8"))
        return path

    def learn(self, table, *options, inputs=2, outputs=1):
        species = self.write("LOGIK.QRB", logic_program(inputs, outputs))
        lrn = self.write("LOGIK.LRN", table)
        return subprocess.run([QRBTOOL, "learn", species, lrn, *options], capture_output=True, text=True, timeout=120)

    def output_over_time(self, directory, value, ticks):
        """The state of 0AUS at ticks 0..ticks of the saved program, with EIN set to value."""
        world = os.path.join(directory, "ZEILE.WLT")
        with open(world, "w") as f:
            f.write(f"quorb LOGIK 100 100 0 1000\nbyte EIN 0 {value}\n")
        actors = os.path.join(directory, "aktoren.csv")
        run = subprocess.run([QRBTOOL, "sim", world, "--ticks", str(ticks), "--actors", actors],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(actors) as f:
            changes = [r for r in csv.DictReader(f) if r["aktor"] == "0AUS"]
        states, state = [], 0
        for tick in range(ticks + 1):
            for change in changes:
                if int(change["takt"]) == tick:
                    state = int(change["zustand"])
            states.append(state)
        return states

    def assert_learned_and_computed_in_sim(self, tables, seeds):
        for name, (inputs, outputs, rows) in tables.items():
            for seed in seeds:
                with self.subTest(table=name, seed=seed):
                    saved = os.path.join(self.path, "gelernt")
                    os.makedirs(saved, exist_ok=True)
                    result = self.learn(table_text(rows), "--seed", str(seed), "--save",
                                        os.path.join(saved, "LOGIK.QRB"), inputs=inputs, outputs=outputs)
                    self.assertEqual(result.returncode, 0, result.stdout[-500:] + result.stderr)
                    passes = list(csv.DictReader(io.StringIO(result.stdout)))
                    self.assertEqual(list(passes[0].keys()), ["durchlauf", "genau", "neuroden", "pfeile"])
                    self.assertEqual(passes[0], {"durchlauf": "0", "genau": passes[0]["genau"], "neuroden": "0",
                                                 "pfeile": "0"})
                    self.assertEqual([int(p["durchlauf"]) for p in passes], list(range(len(passes))))
                    genau = [int(p["genau"]) for p in passes]
                    self.assertEqual(genau, sorted(genau))
                    self.assertEqual(genau[-1], len(rows))
                    shown = subprocess.run([QRBTOOL, "show", os.path.join(saved, "LOGIK.QRB")],
                                           capture_output=True, text=True)
                    self.assertEqual(shown.returncode, 0, shown.stderr)
                    for value, expected in rows:
                        states = self.output_over_time(saved, value, 3 * ABGLEICH)
                        self.assertEqual(states[ABGLEICH:], [expected] * (2 * ABGLEICH + 1),
                                         f"EIN={value}: {states}")

    # Three fixed seeds; of seeds 1 to 80 the climb learns AND in 78, NAND in 77 and XOR in 73.
    def test_not_and_or_are_learned_and_the_saved_network_computes_them_in_sim(self):
        self.assert_learned_and_computed_in_sim(TABLES, (2, 5, 6))

    def test_nand_xor_and_majority_are_learned_from_nothing_and_computed_in_sim(self):
        self.assert_learned_and_computed_in_sim(HARDER_TABLES, (2, 5, 6))

    def answers_asked_row_after_row(self, directory, inputs, outputs, rows, seed, hold=10 * ABGLEICH):
        """Each row asked three times, shuffled, hold ticks each and no restart between them, in qrbtool
        sim: the ticks (of the run) at which an output bit under the mask did not show the row's value,
        from the ABGLEICH-th tick of the row on."""
        order = [row for row in rows for _ in range(3)]
        random.Random(seed).shuffle(order)
        world = os.path.join(directory, "FRAGEN.WLT")
        with open(world, "w") as f:
            f.write("quorb LOGIK 100 100 0 1000\n")
            for i, (values, _) in enumerate(order):
                f.write("".join(f"byte {name} {1 + i * hold} {value}\n" for name, value in zip(inputs, values)))
        actors = os.path.join(directory, "aktoren.csv")
        run = subprocess.run([QRBTOOL, "sim", world, "--ticks", str(len(order) * hold), "--actors", actors],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(actors) as f:
            changes = [(int(r["takt"]), r["aktor"].strip(), int(r["zustand"])) for r in csv.DictReader(f)]
        state, wrong = {f"0{name}": 0 for name in outputs}, []
        for tick in range(1, len(order) * hold + 1):
            state.update({aktor: zustand for takt, aktor, zustand in changes if takt == tick and aktor in state})
            row, tick_of_row = divmod(tick - 1, hold)
            if tick_of_row + 1 >= ABGLEICH and [state[f"0{name}"] for name in outputs] != list(order[row][1]):
                wrong.append(tick)
        return wrong

    # A network is rated on each row from all wires off: through a path longer than ABGLEICH ticks it
    # may pass on what the start left in its wires, and then, asked row after row in a running world,
    # it answers late. Learned so were NAND with seed 37 (five neurodes in a row) and the half adder
    # with seed 12, before mutants that answer late were made again.
    def test_a_learned_network_answers_each_row_every_time_it_is_asked(self):
        gate_items = [(f"{bit}EIN", 0, 2 * bit, 7, b"") for bit in range(2)]
        cases = [("NAND", ["AUS"], [((0,), (1,)), ((1,), (1,)), ((2,), (1,)), ((3,), (0,))], 37),
                 ("half adder", ["SUMME", "UEBERTRAG"], [((v,), ((v & 1) ^ (v >> 1), v & 1 & (v >> 1))) for v in range(4)], 12)]
        for name, outputs, rows, seed in cases:
            with self.subTest(table=name, seed=seed):
                items = gate_items + [(f"0{out}", 10, 2 * i, 5, b"") for i, out in enumerate(outputs)]
                species = self.write("LOGIK.QRB", creature_file(items=items, creature=False, name="LOGIK"))
                header = "EIN," + ",".join(f"{out}/0x01" for out in outputs)
                lrn = self.write("LOGIK.LRN", header + "\r\n" + "".join(
                    ",".join(map(str, values + answers)) + "\r\n" for values, answers in rows))
                saved = os.path.join(self.path, "gelernt")
                os.makedirs(saved, exist_ok=True)
                result = subprocess.run([QRBTOOL, "learn", species, lrn, "--seed", str(seed), "--save",
                                         os.path.join(saved, "LOGIK.QRB")], capture_output=True, text=True, timeout=300)
                self.assertEqual(result.returncode, 0, result.stdout[-300:] + result.stderr)
                self.assertEqual(self.answers_asked_row_after_row(saved, ["EIN"], outputs, rows, seed), [])

    def test_passes_that_run_out_end_with_3_and_the_best_network_is_saved(self):
        saved = os.path.join(self.path, "BESTE.QRB")
        no_changes = [option for weight in ("NEURODENWERT", "PFEILART", "NEUPFEIL", "NEUNEUROD")
                      for option in ("--set", f"{weight}=0")]
        result = self.learn(table_text(TABLES["AND"][2]), "--set", "maxdurchlauf=1", *no_changes, "--save", saved)
        self.assertEqual(result.returncode, 3, result.stderr)
        passes = list(csv.DictReader(io.StringIO(result.stdout)))
        self.assertEqual(len(passes), 11)  # the start and MAXDURCHLAUF × 10 passes
        self.assertEqual({p["genau"] for p in passes}, {"3"})
        with open(saved, "rb") as f:
            self.assertEqual(f.read(), logic_program(2, 1))

    def test_settings_take_their_names_and_values_with_blanks_around_them(self):
        no_changes = [option for weight in ("NEURODENWERT ", " PFEILART", "NEUPFEIL\t", " NEUNEUROD ")
                      for option in ("--set", f"{weight}= 0 ")]
        result = self.learn(table_text(TABLES["AND"][2]), "--set", "maxdurchlauf =1", *no_changes)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertEqual(len(list(csv.DictReader(io.StringIO(result.stdout)))), 11)

    def test_wrong_settings_and_options_are_refused_before_the_run(self):
        saved = os.path.join(self.path, "NIE.QRB")
        for options, message in [(["--set", "FARBE=3"], "FARBE"), (["--set", "ENDEZAHL=300"], "ENDEZAHL=300"),
                                 (["--set", "ENDEZAHL"], "--set ENDEZAHL: not NAME=VALUE"),
                                 (["--schnell", "1"], "--schnell: no such option"),
                                 (["--save", os.path.join(self.path, "fehlt", "X.QRB")], "no such directory"),
                                 (["--save", self.path], "is a directory")]:
            with self.subTest(options=options):
                result = self.learn(table_text(TABLES["AND"][2]), *options, "--save", saved) \
                    if options[0] != "--save" else self.learn(table_text(TABLES["AND"][2]), *options)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertFalse(os.path.exists(saved))

    def test_table_files_of_every_spelling(self):
        rows = TABLES["OR"][2]
        text = table_text(rows, newline="\n")
        for name, contents in [("CR LF", table_text(rows)), ("LF", text), ("CR alone", table_text(rows, newline="\r")),
                               ("UTF-8 mark", "\ufeff" + text), ("UTF-16 LE", text.encode("utf-16")),
                               ("UTF-16 BE", b"\xfe\xff" + text.encode("utf-16-be"))]:
            with self.subTest(spelling=name):
                result = self.learn(contents, "--seed", "1")
                self.assertEqual(result.returncode, 0, result.stderr)
        for name, contents, message in [
                ("UTF-16 without its mark", text.encode("utf-16-le"), "UTF-16 ohne Kennung"),
                ("too large", text + "#" * (1 << 20), "zu groß"),
                ("wrong group", "EIN,ZAHL\n0,1\n", "Zeile 1: die Gruppe »ZAHL« gibt es in LOGIK nicht"),
                ("a value that is no byte", "EIN,AUS\n0,1\n1,256\n", "Zeile 3:")]:
            with self.subTest(refused=name):
                result = self.learn(contents)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)

    def test_help_names_learn(self):
        result = subprocess.run([QRBTOOL, "--help"], capture_output=True, text=True)
        self.assertIn("qrbtool learn SPECIES.QRB TABLE.LRN", result.stdout)
        self.assertIn("durchlauf,genau,neuroden,pfeile", result.stdout)


@unittest.skipUnless(os.access(QRBTOOL, os.X_OK), "qrbtool is not built")
class LearnedNetworkInTheEditor(QuorbTestCase):
    """The network qrbtool learn saved opens in the editor through F4's dialogs, element by element
    where qrbtool show puts it."""

    def test_the_learned_and_opens_with_its_neurodes_and_items_in_their_cells(self):
        species, lrn = self.work / "LOGIK.QRB", self.work / "LOGIK.LRN"
        species.write_bytes(logic_program(2, 1))
        lrn.write_text(table_text(TABLES["AND"][2]))
        learned = subprocess.run([QRBTOOL, "learn", str(species), str(lrn), "--seed", "2", "--save", str(species)],
                                 capture_output=True, text=True, timeout=120)
        self.assertEqual(learned.returncode, 0, learned.stderr)
        shown = subprocess.run([QRBTOOL, "show", str(species)], capture_output=True, text=True).stdout
        neurodes = [line.split()[1:] for line in shown.splitlines() if line.startswith("Neurode ")]
        self.assertGreater(len(neurodes), 0, shown)
        s = self.session
        self.start_at_the_listing()
        s.wait_text("LOGIK.QRB", 5)  # the table file is no creature file: the one entry before . and ..
        s.keys("Enter")
        screen = s.wait_text("LOGIK", 3)
        for cell, threshold in ((cell.split(","), threshold) for cell, _, threshold in neurodes):
            x, y = int(cell[0]), int(cell[1])
            self.assertEqual(screen.text(4 + 4 * y, 8 * x, 6), "«%4s»" % threshold, screen.dump())
        grid = "".join(screen.text(row) for row in range(4, 25))
        self.assertEqual(grid.count("«"), len(neurodes), screen.dump())
        for item, row in (("[0EIN]", 4), ("[1EIN]", 12)):  # 0AUS stands right of the screen's columns
            self.assertEqual(screen.text(row, 0, 6), item, screen.dump())


if __name__ == "__main__":
    unittest.main()
