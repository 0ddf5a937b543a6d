#!/usr/bin/env bash
# guias-print's whole load of 1,000,000 items beside the sqlite3 shell running
# the same SELECT into /dev/null, run after run in turn so that both meet the
# same load on the machine; one label with --values to a PNG and guias-print
# --version beside zint writing one symbol to a PNG (a process that starts and
# writes one small image); and one label printed over the 1,000,000 items
# beside the label designer's batch command and lp, both printing to the one
# queue of a print service of the bench's own (scripts/demo_print_service.py).
# The runs themselves are bench/cli/load.py's.
#
# usage: bench/cli/load.sh [BUILD_DIR]   (default build/release; scripts/build.sh release guias-print)
#   RUNS (default 5) runs of each command; PARTS (default "load label print")
#   chooses the parts. The print part needs glabels-3-batch, lp and cupsd and
#   is left out, said so, without them; the label part's peer needs zint.
#
# The load asks for a code that is not there, so the run reads every row, finds
# no label to print and ends (exit code 2): the load and the process around it,
# nothing else. Wall clock, CPU (user + system) and peak resident memory of
# each process, from wait4; ratios are guias-print ÷ shell within each pair.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
print="$build/cli/guias-print"
[ -x "$print" ] || { echo "load.sh: no $print; build it first (scripts/build.sh release guias-print)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "load.sh: sqlite3 is not installed" >&2; exit 2; }

db=/tmp/guias-bench-1m.sqlite   # the same file as the erp and app benchmarks
[ -f "$db" ] || python3 "$root/scripts/make_demo_db.py" "$db" --rows 1000000
statement="SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode"
work=$(mktemp -d /tmp/guias-loadbench.XXXXXX)
trap 'rm -rf "$work"' EXIT
printf '[Connection]\nDriver=SQLite\nFile=%s\n[Query]\nStatement=%s\n' "$db" "$statement" > "$work/guias.ini"

export PRINT="$print" DB="$db" STATEMENT="$statement" WORK="$work" RUNS="${RUNS:-5}"
export GUIAS_CONFIG="$work/guias.ini" QT_QPA_PLATFORM=offscreen TEMPLATE="$root/bench/peers/guias_label.glabels"
parts=" ${PARTS:-load label print} "
for part in load label; do
  [[ "$parts" == *" $part "* ]] && python3 "$here/load.py" "$part"
done
if [[ "$parts" == *" print "* ]]; then
  if command -v glabels-3-batch >/dev/null && command -v lp >/dev/null && [ -x /usr/sbin/cupsd ]; then
    python3 "$root/scripts/demo_print_service.py" "$work/printed" -- python3 "$here/load.py" print
  else
    echo "== one label printed over 1,000,000 items: left out (glabels-3-batch, lp or cupsd is not installed)"
  fi
fi
