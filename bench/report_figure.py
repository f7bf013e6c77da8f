#!/usr/bin/env python3
"""The figures of orma check and orma report at scale: on a generated drawing of 10^5 entities,
the wall time of `orma check FILE --json` and of `orma report FILE -o PAGE` against that of
`orma info FILE` (load and count only), and how long the page takes to open and to filter in
headless Chromium.

    report_figure.py --orma PATH [--entities 100000] [--runs 7] [--page-runs 3] [--cpu N] [--out FILE]

The drawing is the orma figure's (orma_figure.py: every entity one hyperlink, every tenth a block
reference to one of 16 definitions holding two), except that every fourth entity's hyperlink
names a relative path, sheets/sheet-NNNNNN.pdf, of which every other one exists, so that the check
looks paths up as well as parsing URLs. The commands run `--runs` times each, alternated, after
one untimed run that also checks what they did; the figures are median wall times, of processes
pinned to core `--cpu` when it is given. In the browser (Debian's python3 with selenium, Chromium
and chromedriver; without them the browser figures are left out and the reason is printed), the
page is opened `--page-runs` times, each time until its script has set it up and the browser has
drawn two frames since, and on the last opening the filter is typed and cleared and the table
sorted, each until two frames are drawn. Browser times are those of a process that is not
pinned: the browser runs in several.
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
# Clicks the heading of column arguments[0]; milliseconds until two frames are drawn.
SORT = """
const done = arguments[arguments.length - 1];
const start = performance.now();
document.querySelectorAll('#hyperlinks thead th button')[arguments[0]].click();
requestAnimationFrame(function () { requestAnimationFrame(function () { done(performance.now() - start); }); });
"""
TWO_FRAMES = "const done = arguments[0]; requestAnimationFrame(function () { requestAnimationFrame(done); });"
NAME_COLUMN = 5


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


def browser_figures(page, hyperlinks, page_runs):
    reason = why_not_here()
    if reason is not None:
        print(f"report_figure: no browser figures: {reason}")
        return None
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
        rows = driver.execute_script("return document.querySelectorAll('#hyperlinks tbody tr').length")
        if rows != hyperlinks:
            sys.exit(f"report_figure: the page shows {rows} rows, not {hyperlinks}")
        figures = {"load_seconds": statistics.median(loads), "loads": loads}
        # One sheet, then a hundred, then every row again; the first filter also reads every
        # row's text once.
        for key, text, shown in (("filter_first_ms", "sheet-012345", None), ("filter_hundred_ms", "sheet-0123", None),
                                 ("filter_clear_ms", "", f"{hyperlinks} rows")):
            ms, said = driver.execute_async_script(FILTER, text)
            if shown is not None and said != shown:
                sys.exit(f"report_figure: after the filter {text!r} the page says {said!r}, not {shown!r}")
            figures[key] = ms
            figures[key.replace("_ms", "_shown")] = said
        figures["sort_by_name_ms"] = driver.execute_async_script(SORT, NAME_COLUMN)
        return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orma", required=True, help="the orma program")
    parser.add_argument("--entities", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--page-runs", type=int, default=3)
    parser.add_argument("--cpu", type=int, help="pin the orma processes to this core")
    parser.add_argument("--out", help="write the figures here as JSON")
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
            "info_seconds": statistics.median(times["info"]),
            "check_seconds": statistics.median(times["check"]),
            "report_seconds": statistics.median(times["report"]),
        }
        figures["check_over_info"] = figures["check_seconds"] / figures["info_seconds"]
        figures["report_over_info"] = figures["report_seconds"] / figures["info_seconds"]
        figures["browser"] = browser_figures(page, hyperlinks, args.page_runs)

    print(f"report figure: {args.entities} entities, {hyperlinks} hyperlinks ({missing} broken): "
          f"info {figures['info_seconds'] * 1e3:.0f} ms, check --json {figures['check_seconds'] * 1e3:.0f} ms "
          f"({figures['check_over_info']:.2f}), report {figures['report_seconds'] * 1e3:.0f} ms "
          f"({figures['report_over_info']:.2f}), page {figures['page_bytes'] / 1e6:.1f} MB")
    browser = figures["browser"]
    if browser is not None:
        print(f"  in the browser: opens in {browser['load_seconds']:.1f} s; filter {browser['filter_first_ms']:.0f} ms "
              f"the first time, {browser['filter_hundred_ms']:.0f} ms to a hundred rows, "
              f"{browser['filter_clear_ms']:.0f} ms back to all; sort by name {browser['sort_by_name_ms']:.0f} ms")
    orma_figure.save_figures(args.out, figures)


if __name__ == "__main__":
    main()
