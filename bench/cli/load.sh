#!/usr/bin/env bash
# guias-print's whole load of 1,000,000 items beside the sqlite3 shell running
# the same SELECT into /dev/null, run after run in turn so that both meet the
# same load on the machine; and one label with --values, beside guias-print
# --version (the floor: starting the process and Qt, nothing else).
#
# usage: bench/cli/load.sh [BUILD_DIR]   (default build/release; scripts/build.sh release guias-print)
#   RUNS (default 5) runs of each command.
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
export GUIAS_CONFIG="$work/guias.ini" QT_QPA_PLATFORM=offscreen
python3 - <<'PY'
import os, statistics, subprocess, time

def run(argv, want):
    start = time.monotonic()
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = p.stderr.read().decode(errors="replace")
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    if code != want:
        raise SystemExit(f"load.sh: {argv[0]} ended with {code}, not {want}: {err.strip()}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024

def loadavg():
    return open("/proc/loadavg").read().split()[0]

runs = int(os.environ["RUNS"])
ours = [os.environ["PRINT"], "NOSUCHCODE", "--pdf", os.environ["WORK"] + "/none.pdf"]
shell = ["sqlite3", os.environ["DB"], os.environ["STATEMENT"]]
label = [os.environ["PRINT"], "A1", "--values", "ItemCode=A1;ItemName=Tornillo M6;CodeBars=8400000000001",
         "--png", os.environ["WORK"] + "/label"]
version = [os.environ["PRINT"], "--version"]

print(f"== load of 1,000,000 items, {runs} pairs (load average before: {loadavg()})")
pairs = []
run(ours, 2); run(shell, 0)   # warm the page cache for both
for i in range(runs):
    g = run(ours, 2)
    s = run(shell, 0)
    pairs.append((g, s))
    print(f"  run {i + 1}: guias-print {g[0]:.3f} s wall, {g[1]:.3f} s CPU, {g[2]:.0f} MB | "
          f"shell {s[0]:.3f} s wall, {s[1]:.3f} s CPU, {s[2]:.0f} MB | ratio wall {g[0] / s[0]:.2f}, CPU {g[1] / s[1]:.2f}")
wall = [g[0] / s[0] for g, s in pairs]
cpu = [g[1] / s[1] for g, s in pairs]
rss = max(g[2] for g, _ in pairs)
print(f"  median ratio wall {statistics.median(wall):.2f} (best {min(wall):.2f}), CPU {statistics.median(cpu):.2f} "
      f"(best {min(cpu):.2f}); goal <= 1.30: {'met' if statistics.median(wall) <= 1.3 else 'NOT MET'} (wall, median)")
print(f"  peak resident memory {rss:.0f} MB; goal <= 150 MB: {'met' if rss <= 150 else 'NOT MET'}")

print(f"== one label with --values to a 1-bit PNG, {runs * 2} runs, beside --version (load average: {loadavg()})")
run(label, 0); run(version, 0)
lw, vw = [], []
for i in range(runs * 2):
    lw.append(run(label, 0))
    vw.append(run(version, 0))
med = lambda xs, k: statistics.median(x[k] for x in xs)
print(f"  --values label: median {med(lw, 0) * 1000:.1f} ms wall, {med(lw, 1) * 1000:.1f} ms CPU, {max(x[2] for x in lw):.0f} MB")
print(f"  --version:      median {med(vw, 0) * 1000:.1f} ms wall, {med(vw, 1) * 1000:.1f} ms CPU")
print(f"  goal <= 25 ms: {'met' if med(lw, 0) <= 0.025 else 'NOT MET'}")
print(f"== load average after: {loadavg()}")
PY
