#!/usr/bin/env bash
# Builds guias, makes the demo company database and opens the window on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release guias

demo="$root/build/demo"
mkdir -p "$demo"
[ -f "$demo/company.sqlite" ] || python3 "$root/scripts/make_demo_db.py" "$demo/company.sqlite"
cat > "$demo/guias.ini" <<INI
[Connection]
Driver=SQLite
File=$demo/company.sqlite
[Query]
Statement=SELECT ItemCode, ItemName, CodeBars, InvntryUom, OnHand FROM OITM ORDER BY ItemCode
INI

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "guias needs a display: run this on a desktop, or under a virtual one with: xvfb-run -a $0" >&2
  exit 1
fi
GUIAS_CONFIG="$demo/guias.ini" exec "$root/build/release/app/guias"
