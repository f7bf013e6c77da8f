#!/usr/bin/env python3
"""The project figure: `orma check` and `orma replace --dry-run` over a project of generated
drawings, one drawing at a time (--jobs 1) and eight at once (--jobs 8), wall time and peak
memory.

    project_figure.py --orma PATH [--drawings 10000] [--objects 100] [--runs 3] [--dir DIR]
                      [--out FILE] [--markdown FILE]

The project is --drawings drawings of --objects objects each, written by bench/scale_drawing.py
(1% block definitions, 10% block references, every object with two hyperlinks), in folders of
100 drawings, two levels deep, so that the search walks a tree as a project's files lie. `check`
classifies every target on this machine (no network); `replace --prefix --dry-run` reads every
object, plans the change of every name and stores it in memory, and writes nothing. Both write
JSON Lines, which the first run of each checks (a line per drawing, every hyperlink checked or
changed); the timed runs alternate the four commands, so that a change of the machine's load
hits them all. The figure is the median wall time; the peak memory is that of all of orma's
processes at once, its parts included, sampled every 10 ms from /proc (Linux). The machine's load average is kept with each run: the
speed-up of --jobs 8 means something only with 8 cores free. Only the standard library is used.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scale_drawing import write as write_drawing  # noqa: E402


def make_project(folder, drawings, objects):
    """Writes the project; the hyperlinks a check of it reads."""
    hyperlinks = 0
    for i in range(drawings):
        sub = os.path.join(folder, f"level-{i // 1000:02d}", f"sheet-set-{(i // 100) % 10:02d}")
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, f"drawing-{i:06d}.json"), "w", encoding="utf-8") as out:
            hyperlinks += write_drawing(objects, out)["hyperlinks"]
    return hyperlinks


def tree_rss(root):
    """The resident memory of `root` and every process below it, in bytes."""
    parents = {}
    rss = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat", encoding="utf-8", errors="replace") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            parents[int(name)] = int(fields[1])
            rss[int(name)] = int(fields[21]) * os.sysconf("SC_PAGE_SIZE")
        except (OSError, IndexError, ValueError):
            continue
    total = 0
    for pid, size in rss.items():
        at = pid
        while at in parents and at != root and at > 1:
            at = parents[at]
        if at == root:
            total += size
    return total


def run(command):
    """Wall time, peak memory of the process tree and the load average; standard output and error."""
    load = os.getloadavg()[0]
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    peak = [0]
    done = threading.Event()

    def sample():
        while not done.is_set():
            peak[0] = max(peak[0], tree_rss(process.pid))
            done.wait(0.01)

    sampler = threading.Thread(target=sample)
    sampler.start()
    out, err = process.communicate()
    seconds = time.perf_counter() - start
    done.set()
    sampler.join()
    if process.returncode not in (0, 1):
        sys.exit(f"project_figure: {' '.join(command)} exited with {process.returncode}: "
                 f"{err.decode(errors='replace')[-2000:]}")
    return {"seconds": seconds, "peak_bytes": peak[0], "load_before": load, "load_after": os.getloadavg()[0]}, out, err


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orma", required=True, help="the orma program")
    parser.add_argument("--drawings", type=int, default=10000)
    parser.add_argument("--objects", type=int, default=100)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--dir", help="where the project is made (default: a temporary folder, removed after)")
    parser.add_argument("--out", help="write the figures here as JSON")
    parser.add_argument("--markdown", help="write the table here (it is printed too)")
    args = parser.parse_args()

    scratch = args.dir or tempfile.mkdtemp(prefix="orma_project_")
    project = os.path.join(scratch, "project")
    shutil.rmtree(project, ignore_errors=True)
    made = time.perf_counter()
    hyperlinks = make_project(project, args.drawings, args.objects)
    made = time.perf_counter() - made
    file_bytes = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(project) for f in fs)

    commands = {}
    for jobs in (1, 8):
        commands[f"check --jobs {jobs}"] = [args.orma, "check", project, "--json-lines", "--jobs", str(jobs)]
        commands[f"replace --dry-run --jobs {jobs}"] = [
            args.orma, "replace", project, "--from", "https://example.com/", "--to", "https://files.example.org/",
            "--prefix", "--dry-run", "--json-lines", "--jobs", str(jobs)]

    # The first run of each checks what it did.
    for name, command in commands.items():
        _, out, _ = run(command)
        lines = [json.loads(line) for line in out.decode().splitlines()]
        if len(lines) != args.drawings:
            sys.exit(f"project_figure: {name} printed {len(lines)} lines, not {args.drawings}")
        if name.startswith("check") and sum(line["checked"] for line in lines) != hyperlinks:
            sys.exit(f"project_figure: {name} checked {sum(line['checked'] for line in lines)} hyperlinks, "
                     f"not {hyperlinks}")
        if name.startswith("replace") and any(line["saved"] or line["changed"] == 0 for line in lines):
            sys.exit(f"project_figure: {name} saved a drawing or changed nothing in one")

    runs = {name: [] for name in commands}
    for _ in range(args.runs):
        for name, command in commands.items():
            runs[name].append(run(command)[0])

    figures = {"drawings": args.drawings, "objects_per_drawing": args.objects, "hyperlinks_checked": hyperlinks,
               "project_bytes": file_bytes, "made_seconds": made, "cores": os.cpu_count(), "commands": {}}
    for name, measured in runs.items():
        figures["commands"][name] = {
            "seconds": statistics.median(m["seconds"] for m in measured),
            "peak_bytes": max(m["peak_bytes"] for m in measured),
            "load": [round(m["load_before"], 2) for m in measured],
            "runs": measured,
        }
    c = figures["commands"]
    figures["check_speedup"] = c["check --jobs 1"]["seconds"] / c["check --jobs 8"]["seconds"]
    figures["replace_speedup"] = c["replace --dry-run --jobs 1"]["seconds"] / c["replace --dry-run --jobs 8"]["seconds"]

    mib = 1 << 20
    table = [f"| `orma` over {args.drawings} drawings of {args.objects} objects ({hyperlinks} hyperlinks, "
             f"{file_bytes / mib:.0f} MiB) | wall time | per drawing | peak memory, all processes | "
             f"load average at the runs' start |",
             "|---|---|---|---|---|"]
    for name, f in c.items():
        table.append(f"| `{name}` | {f['seconds']:.2f} s | {f['seconds'] / args.drawings * 1e3:.2f} ms | "
                     f"{f['peak_bytes'] / mib:.0f} MiB | {', '.join(str(x) for x in f['load'])} |")
    table.append("")
    table.append(f"`--jobs 8` against `--jobs 1`: check {figures['check_speedup']:.2f} times as fast, "
                 f"replace --dry-run {figures['replace_speedup']:.2f} times ({os.cpu_count()} cores).")
    text = "\n".join(table) + "\n"
    print(text, end="")
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(text)
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            json.dump(figures, f, indent=2)
            f.write("\n")
    if not args.dir:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
