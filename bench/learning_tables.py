"""Truth tables a user would try, learned by `qrbtool learn` from a program with no arrows and no
neurodes, with the start values of MUTATIONVAR, seeds 1 to 10 (or 1 to SEEDS): how many seeds find
every bit, the median passes of those that do, and the median size of the network kept (neurodes /
arrows).

usage: learning_tables.py QRBTOOL [SEEDS]"""
import csv
import io
import os
import statistics
import struct
import subprocess
import sys
import tempfile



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


def table(header, rows):
    return ",".join(header) + "\r\n" + "".join(",".join(str(v) for v in row) + "\r\n" for row in rows)


def gate(f):
    return [("EIN", 2, True), ("AUS", 1, False)], table(["EIN", "AUS/0x01"], [[v, f(v & 1, v >> 1)] for v in range(4)])


TABLES = [
    ("NOT", [("EIN", 1, True), ("AUS", 1, False)], table(["EIN", "AUS/0x01"], [[0, 1], [1, 0]])),
    ("AND", *gate(lambda a, b: a & b)),
    ("OR", *gate(lambda a, b: a | b)),
    ("NAND", *gate(lambda a, b: 1 - (a & b))),
    ("XOR", *gate(lambda a, b: a ^ b)),
    ("Addierer a+b: Summe und Übertrag", [("EIN", 2, True), ("AUS", 2, False)],
     table(["EIN", "AUS/0x03"], [[v, (v & 1) + (v >> 1)] for v in range(4)])),
    ("2-Bit-Addierer: unteres Bit", [("A", 2, True), ("B", 2, True), ("AUS", 1, False)],
     table(["A", "B", "AUS/0x01"], [[a, b, (a + b) & 1] for a in range(4) for b in range(4)])),
    ("2-Bit-Addierer: Übertrag", [("A", 2, True), ("B", 2, True), ("AUS", 1, False)],
     table(["A", "B", "AUS/0x01"], [[a, b, (a + b) >> 2] for a in range(4) for b in range(4)])),
    ("Mehrheit von 3", [("EIN", 3, True), ("AUS", 1, False)],
     table(["EIN", "AUS/0x01"], [[v, 1 if bin(v).count("1") >= 2 else 0] for v in range(8)])),
]


def learn(qrbtool, directory, groups, lrn, seed):
    species = os.path.join(directory, "LOGIK.QRB")
    with open(species, "wb") as f:
        f.write(program(groups))
    with open(os.path.join(directory, "LOGIK.LRN"), "w", encoding="utf-8") as f:
        f.write(lrn)
    run = subprocess.run([qrbtool, "learn", species, os.path.join(directory, "LOGIK.LRN"), "--seed", str(seed)],
                         capture_output=True, text=True, timeout=600)
    if run.returncode not in (0, 3):
        sys.exit(f"qrbtool learn failed: {run.stderr}")
    last = list(csv.DictReader(io.StringIO(run.stdout)))[-1]
    return run.returncode == 0, int(last["durchlauf"]), int(last["neuroden"]), int(last["pfeile"])


def main():
    qrbtool = sys.argv[1]
    seeds = range(1, 1 + (int(sys.argv[2]) if len(sys.argv) > 2 else 10))
    print(f"| Tabelle | gelöst (von {len(seeds)}) | Durchläufe (Median der gelösten) | Netz am Ende (Median: Neuroden / Pfeile) |")
    print("|---|---|---|---|")
    with tempfile.TemporaryDirectory() as directory:
        for name, groups, lrn in TABLES:
            runs = [learn(qrbtool, directory, groups, lrn, seed) for seed in seeds]
            solved = [r for r in runs if r[0]]
            passes = f"{statistics.median(r[1] for r in solved):g}" if solved else "-"
            neurodes = statistics.median(r[2] for r in runs)
            arrows = statistics.median(r[3] for r in runs)
            print(f"| {name} | {len(solved)} | {passes} | {neurodes:g} / {arrows:g} |", flush=True)


if __name__ == "__main__":
    main()
