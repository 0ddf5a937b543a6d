#!/usr/bin/env bash
# The window's whole-process start-up at 1,000,000 items, on a virtual display
# (Xvfb): from starting guias until its window has painted on the display,
# and until the first search, typed at that moment, has been answered (the
# keystroke handled, the search step with it, however far the lookup copies
# have been sorted). Beside it, in the same run and on the same file, the
# sqlite3 shell running the window's SELECT into /dev/null.
#
# usage: bench/app/startup.sh [BUILD_DIR]   (default build/release; scripts/build.sh release guias guias_startup_probe)
#   RUNS (default 3) runs of each mode; MODES (default "barcode code description"): the search mode the first
#   keystroke is typed in (barcode is the window's own; the others are chosen first, a click on their button).
#
# A small library loaded into guias (LD_PRELOAD, bench/app/startup_probe.cpp)
# notes the times from inside and types the key as a user would; the process
# is the installed program's own, with nothing else changed. CPU times are the
# process's user + system time.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
guias="$build/app/guias"
probe="$build/bench/app/libguias_startup_probe.so"
for file in "$guias" "$probe"; do
  [ -e "$file" ] || { echo "startup.sh: no $file; scripts/build.sh release guias guias_startup_probe" >&2; exit 2; }
done
for tool in xvfb-run sqlite3; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is not installed" >&2; exit 2; }
done

db=/tmp/guias-bench-1m.sqlite   # the same file as the erp and app benchmarks
[ -f "$db" ] || python3 "$root/scripts/make_demo_db.py" "$db" --rows 1000000
statement="SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode"
work=$(mktemp -d /tmp/guias-startup.XXXXXX)
trap 'rm -rf "$work"' EXIT
printf '[Connection]\nDriver=SQLite\nFile=%s\n[Query]\nStatement=%s\n' "$db" "$statement" > "$work/guias.ini"

export GUIAS="$guias" PROBE="$probe" DB="$db" STATEMENT="$statement" GUIAS_CONFIG="$work/guias.ini"
export RUNS="${RUNS:-3}" MODES="${MODES:-barcode code description}"
xvfb-run -a -s "-screen 0 1280x1024x24" python3 - <<'PY'
import os, statistics, subprocess, sys, time

# The mode's radio button (none: the window's own) and the key typed in it.
MODES = {"barcode": ("", "8"), "code": ("RadioButton1", "9"), "description": ("RadioButton2", "t")}

def cpu(rusage):
    return rusage.ru_utime + rusage.ru_stime

def run_guias(mode):
    button, key = MODES[mode]
    env = dict(os.environ, LD_PRELOAD=os.environ["PROBE"], GUIAS_PROBE_MODE=button, GUIAS_PROBE_TEXT=key)
    env.pop("QT_QPA_PLATFORM", None)  # the virtual display's own platform
    start = time.monotonic()
    process = subprocess.Popen([os.environ["GUIAS"]], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = process.stderr.read().decode(errors="replace")
    _, status, rusage = os.wait4(process.pid, 0)
    ended = time.monotonic()
    notes = {}
    for line in err.splitlines():
        if line.startswith("probe: "):
            _, event, when = line.split()
            notes[event] = float(when)
    if status != 0 or "answered" not in notes:
        sys.exit(f"startup.sh: guias ended with status {status} before answering:\n{err}")
    return {"shown": notes["shown"] - start, "answered": notes["answered"] - start,
            "search": notes["answered"] - notes["typing"], "search_cpu": notes["search_cpu"],
            "shown_cpu": notes["shown_cpu"],
            "exit": ended - start, "cpu": cpu(rusage)}

def run_shell():
    start = time.monotonic()
    with open(os.devnull, "w") as null:
        process = subprocess.Popen(["sqlite3", os.environ["DB"], os.environ["STATEMENT"]], stdout=null)
        _, status, rusage = os.wait4(process.pid, 0)
    if status != 0:
        sys.exit("startup.sh: the sqlite3 shell failed")
    return {"wall": time.monotonic() - start, "cpu": cpu(rusage)}

def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])

modes = os.environ["MODES"].split()
runs = int(os.environ["RUNS"])
print(f"== load average at the start: {load()}")
results = {mode: [] for mode in modes}
shell = []
for run in range(runs):
    shell.append(run_shell())
    print(f"  run {run + 1}: sqlite3 shell {shell[-1]['wall']:.2f} s (CPU {shell[-1]['cpu']:.2f} s)", flush=True)
    for mode in modes:
        r = run_guias(mode)
        results[mode].append(r)
        print(f"  run {run + 1}: {mode:<11} shown {r['shown']:.2f} s (window thread CPU {r['shown_cpu']:.2f} s), "
              f"first search answered {r['answered']:.2f} s "
              f"(the search {1000 * r['search']:.0f} ms, its thread's CPU {1000 * r['search_cpu']:.1f} ms), "
              f"process CPU {r['cpu']:.2f} s", flush=True)
print(f"== load average at the end: {load()}")

med = lambda rows, key: statistics.median(row[key] for row in rows)
peer = med(shell, "wall")
print(f"\n== medians of {runs} runs (seconds from the start of the process)")
print(f"  sqlite3 shell, the same SELECT into /dev/null: {peer:.2f} (CPU {med(shell, 'cpu'):.2f})")
for mode in modes:
    rows = results[mode]
    print(f"  {mode:<11} window shown {med(rows, 'shown'):.2f} ({med(rows, 'shown') / peer:.1f} × the shell; "
          f"the window thread's CPU until then {med(rows, 'shown_cpu'):.2f}, "
          f"{med(rows, 'shown_cpu') / med(shell, 'cpu'):.2f} × the shell's), "
          f"first search answered {med(rows, 'answered'):.2f} ({med(rows, 'answered') / peer:.1f} × the shell; "
          f"the search itself {1000 * med(rows, 'search'):.0f} ms, CPU {1000 * med(rows, 'search_cpu'):.1f} ms), "
          f"process CPU {med(rows, 'cpu'):.2f}")
PY
