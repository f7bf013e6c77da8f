#!/usr/bin/env python3
"""The scale figure: orma on generated drawings of 10^5, 10^6 and 10^7 objects (scale_drawing.py:
1% block definitions, 10% block references, two full hyperlinks per object; and the same drawings
with two short hyperlinks per object, scale_drawing.py --short-texts). For each of info,
list, list --json, count and set: the wall time, the peak resident memory, that memory against
the file's size, and the time per object against that at the smallest drawing; beside list
--json, the load floor (orma_load_floor: the file walked with simdjson alone, every text
touched) in the same run, and their ratio.

    scale_figure.py --orma PATH --floor PATH [--objects 100000,1000000,10000000] [--runs 3]
                    [--shapes full,short] [--short-objects 100000,1000000]
                    [--dir FOLDER] [--out FILE] [--markdown FILE] [--svg FILE]

--shapes names the drawings' shapes (full, short); the short shape is measured at
--short-objects (10^5 and 10^6 by default), the full one at --objects. The markdown has a pair of
tables for each shape; the picture shows the full shape.

Peaks are GNU time's (/usr/bin/time). Each command runs `--runs` times on drawings of up to 10^6 objects and once on larger ones, its
output thrown away; the figure is the median wall time and the largest peak. list --json and the
floor run in turns. set stores two hyperlinks on one block reference and saves, each run on a
fresh copy of the drawing (the copy is not timed). The drawings are written to --dir (a
temporary folder by default) and removed at the end. Only the standard library is used.
"""

import argparse
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scale_drawing  # noqa: E402
from log_chart import log_chart, power_of_ten  # noqa: E402

COMMANDS = [("info", ["info"]), ("list", ["list"]), ("list --json", ["list", "--json"]),
            ("count", ["count"]), ("set", ["set", None, "105", "--link", "https://example.com/new.pdf",
                                            "--link", "https://example.com/other.pdf"])]
GOALS = {
    # command: (largest memory / file size at 10^6, largest time per object against the smallest drawing)
    "info": (2.0, None),
    "set": (2.0, None),
    "list": (3.0, 1.3),
    "count": (3.0, 1.3),
}
FLOOR_GOAL = 6.0
def timed(command):
    """Wall seconds and peak resident KiB of one run, its output thrown away. The peak is the
    one GNU time reports of the program alone: the resource use a child of this script reports
    would count this script's own pages from before the program started."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        start = time.perf_counter()
        with open(os.devnull, "wb") as sink:
            done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command, stdout=sink,
                                  stderr=subprocess.PIPE, check=False)
        seconds = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"scale_figure: {' '.join(command)} exited with {done.returncode}: "
                     f"{done.stderr.decode(errors='replace')}")
        peak = int(report.read().strip().splitlines()[-1])
    return seconds, peak


def measure(command, runs, before=None):
    times, peaks = [], []
    for _ in range(runs):
        if before:
            before()
        seconds, peak = timed(command)
        times.append(seconds)
        peaks.append(peak)
    return statistics.median(times), max(peaks)


def figures(orma, floor, objects, runs, folder, shape):
    drawing = os.path.join(folder, f"scale_{shape}_{objects}.json")
    with open(drawing, "w", encoding="ascii", newline="\n") as out:
        facts = scale_drawing.write(objects, out, shape)
    size = os.path.getsize(drawing)
    result = {"shape": shape, "objects": objects, "entities": facts["entities"], "hyperlinks": facts["hyperlinks"],
              "file_bytes": size, "runs": runs, "commands": {}}
    copy = os.path.join(folder, "scale_set.json")

    def fresh_copy():
        shutil.copyfile(drawing, copy)

    for name, args in COMMANDS:
        # The file follows the command's name; set works on the copy.
        command = [orma, args[0], copy if name == "set" else drawing] + [a for a in args[1:] if a is not None]
        if name == "list --json":
            # In turns with the floor, so that both meet the same machine.
            times, peaks, floor_times, floor_peaks = [], [], [], []
            for _ in range(runs):
                seconds, peak = timed([floor, drawing])
                floor_times.append(seconds)
                floor_peaks.append(peak)
                seconds, peak = timed(command)
                times.append(seconds)
                peaks.append(peak)
            seconds, peak = statistics.median(times), max(peaks)
            result["floor"] = {"seconds": statistics.median(floor_times), "peak_kib": max(floor_peaks)}
        else:
            seconds, peak = measure(command, runs, fresh_copy if name == "set" else None)
        result["commands"][name] = {"seconds": seconds, "peak_kib": peak}
        print(f"  {shape} {power_of_ten(objects)} {name}: {seconds:.2f} s, {peak / 1024:.0f} MiB", flush=True)
    for path in (drawing, copy):
        if os.path.exists(path):
            os.remove(path)
    return result


def derived(results):
    """Memory against file size, time per object, and its ratio to the smallest drawing."""
    base = results[0]
    for r in results:
        for name, c in r["commands"].items():
            c["memory_per_file"] = c["peak_kib"] * 1024 / r["file_bytes"]
            c["us_per_object"] = c["seconds"] / r["objects"] * 1e6
            b = base["commands"][name]
            c["per_object_vs_smallest"] = c["us_per_object"] / (b["seconds"] / base["objects"] * 1e6)
        if "floor" in r:
            r["list_json_vs_floor"] = r["commands"]["list --json"]["seconds"] / r["floor"]["seconds"]


def verdict(value, limit):
    if limit is None or value is None:
        return ""
    return "met" if value <= limit else "missed"


SHAPE_NAMES = {"full": "", "short": " (short texts)"}


def markdown(results):
    shape = SHAPE_NAMES[results[0]["shape"]]
    sizes = [r["objects"] for r in results]
    head = " | ".join(power_of_ten(n) for n in sizes)
    lines = [f"| drawing{shape} | " + head + " |", "|---|" + "---|" * len(sizes),
             "| objects / file size | " + " | ".join(f"{r['objects']} / {r['file_bytes'] / 2**20:.0f} MiB"
                                                  for r in results) + " |",
             "| hyperlinks a read of every entity gives | " + " | ".join(str(r["hyperlinks"]) for r in results) + " |",
             ""]
    lines += [f"| command | " + " | ".join(f"{power_of_ten(n)}: wall, peak, peak / file, µs per object, "
                                           f"against {power_of_ten(sizes[0])}" for n in sizes) + " |",
              "|---|" + "---|" * len(sizes)]
    for name, _ in COMMANDS:
        cells = []
        for r in results:
            c = r["commands"][name]
            cells.append(f"{c['seconds']:.2f} s, {c['peak_kib'] / 1024:.0f} MiB, {c['memory_per_file']:.2f}, "
                         f"{c['us_per_object']:.2f}, {c['per_object_vs_smallest']:.2f}")
        lines.append(f"| `orma {name}` | " + " | ".join(cells) + " |")
    cells = []
    for r in results:
        f = r.get("floor")
        cells.append(f"{f['seconds']:.2f} s, {f['peak_kib'] / 1024:.0f} MiB" if f else "")
    lines.append("| load floor (simdjson alone) | " + " | ".join(cells) + " |")
    lines.append("| `orma list --json` / load floor | " +
                 " | ".join(f"{r['list_json_vs_floor']:.2f}" if "list_json_vs_floor" in r else "" for r in results) + " |")
    lines.append("")
    lines.append("| goal | figure | target | |")
    lines.append("|---|---|---|---|")
    at = {r["objects"]: r for r in results}
    million = at.get(1000000)
    if million:
        for name, (memory, per_object) in GOALS.items():
            value = million["commands"][name]["memory_per_file"]
            lines.append(f"| `{name}` peak memory / file size at 10⁶{shape} | {value:.2f} | at most {memory:g} | "
                         f"{verdict(value, memory)} |")
            if per_object:
                value = million["commands"][name]["per_object_vs_smallest"]
                lines.append(f"| `{name}` time per object at 10⁶ against {power_of_ten(sizes[0])}{shape} | {value:.2f} | "
                             f"at most {per_object:g} | {verdict(value, per_object)} |")
    ten_million = at.get(10000000)
    if ten_million:
        value = ten_million["commands"]["list"]["per_object_vs_smallest"]
        lines.append(f"| `list` time per object at 10⁷ against {power_of_ten(sizes[0])} | {value:.2f} | at most 1.3 | "
                     f"{verdict(value, 1.3)} |")
    for n in (100000, 1000000):
        if n in at and "list_json_vs_floor" in at[n]:
            value = at[n]["list_json_vs_floor"]
            lines.append(f"| `list --json` against the load floor at {power_of_ten(n)}{shape} | {value:.2f} | "
                         f"at most {FLOOR_GOAL:g} | {verdict(value, FLOOR_GOAL)} |")
    return "\n".join(lines) + "\n"


def svg(results):
    colours = {"info": "#7f7f7f", "list": "#1f77b4", "list --json": "#2ca02c", "count": "#ff7f0e",
               "set": "#9467bd", "load floor": "#d62728"}
    series = []
    for name, _ in COMMANDS:
        series.append((f"orma {name}", colours[name],
                       [(r["objects"], r["commands"][name]["us_per_object"]) for r in results]))
    floor = [(r["objects"], r["floor"]["seconds"] / r["objects"] * 1e6) for r in results if "floor" in r]
    if floor:
        series.append(("load floor (simdjson alone)", colours["load floor"], floor))
    return log_chart("orma on generated drawings: time per object", "objects in the drawing",
                     "\u00b5s per object (log scale)", [r["objects"] for r in results], series,
                     lambda decade: f"{decade:g}", lambda label, n, t: f"{label}, {n} objects: {t:.2f} \u00b5s",
                     legend_outside=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orma", required=True)
    parser.add_argument("--floor", required=True, help="the orma_load_floor program")
    parser.add_argument("--objects", default="100000,1000000,10000000")
    parser.add_argument("--short-objects", default="100000,1000000")
    parser.add_argument("--shapes", default="full,short")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--dir", help="where the drawings are written (a temporary folder by default)")
    parser.add_argument("--out")
    parser.add_argument("--markdown")
    parser.add_argument("--svg")
    args = parser.parse_args()
    shapes = args.shapes.split(",")
    for shape in shapes:
        if shape not in scale_drawing.SHAPES:
            sys.exit(f"scale_figure: no shape {shape!r}: {', '.join(scale_drawing.SHAPES)}")
    sizes = {"full": [int(n) for n in args.objects.split(",")],
             "short": [int(n) for n in args.short_objects.split(",")]}
    folder = args.dir or tempfile.mkdtemp(prefix="orma_scale_")
    os.makedirs(folder, exist_ok=True)
    by_shape = {}
    try:
        for shape in shapes:
            by_shape[shape] = [figures(args.orma, args.floor, n, args.runs if n <= 1000000 else 1, folder, shape)
                               for n in sizes[shape]]
    finally:
        if not args.dir:
            shutil.rmtree(folder, ignore_errors=True)
    for results in by_shape.values():
        derived(results)
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            json.dump([r for results in by_shape.values() for r in results], f, indent=1)
    table = "\n".join(markdown(results) for results in by_shape.values())
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(table)
    if args.svg and by_shape.get("full"):
        with open(args.svg, "w", encoding="utf-8") as f:
            f.write(svg(by_shape["full"]))
    print(table)


if __name__ == "__main__":
    sys.exit(main())
