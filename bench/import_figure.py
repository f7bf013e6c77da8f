#!/usr/bin/env python3
"""The import figure: `orma import` of a CSV of many rows for one object, 10^4 rows against
10^5, each ending in the refusal of the host's 16 KiB limit of extended data per object.

    import_figure.py --orma PATH [--rows 10000,100000] [--runs 5] [--out FILE] [--markdown FILE]

The drawing is the demo's (`orma demo --save`); the CSV's rows are all for its line 22, indexes
0, 1, 2, ..., each a 36-character name. The import reads and checks every row as it streams
by, builds the object's collection and stores it: the module encodes every hyperlink into the
record (one list call per hyperlink), the host refuses the whole record, and orma exits with
1 and writes nothing. `--dry-run` keeps the drawing's lock out of it; the store is made all the
same. The first run of each size is untimed and checks the refusal; the figure is the median
wall time, and the peak resident memory of one more run (GNU time). Target:
10^5 rows within 15 times the time of 10^4, as a store linear in its hyperlinks gives.
Only the standard library is used.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orma_figure import save_figures, save_text  # noqa: E402

HANDLE = "22"
TARGET = 15


def write_csv(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("handle,index,name,description,subLocation\r\n")
        for i in range(rows):
            f.write(f"{HANDLE},{i},https://example.com/sheets/{i:09d}.pdf,,\r\n")


def timed(command):
    """Wall time, exit status and standard output of `command`."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    return time.perf_counter() - start, done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orma", required=True, help="the orma program")
    parser.add_argument("--rows", default="10000,100000", help="the sizes, smallest first")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--out", help="write the figures here as JSON")
    parser.add_argument("--markdown", help="write the table here (it is printed too)")
    args = parser.parse_args()
    sizes = [int(n) for n in args.rows.split(",")]

    figures = {"runs": args.runs, "sizes": {}}
    with tempfile.TemporaryDirectory() as scratch:
        drawing = os.path.join(scratch, "sample.json")
        subprocess.run([args.orma, "demo", "--save", drawing], stdout=subprocess.DEVNULL, check=True)
        before = open(drawing, "rb").read()
        for rows in sizes:
            links = os.path.join(scratch, f"rows-{rows}.csv")
            write_csv(links, rows)
            command = [args.orma, "import", drawing, links, "--dry-run", "--json"]
            _, code, out = timed(command)
            result = json.loads(out)
            if code != 1 or result.get("statusName") != "eExtendedDataTooLarge" or result.get("failedObject") != HANDLE:
                sys.exit(f"import_figure: {rows} rows: exit {code}, {result.get('statusName')}, "
                         f"failed object {result.get('failedObject')}; the 16 KiB refusal was expected")
            if open(drawing, "rb").read() != before:
                sys.exit("import_figure: the drawing changed")
            times = [timed(command)[0] for _ in range(args.runs)]
            # GNU time, as the scale figure takes it.
            peak = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, check=False).stderr.decode().strip().splitlines()
            figures["sizes"][str(rows)] = {
                "csv_bytes": os.path.getsize(links),
                "seconds": statistics.median(times),
                "peak_kib": int(peak[-1]) if peak and peak[-1].isdigit() else None,
            }

    first = str(sizes[0])
    base = figures["sizes"][first]
    lines = ["| `orma import --dry-run`, every row for one object (ends in the 16 KiB refusal) | CSV | wall time "
             f"| peak memory | time against {first} rows | per row against {first} rows |", "|---|---|---|---|---|---|"]
    for rows, figure in figures["sizes"].items():
        figure["over_first"] = figure["seconds"] / base["seconds"]
        figure["per_row_over_first"] = figure["over_first"] * sizes[0] / int(rows)
        peak = f"{figure['peak_kib'] / 1024:.0f} MiB" if figure["peak_kib"] else "?"
        lines.append(f"| {int(rows)} rows | {figure['csv_bytes'] / 1e6:.1f} MB | {figure['seconds'] * 1e3:.0f} ms "
                     f"| {peak} | {figure['over_first']:.1f} | {figure['per_row_over_first']:.2f} |")
    # The target: ten times the rows within 15 times the time, a time per row at most 1.5 times.
    tenfold = str(sizes[0] * 10)
    if tenfold in figures["sizes"]:
        ratio = figures["sizes"][tenfold]["over_first"]
        figures["tenfold_ratio"] = ratio
        lines += ["", "| goal | figure | target | |", "|---|---|---|---|",
                  f"| {tenfold} rows against {first}, wall time | {ratio:.1f} | at most {TARGET} "
                  f"| {'met' if ratio <= TARGET else 'not met'} |"]
    table = "\n".join(lines) + "\n"
    sys.stdout.write(table)
    save_text(args.markdown, table)
    save_figures(args.out, figures)


if __name__ == "__main__":
    main()
