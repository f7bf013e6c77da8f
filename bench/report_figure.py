#!/usr/bin/env python3
"""The figures of orma check and orma report at scale: on a generated drawing of 10^5 entities,
the wall time of `orma check FILE --json` and of `orma report FILE -o PAGE` against that of
`orma info FILE` (load and count only), the page's weight against the check's document, and how
the page opens, filters and sorts in headless Chromium.

    report_figure.py --orma PATH [--entities 100000] [--runs 7] [--page-rounds 5] [--page-runs 3]
                     [--cpu N] [--out FILE] [--markdown FILE]

The drawing is the orma figure's (orma_figure.py: every entity one hyperlink, every tenth a block
reference to one of 16 definitions holding two), except that every fourth entity's hyperlink
names a relative path, sheets/sheet-NNNNNN.pdf, of which every other one exists, so that the check
looks paths up as well as parsing URLs. The commands run `--runs` times each, alternated, after
one untimed run that also checks what they did; the figures are median wall times, of processes
pinned to core `--cpu` when it is given.

In the browser (Debian's python3 with selenium, Chromium and chromedriver; without them the
browser figures are left out and the reason is printed) the page is measured in `--page-rounds`
rounds, each in a browser of its own: the page opened `--page-runs` times, each time until its
script has run and the browser has drawn two frames since (the first rows are on the screen);
then the filter typed one key at a time down to one row (each keystroke until two frames are
drawn), the keys taken back down to a few thousand rows, and cleared; then the table sorted by
name, by name the other way round, by handle and by check, each click until two frames are
drawn. The bounds: the page opens within 2 s, each keystroke answers within 100 ms and each sort
within 500 ms, in every round, and the page weighs at most 1.5 times the check's document.
Browser times are those of a process that is not pinned: the browser runs in several.
"""

import argparse
import json
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testing", "browser"))
import orma_figure  # noqa: E402
from orma_figure import run  # noqa: E402
from headless_chromium import HeadlessChromium, page_url, wait_until_ready, why_not_here  # noqa: E402

# Sets the filter box to arguments[0] as typing would, and answers once two frames have been
# drawn since: milliseconds, and what the page says it shows.
FILTER = """
const done = arguments[arguments.length - 1];
const box = document.getElementById('filter');
const start = performance.now();
box.value = arguments[0];
box.dispatchEvent(new Event('input'));
requestAnimationFrame(function () { requestAnimationFrame(function () {
  done([performance.now() - start, document.getElementById('shown').textContent]); }); });
"""
# Clicks the heading of column arguments[0]; milliseconds until two frames are drawn, and the
# name of the first row drawn.
SORT = """
const done = arguments[arguments.length - 1];
const start = performance.now();
document.querySelectorAll('#hyperlinks thead th button')[arguments[0]].click();
requestAnimationFrame(function () { requestAnimationFrame(function () {
  const first = document.querySelector('#hyperlinks tbody tr:not(.spacer)');
  done([performance.now() - start, first === null ? null : first.cells[5].textContent]); }); });
"""
TWO_FRAMES = "const done = arguments[0]; requestAnimationFrame(function () { requestAnimationFrame(done); });"
DRAWN = "return document.querySelectorAll('#hyperlinks tbody tr:not(.spacer)').length"
HANDLE_COLUMN, NAME_COLUMN, CHECK_COLUMN = 0, 5, 9
# Typed one key at a time: down to the one row of sheet-012345 (its path is a sheet of the
# relative paths, its URL's digits another's).
KEYS = "sheet-012345"
# The bounds of the page.
OPEN_SECONDS, KEYSTROKE_MS, SORT_MS, WEIGHT = 2.0, 100.0, 500.0, 1.5


def with_local_paths(document, folder):
    """Every fourth entity's hyperlink names sheets/sheet-NNNNNN.pdf, every other one of which is
    made in `folder`; the number of those that are missing."""
    os.makedirs(os.path.join(folder, "sheets"), exist_ok=True)
    missing = 0
    entities = [o for o in document["objects"] if o["class"] != "OxDbBlockTableRecord"]
    for i, entity in enumerate(entities):
        if i % 4 != 3:
            continue
        name = f"sheets/sheet-{i:06d}.pdf"
        entity["extendedData"][1] = [1000, name]
        if i % 8 == 3:
            with open(os.path.join(folder, name), "wb"):
                pass
        else:
            missing += 1
    return missing


def page_round(page, hyperlinks, page_runs):
    """One round of the page in a browser of its own: its figures."""
    with HeadlessChromium(width=1280, height=900) as browser:
        driver = browser.driver
        driver.set_script_timeout(600)
        driver.set_page_load_timeout(600)
        loads = []
        for _ in range(page_runs):
            driver.get("about:blank")
            start = time.perf_counter()
            driver.get(page_url(page))
            wait_until_ready(driver, 600)
            driver.execute_async_script(TWO_FRAMES)
            loads.append(time.perf_counter() - start)
        everything = f"{hyperlinks} rows"
        said = driver.execute_script("return document.getElementById('shown').textContent")
        if said != everything:
            sys.exit(f"report_figure: the page says it shows {said!r}, not {everything!r}")
        figures = {"loads": loads, "open_seconds": max(loads), "rows_drawn": driver.execute_script(DRAWN)}
        keystrokes = []
        for typed in [KEYS[:n] for n in range(1, len(KEYS) + 1)] + [KEYS[:n] for n in range(len(KEYS) - 1, 6, -1)]:
            ms, said = driver.execute_async_script(FILTER, typed)
            keystrokes.append({"typed": typed, "ms": ms, "shown": said})
        if keystrokes[len(KEYS) - 1]["shown"] != f"1 of {everything}":
            sys.exit(f"report_figure: after typing {KEYS!r} the page says {keystrokes[len(KEYS) - 1]['shown']!r}")
        ms, said = driver.execute_async_script(FILTER, "")
        if said != everything:
            sys.exit(f"report_figure: after the filter is cleared the page says {said!r}, not {everything!r}")
        keystrokes.append({"typed": "", "ms": ms, "shown": said})
        figures["keystrokes"] = keystrokes
        figures["keystroke_ms"] = max(k["ms"] for k in keystrokes)
        sorts = []
        for name, column in (("name", NAME_COLUMN), ("name, the other way round", NAME_COLUMN),
                             ("handle", HANDLE_COLUMN), ("check", CHECK_COLUMN)):
            ms, first = driver.execute_async_script(SORT, column)
            sorts.append({"by": name, "ms": ms, "first": first})
        if sorts[0]["first"] >= sorts[1]["first"]:
            sys.exit(f"report_figure: sorted by name both ways, the first rows are {sorts[0]['first']!r} and "
                     f"{sorts[1]['first']!r}")
        figures["sorts"] = sorts
        figures["sort_ms"] = max(s["ms"] for s in sorts)
        figures["met"] = (figures["open_seconds"] <= OPEN_SECONDS and figures["keystroke_ms"] <= KEYSTROKE_MS
                          and figures["sort_ms"] <= SORT_MS)
        return figures


def browser_figures(page, hyperlinks, page_rounds, page_runs):
    reason = why_not_here()
    if reason is not None:
        print(f"report_figure: no browser figures: {reason}")
        return None
    rounds = []
    for round_ in range(page_rounds):
        rounds.append(page_round(page, hyperlinks, page_runs))
        r = rounds[-1]
        print(f"  page round {round_ + 1}: opens in {r['open_seconds']:.2f} s at most, keystrokes "
              f"{r['keystroke_ms']:.0f} ms at most, sorts {r['sort_ms']:.0f} ms at most", flush=True)
    return {"rounds": rounds}


def spread(values, unit, digits=0):
    """"median (lowest to highest)" of `values`."""
    return (f"{statistics.median(values):.{digits}f} {unit} ({min(values):.{digits}f} to "
            f"{max(values):.{digits}f})")


def markdown(figures):
    """The page's table: its weight, and its figures in the browser over the rounds."""
    lines = [f"| The report's page of {figures['hyperlinks']} hyperlinks | figure | bound | |", "|---|---|---|---|"]
    weight = figures["page_over_check"]
    lines.append(f"| weight: the page ({figures['page_bytes'] / 1e6:.1f} MB) against `orma check FILE --json` "
                 f"({figures['check_bytes'] / 1e6:.1f} MB) | {weight:.2f} | at most {WEIGHT} | "
                 f"{'met' if weight <= WEIGHT else 'NOT met'} |")
    browser = figures.get("browser")
    if browser is None:
        lines.append("| in the browser | (not measured: no browser) | | |")
        return "\n".join(lines) + "\n"
    rounds = browser["rounds"]
    every = f"in every round of {len(rounds)}"

    def bound_row(what, values, unit, digits, bound):
        met = all(v <= bound for v in values)
        lines.append(f"| {what}, median (lowest to highest round) | {spread(values, unit, digits)} | "
                     f"at most {bound:g} {unit} | {'met ' + every if met else 'NOT met in every round'} |")

    bound_row("opens, until its script has run and two frames are drawn (slowest of "
              f"{len(rounds[0]['loads'])} openings)", [r["open_seconds"] for r in rounds], "s", 2, OPEN_SECONDS)
    bound_row(f"filter, slowest of {len(rounds[0]['keystrokes'])} keystrokes (typing {KEYS!r} key by key down to "
              "1 row, taking keys back, clearing)", [r["keystroke_ms"] for r in rounds], "ms", 0, KEYSTROKE_MS)
    bound_row("sort, slowest of 4 clicks (name, name the other way round, handle, check)",
              [r["sort_ms"] for r in rounds], "ms", 0, SORT_MS)
    lines.append(f"| rows in the document after opening (median) | "
                 f"{statistics.median(r['rows_drawn'] for r in rounds):.0f} | | |")
    lines.append("")
    lines.append("| Each step, median over the rounds | ms |")
    lines.append("|---|---|")
    first = rounds[0]["keystrokes"]
    for i, key in enumerate(first):
        typed = key["typed"]
        what = f"filter {typed!r}, {key['shown']}" if typed else f"filter cleared, {key['shown']}"
        lines.append(f"| {what} | {statistics.median(r['keystrokes'][i]['ms'] for r in rounds):.0f} |")
    for i, sort in enumerate(rounds[0]["sorts"]):
        lines.append(f"| sorted by {sort['by']} | {statistics.median(r['sorts'][i]['ms'] for r in rounds):.0f} |")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orma", required=True, help="the orma program")
    parser.add_argument("--entities", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--page-rounds", type=int, default=5)
    parser.add_argument("--page-runs", type=int, default=3)
    parser.add_argument("--cpu", type=int, help="pin the orma processes to this core")
    parser.add_argument("--out", help="write the figures here as JSON")
    parser.add_argument("--markdown", help="write the page's table here")
    args = parser.parse_args()

    document, hyperlinks = orma_figure.drawing(args.entities)
    with tempfile.TemporaryDirectory() as scratch:
        missing = with_local_paths(document, scratch)
        path = os.path.join(scratch, "drawing.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(document, f, separators=(",", ":"))
        page = os.path.join(scratch, "drawing.html")

        info = [args.orma, "info", path]
        check = [args.orma, "check", path, "--json"]
        report = [args.orma, "report", path, "-o", page]
        # The untimed runs also check that the commands did their work: the missing paths are
        # the broken targets.
        run(info, 0, args.cpu)
        _, out = run(check, 1, args.cpu)
        check_bytes = len(out)
        checked = json.loads(out)
        if checked["checked"] != hyperlinks or checked["broken"] != missing:
            sys.exit(f"report_figure: orma check checked {checked['checked']} and found {checked['broken']} broken, "
                     f"not {hyperlinks} and {missing}")
        run(report, 0, args.cpu)

        times = {"info": [], "check": [], "report": []}
        for _ in range(args.runs):  # alternated, so that a change of machine load hits all three
            for name, command, expect in (("info", info, 0), ("check", check, 1), ("report", report, 0)):
                times[name].append(run(command, expect, args.cpu)[0])
        figures = {
            "entities": args.entities,
            "hyperlinks": hyperlinks,
            "broken": missing,
            "runs": args.runs,
            "file_bytes": os.path.getsize(path),
            "page_bytes": os.path.getsize(page),
            "check_bytes": check_bytes,
            "info_seconds": statistics.median(times["info"]),
            "check_seconds": statistics.median(times["check"]),
            "report_seconds": statistics.median(times["report"]),
        }
        figures["check_over_info"] = figures["check_seconds"] / figures["info_seconds"]
        figures["report_over_info"] = figures["report_seconds"] / figures["info_seconds"]
        figures["page_over_check"] = figures["page_bytes"] / figures["check_bytes"]
        figures["browser"] = browser_figures(page, hyperlinks, args.page_rounds, args.page_runs)

    print(f"report figure: {args.entities} entities, {hyperlinks} hyperlinks ({missing} broken): "
          f"info {figures['info_seconds'] * 1e3:.0f} ms, check --json {figures['check_seconds'] * 1e3:.0f} ms "
          f"({figures['check_over_info']:.2f}), report {figures['report_seconds'] * 1e3:.0f} ms "
          f"({figures['report_over_info']:.2f}), page {figures['page_bytes'] / 1e6:.1f} MB "
          f"({figures['page_over_check']:.2f} times the check's document)")
    table = markdown(figures)
    print(table)
    orma_figure.save_text(args.markdown, table)
    orma_figure.save_figures(args.out, figures)


if __name__ == "__main__":
    main()
