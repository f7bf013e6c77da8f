#!/usr/bin/env python3
"""The orma figure: the time of `orma list FILE --json` (load the drawing, read the hyperlinks
of every entity with the object-set read, print them) against `orma info FILE` (load the same
drawing and count its objects only), on a generated drawing.

    orma_figure.py --orma PATH [--entities 100000] [--runs 7] [--out FILE] [--keep-drawing FILE]

The drawing is built as the benchmarks' object sets are: every entity holds one hyperlink with
a name, a description and a sub-location; every tenth is a block reference to one of 16 block
definitions, each holding two. Each command runs `--runs` times after one untimed warm-up run;
the figure is the median wall time. Only the standard library is used.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

DEFINITIONS = 16


def hyperlink_items(i):
    return [[1000, f"https://example.com/projects/tower/sheet-{i:06d}.pdf"], [1002, "{"],
            [1000, f"Sheet {i} of the general arrangement"], [1000, f"view-{i}"], [1002, "}"]]


def drawing(entities):
    """The drawing document and the number of hyperlinks a full read of its entities gives."""
    objects = []
    handle = 0x100

    def next_handle():
        nonlocal handle
        handle += 1
        return format(handle, "X")

    definitions = []
    for d in range(DEFINITIONS):
        h = next_handle()
        definitions.append(h)
        objects.append({"handle": h, "class": "OxDbBlockTableRecord", "name": f"BLOCK-{d}",
                        "extendedData": [[1001, "PE_URL"]] + hyperlink_items(2 * d) + hyperlink_items(2 * d + 1)})
    hyperlinks = 0
    for i in range(entities):
        item = {"handle": next_handle()}
        if i % 10 == 9:
            item["class"] = "OxDbBlockReference"
            item["block"] = definitions[(i // 10) % DEFINITIONS]
            hyperlinks += 3
        else:
            item["class"] = "OxDbLine"
            hyperlinks += 1
        item["extendedData"] = [[1001, "PE_URL"]] + hyperlink_items(i)
        objects.append(item)
    return {"drawing": 1, "registeredApplications": ["PE_URL"], "objects": objects}, hyperlinks


def run(command, expect=0, cpu=None):
    """The wall time of `command` and its standard output; it must exit with `expect`. With
    `cpu` the process runs on that core alone."""
    pin = (lambda: os.sched_setaffinity(0, {cpu})) if cpu is not None else None
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False, preexec_fn=pin)
    seconds = time.perf_counter() - start
    if done.returncode != expect:
        sys.exit(f"{os.path.basename(sys.argv[0])}: {' '.join(command)} exited with {done.returncode}, not {expect}: "
                 f"{done.stderr.decode(errors='replace')}")
    return seconds, done.stdout


def save_text(path, text):
    """Writes `text` (a table in Markdown) to `path`, when there is one."""
    if path:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def save_figures(path, figures):
    """Writes `figures` as JSON to `path`, when there is one."""
    if path:
        with open(path, "w", encoding="utf-8") as f:
            json.dump(figures, f, indent=2)
            f.write("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orma", required=True, help="the orma program")
    parser.add_argument("--entities", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--out", help="write the figures here as JSON")
    parser.add_argument("--keep-drawing", help="write the drawing here and keep it")
    args = parser.parse_args()

    document, hyperlinks = drawing(args.entities)
    with tempfile.TemporaryDirectory() as scratch:
        path = args.keep_drawing or os.path.join(scratch, "drawing.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(document, f, separators=(",", ":"))

        info = [args.orma, "info", path]
        listing = [args.orma, "list", path, "--json"]
        # The warm-up runs also check that both commands did their work.
        _, out = run(info)
        if str(DEFINITIONS + args.entities) not in out.decode():
            sys.exit(f"orma_figure: orma info did not count {DEFINITIONS + args.entities} objects:\n{out.decode()}")
        _, out = run(listing)
        listed = json.loads(out)
        if listed.get("status") != 0 or len(listed.get("hyperlinks", [])) != hyperlinks:
            sys.exit(f"orma_figure: orma list gave status {listed.get('status')} and "
                     f"{len(listed.get('hyperlinks', []))} hyperlinks, not {hyperlinks}")

        info_times, list_times = [], []
        for _ in range(args.runs):  # alternated, so that a change of machine load hits both
            info_times.append(run(info)[0])
            list_times.append(run(listing)[0])

    figures = {
        "entities": args.entities,
        "hyperlinks": hyperlinks,
        "file_bytes": len(json.dumps(document, separators=(",", ":"))),
        "runs": args.runs,
        "info_seconds": statistics.median(info_times),
        "list_seconds": statistics.median(list_times),
    }
    figures["list_over_info"] = figures["list_seconds"] / figures["info_seconds"]
    print(f"orma figure: {args.entities} entities, {hyperlinks} hyperlinks: "
          f"info {figures['info_seconds'] * 1e3:.0f} ms, list --json {figures['list_seconds'] * 1e3:.0f} ms, "
          f"ratio {figures['list_over_info']:.2f}")
    save_figures(args.out, figures)


if __name__ == "__main__":
    main()
