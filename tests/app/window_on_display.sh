#!/usr/bin/env bash
# Run under a virtual display: starts guias, waits for its window, prints the
# window's line of the X window tree, its class and whether it has an icon, saves a screenshot, and stops guias.
# usage: window_on_display.sh GUIAS SCREENSHOT.png   (GUIAS_CONFIG set by the caller)
set -u
"$1" &
pid=$!
line=""
for _ in $(seq 1 150); do
  line=$(xwininfo -root -tree 2>/dev/null | grep 'Guias desde SAP' | head -n 1)
  [ -n "$line" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
sleep 1  # let the window paint
# Read again: a window first mapped at 0,0 is centred a moment later.
[ -n "$line" ] && line=$(xwininfo -root -tree 2>/dev/null | grep 'Guias desde SAP' | head -n 1)
echo "window: $line"
# What a dock matches with the desktop entry, and whether the window carries an icon.
id=$(echo "$line" | awk '{print $1}')
if [ -n "$id" ]; then
  echo "class: $(xprop -id "$id" WM_CLASS)"
  xprop -id "$id" _NET_WM_ICON | grep -q 'Icon (' && echo "icon: yes" || echo "icon: no"
fi
import -window root "$2"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
