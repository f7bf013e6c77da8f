#!/usr/bin/env python3
"""The benchmark report: ratios from the JSON output of the benchmark programs, as a Markdown
table, and a picture (SVG) of the time per hyperlink of the object-set read against the number
of entities, in both allocator states and for both forms of the array's growth.

    report.py [--markdown FILE] [--svg FILE] [--orma FILE] RESULTS.json...

scripts/bench.sh runs every benchmark once per round, in a process of its own, and names each
file roundN_*.json. A ratio is taken between two figures of the same round. The tables give the
median over the rounds and the spread (the lowest and the highest round); a target is met only
when the worst round meets it. Files without a round in their name count as round 0. Only the
standard library is used.
"""

import argparse
import json
import math
import os
import re
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from log_chart import log_chart, power_of_ten  # noqa: E402

SET_SIZES = [1000, 10000, 100000, 1000000, 10000000]
SHIPPED = "SetRead/growth:shipped"
COPYING = "SetRead/growth:copying"
SINGLE_TARGET = 1.5      # a single read against its floor, in every round
SET_TARGET = 1.3         # the set read per hyperlink at 10^6 against 10^3, in every round


class Results:
    """The figures of every run, by round: times and counters as the JSON gives them."""

    def __init__(self, paths):
        self.rounds = {}
        for path in paths:
            found = re.match(r"round(\d+)_", os.path.basename(path))
            figures_of_round = self.rounds.setdefault(int(found.group(1)) if found else 0, {})
            with open(path, encoding="utf-8") as f:
                document = json.load(f)
            for entry in document.get("benchmarks", []):
                if entry.get("run_type") == "aggregate":
                    continue
                # A run's options (a minimum time) are not part of what it measures.
                name = re.sub(r"/min_time:[0-9.]+", "", entry.get("run_name", entry["name"]))
                figures_of_round[name] = {
                    key: value for key, value in entry.items()
                    if isinstance(value, (int, float)) and not isinstance(value, bool)}

    def _values(self, name, key):
        return {r: figures[name][key] for r, figures in self.rounds.items()
                if name in figures and key in figures[name]}

    def has(self, name):
        return any(name in figures for figures in self.rounds.values())

    def values(self, name, key, scale=1.0):
        """The figure of every round that ran `name`."""
        return [v * scale for v in self._values(name, key).values()]

    def value(self, name, key, scale=1.0):
        values = self.values(name, key, scale)
        return statistics.median(values) if values else None

    def ratios(self, name, other, key):
        """name's `key` against other's, in every round that ran both."""
        a, b = self._values(name, key), self._values(other, key)
        return [a[r] / b[r] for r in sorted(a) if r in b and b[r] != 0]

    def ratio(self, name, other, key):
        ratios = self.ratios(name, other, key)
        return statistics.median(ratios) if ratios else None


def fmt(value, digits=2):
    return "n/a" if value is None else f"{value:.{digits}f}"


def spread(values, digits=2):
    """The median, and the lowest and highest value, of the rounds."""
    if not values:
        return "n/a", "n/a", 0
    return (fmt(statistics.median(values), digits),
            f"{fmt(min(values), digits)} to {fmt(max(values), digits)}", len(values))


def verdict(values, limit):
    """Met only when every round is within the limit."""
    if not values:
        return "not run"
    worst = max(values)
    if worst <= limit:
        return "met in every round"
    missed = sum(1 for v in values if v > limit)
    return f"missed in {missed} of {len(values)} rounds (worst {worst:.2f})"


def plural(k, word):
    return f"{k} {word}{'s' if k != 1 else ''}"


def power(n):
    return f"10^{int(round(math.log10(n)))}"


def single(state, shape, k):
    return (f"SingleRead/state:{state}/entries:{shape}/links:{k}",
            f"SingleFloor/state:{state}/entries:{shape}/links:{k}")


def markdown(results, orma, report_figure=None):
    lines = []
    add = lines.append
    per_link = "time_per_link"

    add("| Single-object read against its floor (time per hyperlink) | allocators | read, ns | floor, ns | "
        "read / floor, median | lowest to highest round | rounds | target | |")
    add("|---|---|---|---|---|---|---|---|---|")
    for state, shapes in (("fresh", ("full", "name_only")), ("churned", ("full",)), ("threaded", ("full",))):
        for shape in shapes:
            for k in (1, 10, 100):
                read, floor = single(state, shape, k)
                ratios = results.ratios(read, floor, per_link)
                median, low_high, rounds = spread(ratios)
                targeted = shape == "full" and k in (10, 100) and state in ("fresh", "churned")
                label = "full" if shape == "full" else "name-only"
                add(f"| {plural(k, label + ' hyperlink')} | {state} | "
                    f"{fmt(results.value(read, per_link, 1e9), 0)} | {fmt(results.value(floor, per_link, 1e9), 0)} | "
                    f"{median} | {low_high} | {rounds} | {f'at most {SINGLE_TARGET}' if targeted else ''} | "
                    f"{verdict(ratios, SINGLE_TARGET) if targeted else ''} |")
    add("")

    add("| Allocations per hyperlink read (fresh) | ordinary (new) | of which beyond the host's copy | "
        "skHeap blocks | malloc/realloc (array storage) | host's copy alone (the floor) | floor per list item |")
    add("|---|---|---|---|---|---|---|")
    for shape, label in (("full", "full"), ("name_only", "name-only")):
        for k in (1, 10, 100):
            read, floor = single("fresh", shape, k)
            news, floor_news = results.value(read, "new_per_link"), results.value(floor, "new_per_link")
            beyond = None if news is None or floor_news is None else news - floor_news
            add(f"| single read, {plural(k, label + ' hyperlink')} | {fmt(news)} | {fmt(beyond)} | "
                f"{fmt(results.value(read, 'skheap_per_link'))} | {fmt(results.value(read, 'malloc_per_link'))} | "
                f"{fmt(floor_news)} | {fmt(results.value(floor, 'new_per_item'))} |")
    for family, growth in ((SHIPPED, "shipped"), (COPYING, "copying")):
        for n in (SET_SIZES[0], SET_SIZES[3]):
            name = f"{family}/state:fresh/entities:{n}"
            if results.has(name):
                add(f"| set read, {n} entities, {growth} growth | {fmt(results.value(name, 'new_per_link'))} | | "
                    f"{fmt(results.value(name, 'skheap_per_link'))} | "
                    f"{fmt(results.value(name, 'malloc_per_link'), 4)} | | |")
    add("")

    add("| Object-set read, time per hyperlink (ns, median of the rounds) | allocators | " +
        " | ".join(power(n) for n in SET_SIZES) + " |")
    add("|---|---|" + "---|" * len(SET_SIZES))
    for label, family, state in (("shipped growth", SHIPPED, "fresh"), ("shipped growth", SHIPPED, "churned"),
                                 ("copying growth", COPYING, "fresh")):
        cells = []
        for n in SET_SIZES:
            values = results.values(f"{family}/state:{state}/entities:{n}", per_link, 1e9)
            cells.append(f"{statistics.median(values):.0f} ({min(values):.0f} to {max(values):.0f}, "
                         f"{len(values)} rounds)" if values else "not run")
        add(f"| {label} | {state} | " + " | ".join(cells) + " |")
    add("")

    add("| Object-set read, time per hyperlink against that at 10^3 | allocators | size | median | "
        "lowest to highest round | rounds | target | |")
    add("|---|---|---|---|---|---|---|---|")
    for state in ("fresh", "churned"):
        base = f"{SHIPPED}/state:{state}/entities:{SET_SIZES[0]}"
        for n in SET_SIZES[1:]:
            ratios = results.ratios(f"{SHIPPED}/state:{state}/entities:{n}", base, per_link)
            median, low_high, rounds = spread(ratios)
            targeted = n == 1000000
            add(f"| set read, shipped growth | {state} | {power(n)} | {median} | {low_high} | {rounds} | "
                f"{f'at most {SET_TARGET}' if targeted else ''} | {verdict(ratios, SET_TARGET) if targeted else ''} |")
    count_base = f"SetCount/entities:{SET_SIZES[0]}"
    for n in SET_SIZES[1:4]:
        median, low_high, rounds = spread(results.ratios(f"SetCount/entities:{n}", count_base, per_link))
        add(f"| set count | fresh | {power(n)} | {median} | {low_high} | {rounds} | | |")
    add("")

    add("| Copying growth against shipped growth, set read, fresh | " +
        " | ".join(power(n) for n in SET_SIZES[:4]) + " |")
    add("|---|" + "---|" * 4)
    cells = [results.ratio(f"{COPYING}/state:fresh/entities:{n}", f"{SHIPPED}/state:fresh/entities:{n}",
                           per_link) for n in SET_SIZES[:4]]
    add("| time per hyperlink, copying / shipped | " + " | ".join(fmt(c, 1) for c in cells) + " |")
    add("")

    read100 = single("fresh", "full", 100)[0]
    add("| Other ratios (fresh) | value |")
    add("|---|---|")
    add(f"| store of 100 hyperlinks against the read of 100 (per hyperlink) | "
        f"{fmt(results.ratio('SingleStore/links:100', read100, per_link))} |")
    add(f"| store of 1 hyperlink against the store of 100 (per hyperlink) | "
        f"{fmt(results.ratio('SingleStore/links:1', 'SingleStore/links:100', per_link))} |")
    add(f"| displayString, formatted (name - sub-location) against shared (description) | "
        f"{fmt(results.ratio('DisplayString/formatted', 'DisplayString/shared', per_link))} |")
    for chars in (8, 64, 512):
        add(f"| new string from a text (copy) against from a string (share), {chars} characters | "
            f"{fmt(results.ratio(f'String/NewFromText/chars:{chars}', f'String/NewFromString/chars:{chars}', 'cpu_time'))} |")
    for chars in (8, 64, 512):
        add(f"| assignment from a text into a block owned alone (copy, no allocation) against from a string "
            f"(share), {chars} characters | "
            f"{fmt(results.ratio(f'String/AssignTextIntoOwnBlock/chars:{chars}', f'String/AssignString/chars:{chars}', 'cpu_time'))} |")
    for chars in (8, 64, 512):
        add(f"| assignment from a text into a shared block (new block) against from a string, {chars} characters | "
            f"{fmt(results.ratio(f'String/AssignTextIntoSharedBlock/chars:{chars}', f'String/AssignString/chars:{chars}', 'cpu_time'))} |")
    if orma:
        add(f"| `orma list FILE --json` against `orma info FILE`, {orma['entities']} entities, "
            f"{orma['hyperlinks']} hyperlinks | {fmt(orma['list_over_info'])} |")
    if report_figure:
        scale = f"{report_figure['entities']} entities, {report_figure['hyperlinks']} hyperlinks"
        add(f"| `orma check FILE --json` against `orma info FILE`, {scale} | {fmt(report_figure['check_over_info'])} |")
        add(f"| `orma report FILE -o PAGE` against `orma info FILE`, {scale} | "
            f"{fmt(report_figure['report_over_info'])} |")
    return "\n".join(lines) + "\n"


def svg(results):
    series = []
    for family, state, colour, label in ((SHIPPED, "fresh", "#1f77b4", "shipped growth, fresh process"),
                                         (SHIPPED, "churned", "#2ca02c", "shipped growth, churned allocators"),
                                         (COPYING, "fresh", "#d62728", "copying growth (the original), fresh")):
        points = [(n, results.value(f"{family}/state:{state}/entities:{n}", "time_per_link", 1e9))
                  for n in SET_SIZES]
        points = [(n, t) for n, t in points if t is not None]
        if points:
            series.append((label, colour, points))
    if not series:
        raise SystemExit("report: no object-set read in the results")

    return log_chart("Object-set read: time per hyperlink against entities",
                     "entities in the set (every tenth a block reference)", "ns per hyperlink (log scale)",
                     SET_SIZES, series, lambda decade: f"{decade:,.0f}",
                     lambda label, n, t: f"{label}, {n} entities: {t:.0f} ns")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", nargs="+", help="JSON files written by the benchmark programs")
    parser.add_argument("--markdown", help="write the ratio table here (it is printed too)")
    parser.add_argument("--svg", help="write the picture here")
    parser.add_argument("--orma", help="JSON written by orma_figure.py")
    parser.add_argument("--report-figure", help="JSON written by report_figure.py")
    args = parser.parse_args()

    results = Results(args.results)
    orma = None
    if args.orma:
        with open(args.orma, encoding="utf-8") as f:
            orma = json.load(f)
    report_figure = None
    if args.report_figure:
        with open(args.report_figure, encoding="utf-8") as f:
            report_figure = json.load(f)
    table = markdown(results, orma, report_figure)
    sys.stdout.write(table)
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(table)
    if args.svg:
        with open(args.svg, "w", encoding="utf-8") as f:
            f.write(svg(results))


if __name__ == "__main__":
    main()
