#!/usr/bin/env python3
"""The replace figure: `orma replace` over every hyperlink of a drawing of 10^5 entities, as a
user relinks a drawing when its server moves, against `orma info` on the same drawing (load and
count only), per object of the drawing.

    replace_figure.py --orma PATH [--entities 100000] [--runs 5] [--out FILE] [--markdown FILE]

The drawing is the orma figure's (bench/orma_figure.py): every entity holds one hyperlink whose
name starts with https://example.com/, every tenth is a block reference to one of 16 block
definitions, each holding two. `replace --prefix` changes the start of every name, so every
object is read, changed, stored and the drawing saved once; `--dry-run` does all of it but the
save. Each timed run starts from a fresh copy of the drawing (the copy is not timed); the first
run of each command is untimed and checks what it did. The figure is the median wall time.
Only the standard library is used.
"""

import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orma_figure import DEFINITIONS, drawing, run, save_figures, save_text  # noqa: E402

FROM = "https://example.com/"
TO = "https://files.example.org/"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orma", required=True, help="the orma program")
    parser.add_argument("--entities", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--out", help="write the figures here as JSON")
    parser.add_argument("--markdown", help="write the table here (it is printed too)")
    args = parser.parse_args()

    document, _ = drawing(args.entities)
    objects = len(document["objects"])
    changed = DEFINITIONS * 2 + args.entities
    with tempfile.TemporaryDirectory() as scratch:
        original = os.path.join(scratch, "original.json")
        with open(original, "w", encoding="utf-8") as f:
            json.dump(document, f, separators=(",", ":"))
        file_bytes = os.path.getsize(original)
        target = os.path.join(scratch, "drawing.json")

        def fresh():
            shutil.copyfile(original, target)
            return target

        info = [args.orma, "info", target]
        replace = [args.orma, "replace", target, "--from", FROM, "--to", TO, "--prefix", "--json"]
        dry_run = replace + ["--dry-run"]

        # The untimed runs check that each command did its work.
        fresh()
        _, out = run(info)
        if str(objects) not in out.decode():
            sys.exit(f"replace_figure: orma info did not count {objects} objects:\n{out.decode()}")
        for command, saves in ((replace, True), (dry_run, False)):
            fresh()
            _, out = run(command)
            result = json.loads(out)
            if result.get("changed") != changed or result.get("saved") != saves:
                sys.exit(f"replace_figure: {' '.join(command[1:2] + command[3:])} changed "
                         f"{result.get('changed')} hyperlinks (not {changed}), saved {result.get('saved')}")
            with open(target, encoding="utf-8") as f:
                relinked = f.read().count(TO)
            if relinked != (changed if saves else 0):
                sys.exit(f"replace_figure: the drawing holds {relinked} relinked names after {command[1]}")

        times = {"info": [], "replace": [], "dry_run": []}
        for _ in range(args.runs):  # alternated, so that a change of machine load hits all three
            for name, command in (("info", info), ("replace", replace), ("dry_run", dry_run)):
                fresh()
                times[name].append(run(command)[0])

    figures = {
        "entities": args.entities,
        "objects": objects,
        "changed_hyperlinks": changed,
        "file_bytes": file_bytes,
        "runs": args.runs,
    }
    for name, values in times.items():
        figures[f"{name}_seconds"] = statistics.median(values)
        figures[f"{name}_us_per_object"] = figures[f"{name}_seconds"] / objects * 1e6
    figures["replace_over_info"] = figures["replace_seconds"] / figures["info_seconds"]
    figures["dry_run_over_info"] = figures["dry_run_seconds"] / figures["info_seconds"]

    lines = [f"| `orma` on a drawing of {objects} objects, {changed} hyperlinks relinked | wall time | per object "
             "| against info |", "|---|---|---|---|"]
    for name, label in (("info", "`info` (load and count)"), ("dry_run", "`replace --prefix --dry-run`"),
                        ("replace", "`replace --prefix` (stores, saves once)")):
        lines.append(f"| {label} | {figures[f'{name}_seconds'] * 1e3:.0f} ms "
                     f"| {figures[f'{name}_us_per_object']:.2f} µs "
                     f"| {figures[f'{name}_seconds'] / figures['info_seconds']:.2f} |")
    table = "\n".join(lines) + "\n"
    sys.stdout.write(table)
    save_text(args.markdown, table)
    save_figures(args.out, figures)


if __name__ == "__main__":
    main()
