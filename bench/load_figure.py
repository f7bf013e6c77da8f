#!/usr/bin/env python3
"""The load figure: how long `orma info FILE` takes to load a drawing of N registered
applications against one of N objects, for N = 10^5 and 10^6. Looking a name up must cost the
same however many names the drawing has, so that the load stays linear; the target is a ratio
of at most 3.

    load_figure.py --orma PATH [--sizes 100000 1000000] [--runs 3] [--out FILE] [--markdown FILE]

The drawing of applications holds names APP-0000001, ... and no objects; the drawing of objects
holds lines with handles 1, 2, ... and no registered application. Each command runs `--runs`
times after one untimed run, which also checks that orma counted what the drawing holds; the
figure is the median wall time. Only the standard library is used.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

TARGET = 3.0


def applications_drawing(n):
    return {"drawing": 1, "registeredApplications": [f"APP-{i:07d}" for i in range(1, n + 1)], "objects": []}


def objects_drawing(n):
    return {"drawing": 1, "objects": [{"handle": format(i, "X"), "class": "OxDbLine"} for i in range(1, n + 1)]}


def run(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"load_figure: {' '.join(command)} exited with {done.returncode}: "
                 f"{done.stderr.decode(errors='replace')}")
    return seconds, json.loads(done.stdout)


def timed_info(orma, path, runs, key, expected):
    command = [orma, "info", path, "--json"]
    _, counted = run(command)
    if counted.get(key) != expected:
        sys.exit(f"load_figure: orma info counted {counted.get(key)} {key} in {path}, not {expected}")
    return statistics.median(run(command)[0] for _ in range(runs))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orma", required=True, help="the orma program")
    parser.add_argument("--sizes", type=int, nargs="+", default=[100000, 1000000])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--out", help="write the figures here as JSON")
    parser.add_argument("--markdown", help="write the table here (it is printed too)")
    args = parser.parse_args()

    figures = []
    with tempfile.TemporaryDirectory() as scratch:
        for n in args.sizes:
            applications = os.path.join(scratch, f"applications-{n}.json")
            objects = os.path.join(scratch, f"objects-{n}.json")
            with open(applications, "w", encoding="utf-8") as f:
                json.dump(applications_drawing(n), f, separators=(",", ":"))
            with open(objects, "w", encoding="utf-8") as f:
                json.dump(objects_drawing(n), f, separators=(",", ":"))
            entry = {
                "n": n,
                "applications_seconds": timed_info(args.orma, applications, args.runs, "registeredApplications", n),
                "objects_seconds": timed_info(args.orma, objects, args.runs, "objects", n),
            }
            entry["ratio"] = entry["applications_seconds"] / entry["objects_seconds"]
            figures.append(entry)
            os.remove(applications)
            os.remove(objects)

    lines = ["| Loading N registered applications against N objects (`orma info`) | applications | objects "
             "| ratio | target | |", "|---|---|---|---|---|---|"]
    for entry in figures:
        verdict = "met" if entry["ratio"] <= TARGET else f"missed by {entry['ratio'] / TARGET:.2f}x"
        lines.append(f"| N = {entry['n']} | {entry['applications_seconds'] * 1e3:.0f} ms "
                     f"| {entry['objects_seconds'] * 1e3:.0f} ms | {entry['ratio']:.2f} | at most {TARGET:g} "
                     f"| {verdict} |")
    table = "\n".join(lines) + "\n"
    sys.stdout.write(table)
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(table)
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            json.dump({"runs": args.runs, "sizes": figures}, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
