#!/usr/bin/env bash
# A project checked by GNU parallel, one drawing per job, as it is spread over several machines
# (README, "Beyond one machine"): the JSON Lines of the jobs, joined and sorted, are the lines
# of one `orma check FOLDER --json-lines`, sorted.
#   parallel_test.sh ORMA FIXTURES
# Exits 77 (skipped) when GNU parallel is not installed.
set -euo pipefail
orma=$1
fixtures=$2
if ! command -v parallel >/dev/null; then
  echo "parallel test skipped: GNU parallel is not installed (Debian package parallel)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p plans/level-1 plans/level-2/east archive
for drawing in plans/a.json plans/level-1/b.json plans/level-2/east/c.json archive/d.json plans/level-2/e.json; do
  cp "$fixtures/sample.json" "$drawing"
done
# Drawings that differ: another link on one, another line on the other.
"$orma" set plans/level-1/b.json 13 --link https://example.com/b.pdf >/dev/null
"$orma" set archive/d.json 14 --link plans/a.json >/dev/null

# Exit status 1 says that some target is broken; the lines are what is compared.
"$orma" check plans archive --json-lines >one-run.jsonl 2>one-run.err || [ $? -eq 1 ]
find plans archive -name '*.json' | parallel -j4 "$orma" check {} --json-lines >joined.jsonl 2>parallel.err || true
# The same through ::: as the README writes it.
parallel -j4 "$orma" check {} --json-lines ::: $(find plans archive -name '*.json') >joined-args.jsonl 2>>parallel.err || true

lines=$(wc -l <one-run.jsonl)
if [ "$lines" -ne 5 ]; then
  echo "one run gave $lines lines, not 5:"; cat one-run.jsonl one-run.err; exit 1
fi
for joined in joined.jsonl joined-args.jsonl; do
  if ! diff <(sort one-run.jsonl) <(sort "$joined"); then
    echo "the lines joined from parallel's jobs ($joined) are not those of one run"; cat parallel.err; exit 1
  fi
done
echo "parallel test: the joined lines of 5 jobs are those of one run"
