#!/usr/bin/env bash
# Opens the window on the demo company, a hardware shop of 3,000 items (README,
# "Try it"). In this order: checks that there is a display, installs what
# building and running guias needs (not the test tools), builds guias alone,
# writes the demo database when it is missing or its generator has changed,
# and starts the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "guias needs a display: run this on a desktop, or under a virtual one" \
       "(sudo apt-get install xvfb xauth) with: xvfb-run -a $0" >&2
  exit 1
fi

"$root/scripts/install-deps.sh" --demo
# Its own build folder, without the tests: build/release stays as the test script configures it.
build="$root/build/demo/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGUIAS_TESTS=OFF -DGUIAS_BENCH=OFF -DGUIAS_HEADER_CHECK=OFF | { grep '^-- guias:' || true; }
cmake --build "$build" --parallel "$(nproc)" --target guias

demo="$root/build/demo"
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
INI

GUIAS_CONFIG="$demo/guias.ini" exec "$build/app/guias"
