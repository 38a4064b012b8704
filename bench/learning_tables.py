"""Truth tables a user would try, learned by `qrbtool learn` from a program with no arrows and no
neurodes, with the start values of MUTATIONVAR (no --set), seeds 1 to 40 (or 1 to SEEDS): how many
seeds find every bit, the passes and the program ticks the solved ones took, whether the learned
network answers steadily, and the size of the network kept.

Steady: the saved network runs in `qrbtool sim` with every row asked three times, in a shuffled
order, without a restart between them, each for HOLD ticks; after every change of the inputs the
output bits under the mask must show the row's value at every tick from the ABGLEICH-th on until the
next change (so also long after the 2 × ABGLEICH ticks the learning watches).

usage: learning_tables.py QRBTOOL [SEEDS]"""
import csv
import io
import os
import random
import statistics
import struct
import subprocess
import sys
import tempfile

ABGLEICH, ENDEZAHL = 4, 20  # the start values
HOLD = 10 * ABGLEICH
ASKED = 3


def word(value):
    return struct.pack(">H", value)


def line(text):
    return text.encode("cp437") + b"\r\n"


def program(groups):
    """groups: (name, bits, input); the bit items 0NAME.. of each group, one group a column."""
    items = b""
    count = 0
    for column, (name, bits, is_input) in enumerate(groups):
        for bit in range(bits):
            items += line(f"{bit}{name}") + word(3 * column + 32768) + word(2 * bit + 32768) + bytes([7 if is_input else 5])
            count += 1
    out = word(0) + word(0) + word(0) + word(count) + items
    out += bytes([0]) + line("LOGIK") + line("UNBEKANNT") + line("UNBEKANNT")
    return out + word(2) + word(2) + word(32768) + word(32768) + bytes([0, 0])


class Table:
    """inputs: [(name, bits)]; outputs: [(name, bits)]; rows: [(input values, output values)]."""

    def __init__(self, name, inputs, outputs, rows):
        self.name, self.inputs, self.outputs, self.rows = name, inputs, outputs, rows

    def groups(self):
        return [(n, b, True) for n, b in self.inputs] + [(n, b, False) for n, b in self.outputs]

    def lrn(self):
        header = [n for n, _ in self.inputs] + [f"{n}/0x{(1 << b) - 1:02X}" for n, b in self.outputs]
        return ",".join(header) + "\r\n" + "".join(",".join(map(str, ins + outs)) + "\r\n" for ins, outs in self.rows)


def gate(name, f):
    return Table(name, [("EIN", 2)], [("AUS", 1)], [((v,), (f(v & 1, v >> 1),)) for v in range(4)])


TABLES = [
    Table("NOT", [("EIN", 1)], [("AUS", 1)], [((0,), (1,)), ((1,), (0,))]),
    gate("AND", lambda a, b: a & b),
    gate("OR", lambda a, b: a | b),
    gate("NAND", lambda a, b: 1 - (a & b)),
    gate("NOR", lambda a, b: 1 - (a | b)),
    gate("XOR", lambda a, b: a ^ b),
    gate("XNOR", lambda a, b: 1 - (a ^ b)),
    Table("majority of 3", [("EIN", 3)], [("AUS", 1)], [((v,), (1 if bin(v).count("1") >= 2 else 0,)) for v in range(8)]),
    Table("half adder: outputs SUMME and UEBERTRAG", [("EIN", 2)], [("SUMME", 1), ("UEBERTRAG", 1)],
          [((v,), ((v & 1) ^ (v >> 1), (v & 1) & (v >> 1))) for v in range(4)]),
    Table("adder a+b in one output group (AUS/0x03)", [("EIN", 2)], [("AUS", 2)],
          [((v,), ((v & 1) + (v >> 1),)) for v in range(4)]),
    Table("2-bit adder A1A0+B1B0: low bit", [("A", 2), ("B", 2)], [("AUS", 1)],
          [((a, b), ((a + b) & 1,)) for a in range(4) for b in range(4)]),
    Table("2-bit adder A1A0+B1B0: carry", [("A", 2), ("B", 2)], [("AUS", 1)],
          [((a, b), ((a + b) >> 2,)) for a in range(4) for b in range(4)]),
]


def run(args, **kw):
    result = subprocess.run(args, capture_output=True, text=True, timeout=600, **kw)
    if result.returncode not in (0, 3):
        sys.exit(f"{' '.join(args)} failed: {result.stderr}")
    return result


def learn(qrbtool, directory, table, seed):
    species = os.path.join(directory, "LOGIK.QRB")
    with open(species, "wb") as f:
        f.write(program(table.groups()))
    lrn = os.path.join(directory, "LOGIK.LRN")
    with open(lrn, "w", encoding="utf-8") as f:
        f.write(table.lrn())
    saved = os.path.join(directory, "gelernt")
    os.makedirs(saved, exist_ok=True)
    result = run([qrbtool, "learn", species, lrn, "--seed", str(seed), "--save", os.path.join(saved, "LOGIK.QRB")])
    last = list(csv.DictReader(io.StringIO(result.stdout)))[-1]
    return result.returncode == 0, int(last["durchlauf"]), int(last["neuroden"]), int(last["pfeile"]), saved


def steady(qrbtool, directory, table, seed):
    """Whether the saved network gives every row's answer each time it is asked, in a running world."""
    order = [row for row in table.rows for _ in range(ASKED)]
    random.Random(seed).shuffle(order)
    statements = ["quorb LOGIK 100 100 0 1000"]
    for i, (ins, _) in enumerate(order):
        statements += [f"byte {name} {1 + i * HOLD} {value}" for (name, _), value in zip(table.inputs, ins)]
    world = os.path.join(directory, "FRAGEN.WLT")
    with open(world, "w") as f:
        f.write("\n".join(statements) + "\n")
    actors = os.path.join(directory, "aktoren.csv")
    result = run([qrbtool, "sim", world, "--ticks", str(len(order) * HOLD), "--actors", actors])
    if result.returncode != 0:
        sys.exit(f"qrbtool sim failed: {result.stderr}")
    with open(actors) as f:
        changes = [(int(r["takt"]), r["aktor"].strip(), int(r["zustand"])) for r in csv.DictReader(f)]
    names = [(f"{bit}{name}", index, bit) for index, (name, bits) in enumerate(table.outputs) for bit in range(bits)]
    state, at = {n: 0 for n, _, _ in names}, 0
    for tick in range(1, len(order) * HOLD + 1):
        while at < len(changes) and changes[at][0] <= tick:
            if changes[at][1] in state:
                state[changes[at][1]] = changes[at][2]
            at += 1
        row, tick_of_row = divmod(tick - 1, HOLD)  # tick 1 of a row is the one its inputs change in
        if tick_of_row + 1 < ABGLEICH:
            continue
        outs = order[row][1]
        if any(state[n] != (outs[index] >> bit & 1) for n, index, bit in names):
            return False
    return True


def median(values):
    return f"{statistics.median(values):g}" if values else "-"


def main():
    qrbtool = sys.argv[1]
    seeds = range(1, 1 + (int(sys.argv[2]) if len(sys.argv) > 2 else 40))
    print(f"| table | solved (of {len(seeds)}) | passes (median, max) | program ticks (median) | steady (of solved) "
          "| network kept (median neurodes / arrows) |")
    print("|---|---|---|---|---|---|", flush=True)
    with tempfile.TemporaryDirectory() as directory:
        for table in TABLES:
            runs = []
            for seed in seeds:
                solved, passes, neurodes, arrows, saved = learn(qrbtool, directory, table, seed)
                runs.append((solved, passes, neurodes, arrows, solved and steady(qrbtool, saved, table, seed)))
                print(f"  {table.name}, seed {seed}: {'solved' if solved else 'not solved'} in {passes} passes",
                      file=sys.stderr, flush=True)
            solved = [r for r in runs if r[0]]
            passes = [r[1] for r in solved]
            ticks = [(1 + p * ENDEZAHL) * len(table.rows) * 2 * ABGLEICH for p in passes]
            print(f"| {table.name} | {len(solved)} | {median(passes)}, {max(passes, default='-')} | {median(ticks)} "
                  f"| {sum(r[4] for r in solved)} | {median([r[2] for r in runs])} / {median([r[3] for r in runs])} |",
                  flush=True)


if __name__ == "__main__":
    main()
