#!/usr/bin/env python3
"""The README's examples, run in order as a reader would run them, against the README's own
listings.

    readme_examples_test.py --orma PATH --readme README.md

Every fenced block of the README that holds lines starting with "$ " is an example: each such
line is a command (a line ending with a backslash goes on in the next), and the lines after it,
up to the next command or the end of the block, are what the command prints, standard output
and standard error as a terminal shows them (one pipe for both, so in the order they were
written). The commands of every block run in order, in one fresh folder, with bash, the folder
of the orma given first on the PATH; `$?` is the exit status of the command before, as in a
shell. The first command is `orma demo --save sample.json`, so the whole walk-through starts
from the demo's drawing.

What depends on the machine follows these rules, and nothing else may differ:
- the folder the examples run in is written /home/me/drawings, in the commands and in the
  listings;
- the folder of the orma program (and of the module beside it) is written
  /home/me/orma/build/native/bin;
- the web server the online checks ask is the tests' own (tests/linkcheck/link_server.py),
  started for this test on 127.0.0.1 on a free port, bounded in requests and time and stopped at
  the end; its address is written 127.0.0.1:55001, in the commands and in the listings;
- the time a request took ("seconds": N in a document) is not compared;
- a listing line that is "..." stands for any number of lines, none included;
- white space at the end of a line is not compared.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

DRAWINGS = "/home/me/drawings"
PROGRAMS = "/home/me/orma/build/native/bin"
SERVER = "127.0.0.1:55001"
SECONDS = re.compile(r'"seconds":[0-9.eE+-]+')
LINK_SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "linkcheck", "link_server.py")


class LinkServer:
    """The tests' web server on 127.0.0.1, on a free port, for at most two minutes."""

    def __init__(self, scratch):
        self.port_file = os.path.join(scratch, ".server-port")
        self.process = subprocess.Popen([sys.executable, LINK_SERVER, "--port-file", self.port_file,
                                         "--max-seconds", "120", "--max-requests", "500"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not os.path.exists(self.port_file):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.stop()
                sys.exit("readme_examples_test: the link server did not start")
            time.sleep(0.05)
        with open(self.port_file) as f:
            self.address = "127.0.0.1:" + f.read().split()[0]
        os.remove(self.port_file)

    def stop(self):
        if self.process.poll() is None:
            try:
                urllib.request.urlopen(f"http://{self.address}/stop", timeout=5).read()
            except (OSError, AttributeError):
                self.process.kill()
        self.process.wait(timeout=30)


class Example:
    def __init__(self, line, command):
        self.line = line  # of the README, 1 first
        self.command = command
        self.listing = []


def examples(readme):
    """The examples of the README, in order."""
    found = []
    in_block = False
    current = None
    lines = readme.splitlines()
    i = 0
    while i < len(lines):
        text = lines[i]
        if text.startswith("```"):
            in_block = not in_block
            current = None
        elif in_block and text.startswith("$ "):
            start = i + 1
            command = text[2:]
            while command.endswith("\\") and i + 1 < len(lines):  # bash joins the lines
                i += 1
                command += "\n" + lines[i]
            current = Example(start, command)
            found.append(current)
        elif in_block and current is not None:
            current.listing.append(text)
        i += 1
    return found


def matches(listing, printed):
    """Whether the printed lines match the listing, whose "..." lines stand for any lines."""
    if not listing:
        return not printed
    if listing[0] == "...":
        return any(matches(listing[1:], printed[k:]) for k in range(len(printed) + 1))
    return bool(printed) and listing[0] == printed[0] and matches(listing[1:], printed[1:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orma", required=True, help="the orma program")
    parser.add_argument("--readme", required=True)
    args = parser.parse_args()
    with open(args.readme, encoding="utf-8") as f:
        found = examples(f.read())
    if not found or not found[0].command.startswith("orma demo --save sample.json"):
        sys.exit("readme_examples_test: the README's first example must be `orma demo --save sample.json`")

    programs = os.path.dirname(os.path.realpath(args.orma))
    bash = shutil.which("bash")
    environment = dict(os.environ, PATH=programs + os.pathsep + os.environ.get("PATH", ""))
    scratch = os.path.realpath(tempfile.mkdtemp(prefix="orma-readme-"))
    server = LinkServer(scratch) if any(SERVER in example.command for example in found) else None
    failures = []
    status = 0
    try:
        for example in found:
            command = example.command.replace(DRAWINGS, scratch)
            if server is not None:
                command = command.replace(SERVER, server.address)
            done = subprocess.run([bash, "-c", f"(exit {status}); {command}"], cwd=scratch, env=environment,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=120, check=False)
            status = done.returncode
            printed = done.stdout.decode("utf-8", errors="replace")
            printed = printed.replace(scratch, DRAWINGS).replace(programs, PROGRAMS)
            if server is not None:
                printed = printed.replace(server.address, SERVER)
            printed_lines = [SECONDS.sub('"seconds":N', line.rstrip()) for line in printed.splitlines()]
            listing = [SECONDS.sub('"seconds":N', line.rstrip()) for line in example.listing]
            if not matches(listing, printed_lines):
                failures.append(f"README.md:{example.line}: $ {example.command}\n"
                                f"--- the README's listing\n" + "\n".join(listing) + "\n"
                                f"--- printed (exit status {status})\n" + "\n".join(printed_lines) + "\n")
    finally:
        if server is not None:
            server.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print(failure)
    print(f"{len(found)} examples of the README run, {len(failures)} not as their listings show")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
