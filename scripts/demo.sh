#!/usr/bin/env bash
# The demo company, a hardware shop of 3,000 items (README, "Try it").
# usage: scripts/demo.sh                      opens the window on it
#        scripts/demo.sh guias-print ARG...   runs guias-print on it instead
# In this order: checks that there is a display (for the window), installs
# what building and running guias needs (not the test tools), builds guias
# and guias-print, writes the demo database when it is missing or its
# generator has changed, and runs the program with a print service of its own
# whose one label queue keeps each job under build/demo/printed/ as PDF and
# PNG files (scripts/demo_print_service.py); the service stops with the program.
# GUIAS_DEMO_PROGRAMS=FOLDER takes the programs from a build folder that holds
# them already (app/guias, cli/guias-print) and installs and builds nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

program=guias
if [ "${1:-}" = guias-print ]; then
  program=guias-print
  shift
elif [ $# -gt 0 ]; then
  echo "usage: $0 [guias-print ARGUMENT...]" >&2
  exit 2
fi

if [ "$program" = guias ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
   [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "guias needs a display: run this on a desktop, or under a virtual one" \
       "(sudo apt-get install xvfb xauth) with: xvfb-run -a $0" >&2
  exit 1
fi

if [ -n "${GUIAS_DEMO_PROGRAMS:-}" ]; then
  build=$GUIAS_DEMO_PROGRAMS
else
  "$root/scripts/install-deps.sh" --demo
  # Its own build folder, without the tests: build/release stays as the test script configures it.
  build="$root/build/demo/build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DGUIAS_TESTS=OFF -DGUIAS_BENCH=OFF -DGUIAS_HEADER_CHECK=OFF | { grep '^-- guias:' || true; }
  cmake --build "$build" --parallel "$(nproc)" --target guias guias-print
fi

demo="$root/build/demo"
mkdir -p "$demo"
generator="$root/scripts/make_demo_db.py"
arguments=(--company shop)
db="$demo/shop.sqlite"
# The database is kept between runs and written again when the generator or
# its arguments change.
stamp=$(cat "$generator" <(echo "${arguments[*]}") | sha256sum | cut -d' ' -f1)
if [ ! -f "$db" ] || [ "$(cat "$db.stamp" 2>/dev/null)" != "$stamp" ]; then
  python3 "$generator" "$db.new" "${arguments[@]}"
  mv "$db.new" "$db"
  echo "$stamp" > "$db.stamp"
fi
cat > "$demo/guias.ini" <<INI
[Connection]
Driver=SQLite
File=$db
[Query]
Statement=SELECT ItemCode, ItemName, CodeBars, InvntryUom, OnHand FROM OITM ORDER BY ItemCode
[Printer]
Name=Etiquetas
INI

case $program in
  guias) executable="$build/app/guias" ;;
  guias-print) executable="$build/cli/guias-print" ;;
esac
GUIAS_CONFIG="$demo/guias.ini" exec python3 "$root/scripts/demo_print_service.py" "$demo/printed" -- \
  "$executable" "$@"
