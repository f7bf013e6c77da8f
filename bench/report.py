#!/usr/bin/env python3
"""The benchmark report: ratios from the JSON output of the benchmark programs, as a Markdown
table, and a picture (SVG) of the time per hyperlink of the object-set read against the number
of entities, for both forms of the array's growth.

    report.py [--markdown FILE] [--svg FILE] [--orma FILE] RESULTS.json...

Only the standard library is used. Each figure is the median over the result files that hold
the run (scripts/bench.sh runs every benchmark once per round, in a process of its own).
"""

import argparse
import json
import math
import statistics
import sys


def load_runs(paths):
    """Maps run name to its figures (times and counters), each the median over the files that
    hold that run: one file per benchmark process, one process per round."""
    values = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
        for entry in document.get("benchmarks", []):
            if entry.get("run_type") == "aggregate":
                continue
            figures = values.setdefault(entry.get("run_name", entry["name"]), {})
            for key, value in entry.items():
                if isinstance(value, (int, float)) and not isinstance(value, bool):
                    figures.setdefault(key, []).append(value)
    return {name: {key: statistics.median(v) for key, v in figures.items()}
            for name, figures in values.items()}


def per_link_ns(runs, name):
    entry = runs.get(name)
    if entry is None or "time_per_link" not in entry:
        return None
    return entry["time_per_link"] * 1e9


def counter(runs, name, key):
    entry = runs.get(name)
    return None if entry is None else entry.get(key)


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def fmt(value, digits=2):
    if value is None:
        return "n/a"
    return f"{value:.{digits}f}"


def verdict(value, limit):
    if value is None:
        return "not run"
    return "met" if value <= limit else f"missed by {value / limit:.2f}x"


SET_SIZES = [1000, 10000, 100000, 1000000]


def markdown(runs, orma):
    lines = []
    add = lines.append

    add("| Read against its floor (full entries) | read / floor | target | |")
    add("|---|---|---|---|")
    for k in (1, 10, 100):
        r = ratio(per_link_ns(runs, f"SingleRead/entries:full/links:{k}"),
                  per_link_ns(runs, f"SingleFloor/entries:full/links:{k}"))
        target = "at most 2" if k in (10, 100) else "(none)"
        add(f"| single-object read, {k} hyperlink{'s' if k > 1 else ''} | {fmt(r)} | {target} | "
            f"{verdict(r, 2.0) if k in (10, 100) else ''} |")
    for k in (1, 10, 100):
        r = ratio(per_link_ns(runs, f"SingleRead/entries:name_only/links:{k}"),
                  per_link_ns(runs, f"SingleFloor/entries:name_only/links:{k}"))
        add(f"| single-object read, {k} name-only hyperlink{'s' if k > 1 else ''} | {fmt(r)} | (none) | |")
    add("")

    add("| Allocations per hyperlink read | ordinary (new) | of which beyond the host's copy | skHeap | array storage | host's copy (the floor) | floor per list item |")
    add("|---|---|---|---|---|---|---|")
    for shape in ("full", "name_only"):
        for k in (1, 10, 100):
            read = f"SingleRead/entries:{shape}/links:{k}"
            floor = f"SingleFloor/entries:{shape}/links:{k}"
            news, floor_news = counter(runs, read, "new_per_link"), counter(runs, floor, "new_per_link")
            beyond = None if news is None or floor_news is None else news - floor_news
            add(f"| single read, {k} {shape.replace('_', '-')} | {fmt(news)} | {fmt(beyond)} | "
                f"{fmt(counter(runs, read, 'skheap_per_link'))} | {fmt(counter(runs, read, 'array_per_link'))} | "
                f"{fmt(floor_news)} | {fmt(counter(runs, floor, 'new_per_item'))} |")
    for growth in ("realloc", "copying"):
        for n in (SET_SIZES[0], SET_SIZES[-1]):
            name = f"SetRead/growth:{growth}/entities:{n}"
            if name in runs:
                add(f"| set read, {n} entities, {growth} growth | {fmt(counter(runs, name, 'new_per_link'))} | | "
                    f"{fmt(counter(runs, name, 'skheap_per_link'))} | {fmt(counter(runs, name, 'array_per_link'), 4)} | | |")
    add("")

    add("| Time per hyperlink, against 1000 entities | 10^4 | 10^5 | 10^6 | target at 10^6 | |")
    add("|---|---|---|---|---|---|")
    families = [("set read, realloc growth (shipped)", "SetRead/growth:realloc", True),
                ("set read, copying growth", "SetRead/growth:copying", False),
                ("set count", "SetCount", False)]
    for label, family, targeted in families:
        base = per_link_ns(runs, f"{family}/entities:{SET_SIZES[0]}")
        cells = [ratio(per_link_ns(runs, f"{family}/entities:{n}"), base) for n in SET_SIZES[1:]]
        add(f"| {label} | " + " | ".join(fmt(c) for c in cells) +
            f" | {'at most 1.5' if targeted else ''} | {verdict(cells[-1], 1.5) if targeted else ''} |")
    add("")

    add("| Copying growth against shipped growth (set read, time per hyperlink) | " +
        " | ".join(f"10^{int(math.log10(n))}" for n in SET_SIZES) + " |")
    add("|---|" + "---|" * len(SET_SIZES))
    cells = [ratio(per_link_ns(runs, f"SetRead/growth:copying/entities:{n}"),
                   per_link_ns(runs, f"SetRead/growth:realloc/entities:{n}")) for n in SET_SIZES]
    add("| copying / realloc | " + " | ".join(fmt(c, 1) for c in cells) + " |")
    add("")

    add("| Other ratios | value |")
    add("|---|---|")
    store = per_link_ns(runs, "SingleStore/links:100")
    add(f"| store of 100 against the read of 100 (per hyperlink) | "
        f"{fmt(ratio(store, per_link_ns(runs, 'SingleRead/entries:full/links:100')))} |")
    add(f"| store of 1 against the store of 100 (per hyperlink) | "
        f"{fmt(ratio(per_link_ns(runs, 'SingleStore/links:1'), store))} |")
    add(f"| displayString formatted against shared (description) | "
        f"{fmt(ratio(per_link_ns(runs, 'DisplayString/formatted'), per_link_ns(runs, 'DisplayString/shared')))} |")
    for chars in (8, 64, 512):
        copy = runs.get(f"String/NewFromText/chars:{chars}")
        share = runs.get(f"String/NewFromString/chars:{chars}")
        if copy and share:
            add(f"| new string from a text against from a string, {chars} characters | "
                f"{fmt(ratio(copy['cpu_time'], share['cpu_time']))} |")
        own = runs.get(f"String/AssignTextIntoOwnBlock/chars:{chars}")
        assign = runs.get(f"String/AssignString/chars:{chars}")
        if own and assign:
            add(f"| assignment from a text (own block, no allocation) against from a string, {chars} characters | "
                f"{fmt(ratio(own['cpu_time'], assign['cpu_time']))} |")
    if orma:
        add(f"| `orma list FILE --json` against `orma info FILE`, {orma['entities']} entities "
            f"({orma['hyperlinks']} hyperlinks) | {fmt(orma['list_seconds'] / orma['info_seconds'])} |")
    return "\n".join(lines) + "\n"


def svg(runs):
    series = []
    for growth, colour in (("realloc", "#1f77b4"), ("copying", "#d62728")):
        points = [(n, per_link_ns(runs, f"SetRead/growth:{growth}/entities:{n}")) for n in SET_SIZES]
        points = [(n, t) for n, t in points if t is not None]
        if points:
            series.append((growth, colour, points))
    if not series:
        raise SystemExit("report: no object-set read in the results")

    width, height = 640, 420
    left, right, top, bottom = 80, 160, 40, 60
    plot_w, plot_h = width - left - right, height - top - bottom
    all_t = [t for _, _, pts in series for _, t in pts]
    y_lo = 10 ** math.floor(math.log10(min(all_t)))
    y_hi = 10 ** math.ceil(math.log10(max(all_t)))
    if y_hi == y_lo:
        y_hi *= 10
    x_lo, x_hi = math.log10(SET_SIZES[0]), math.log10(SET_SIZES[-1])

    def x_of(n):
        return left + (math.log10(n) - x_lo) / (x_hi - x_lo) * plot_w

    def y_of(t):
        return top + plot_h - (math.log10(t) - math.log10(y_lo)) / (math.log10(y_hi) - math.log10(y_lo)) * plot_h

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{left + plot_w / 2}" y="22" text-anchor="middle" font-size="14">'
           'Object-set read: time per hyperlink against entities</text>']
    decade = y_lo
    while decade <= y_hi * 1.0001:
        y = y_of(decade)
        out.append(f'<line x1="{left}" y1="{y:.1f}" x2="{left + plot_w}" y2="{y:.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{left - 6}" y="{y + 4:.1f}" text-anchor="end">{decade:g}</text>')
        decade *= 10
    for n in SET_SIZES:
        x = x_of(n)
        out.append(f'<line x1="{x:.1f}" y1="{top}" x2="{x:.1f}" y2="{top + plot_h}" stroke="#ddd"/>')
        out.append(f'<text x="{x:.1f}" y="{top + plot_h + 18}" text-anchor="middle">10^{int(math.log10(n))}</text>')
    out.append(f'<rect x="{left}" y="{top}" width="{plot_w}" height="{plot_h}" fill="none" stroke="black"/>')
    out.append(f'<text x="{left + plot_w / 2}" y="{height - 16}" text-anchor="middle">'
               'entities in the set (every tenth a block reference)</text>')
    out.append(f'<text x="18" y="{top + plot_h / 2}" text-anchor="middle" '
               f'transform="rotate(-90 18 {top + plot_h / 2})">ns per hyperlink (log scale)</text>')
    for i, (growth, colour, points) in enumerate(series):
        path = " ".join(f"{x_of(n):.1f},{y_of(t):.1f}" for n, t in points)
        out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for n, t in points:
            out.append(f'<circle cx="{x_of(n):.1f}" cy="{y_of(t):.1f}" r="3.5" fill="{colour}">'
                       f'<title>{growth}, {n} entities: {t:.0f} ns</title></circle>')
        ly = top + 20 + 22 * i
        label = "realloc growth (shipped)" if growth == "realloc" else "copying growth"
        out.append(f'<line x1="{left + plot_w + 14}" y1="{ly}" x2="{left + plot_w + 38}" y2="{ly}" '
                   f'stroke="{colour}" stroke-width="2"/>')
        out.append(f'<text x="{left + plot_w + 44}" y="{ly + 4}">{label}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", nargs="+", help="JSON files written by the benchmark programs")
    parser.add_argument("--markdown", help="write the ratio table here (it is printed too)")
    parser.add_argument("--svg", help="write the picture here")
    parser.add_argument("--orma", help="JSON written by orma_figure.py")
    args = parser.parse_args()

    runs = load_runs(args.results)
    orma = None
    if args.orma:
        with open(args.orma, encoding="utf-8") as f:
            orma = json.load(f)
    table = markdown(runs, orma)
    sys.stdout.write(table)
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(table)
    if args.svg:
        with open(args.svg, "w", encoding="utf-8") as f:
            f.write(svg(runs))


if __name__ == "__main__":
    main()
