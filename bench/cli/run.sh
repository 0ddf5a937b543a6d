#!/usr/bin/env bash
# guias-print against the gLabels batch command on the same 1,000 labels.
#
# usage: bench/cli/run.sh [BUILD_DIR]     (default build/release; build it with scripts/build.sh release)
#
# Writes a 10,000-item demo company database and takes every 9th item code
# (1,000 codes, one row each); the same 1,000 rows go to a CSV for the peer.
# hyperfine then times, as whole commands in one run:
#   - guias-print writing the 1,000 labels to one PDF,
#   - guias-print writing them as 1,000 black-and-white PNGs at 203 dpi,
#   - the same with --grey (8-bit grey PNGs, as it wrote them before),
#   - glabels-3-batch merging the CSV into bench/peers/guias_label.glabels (one PDF),
#   - the same PDF turned into 1,000 black-and-white 203 dpi PNGs by Ghostscript
#     (gs -sDEVICE=pngmono -r203), since the peer has no image output of its
#     own (PEER_PNG=0 leaves this slow one out).
# Every output is checked (page or file count, bit depth, text and barcode of
# one label) before its time is reported. RUNS (default 5) sets the runs per command.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
print="$build/cli/guias-print"
template="$root/bench/peers/guias_label.glabels"
runs=${RUNS:-5}
count=1000
[ -x "$print" ] || { echo "run.sh: no $print; build it first (scripts/build.sh release)" >&2; exit 2; }

# The peer and the tools that read outputs back; benchmarks only, so not in install-deps.
need=()
for tool in glabels-3-batch:glabels hyperfine:hyperfine pdfinfo:poppler-utils pdftoppm:poppler-utils \
            gs:ghostscript zbarimg:zbar-tools ZXingReader:zxing-cpp-tools; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi

work=$(mktemp -d /tmp/guias-clibench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"   # the peer's template reads items.csv from the working folder

python3 "$root/scripts/make_demo_db.py" demo.sqlite --rows 10000
python3 - "$count" <<'EOF'
import csv, sqlite3, sys
count = int(sys.argv[1])
db = sqlite3.connect("demo.sqlite")
rows = {r[0]: r for r in db.execute("SELECT ItemCode, ItemName, CodeBars FROM OITM")}
codes = ["A%06d" % (9 * n) for n in range(1, count + 1)]
assert all(c in rows for c in codes)
with open("codes.txt", "w") as f:
    f.write(" ".join(codes) + "\n")
with open("items.csv", "w", newline="", encoding="utf-8") as f:
    out = csv.writer(f, lineterminator="\n")
    out.writerow(["ItemCode", "ItemName", "CodeBars"])
    out.writerows(rows[c] for c in codes)
EOF
printf '[Connection]\nDriver=SQLite\nFile=%s\n' "$work/demo.sqlite" > guias.ini
export GUIAS_CONFIG="$work/guias.ini" QT_QPA_PLATFORM=offscreen
mkdir -p png grey peerpng

codes=$(cat codes.txt)
ours_pdf="$print $codes --pdf $work/ours.pdf"
ours_png="$print $codes --png $work/png/label --dpi 203"
ours_grey="$print $codes --png $work/grey/label --dpi 203 --grey"
peer_pdf="glabels-3-batch -o $work/peer.pdf $template"
peer_png="$peer_pdf >/dev/null 2>&1 && gs -q -dNOPAUSE -dBATCH -sDEVICE=pngmono -r203 -o $work/peerpng/label-%04d.png $work/peer.pdf"

# Label 500 of each output: its item code and CodeBars, as the CSV has them.
check_page=500
read -r want_code want_bars < <(python3 -c "
import csv; r = list(csv.DictReader(open('items.csv', encoding='utf-8')))[$check_page - 1]
print(r['ItemCode'], r['CodeBars'])")

fail() { echo "run.sh: $*" >&2; exit 1; }
check_pdf() {  # FILE: 1,000 pages; page 500 has the code, "CODIGO:" and a barcode that scans
  local pages text bars
  pages=$(pdfinfo "$1" | awk '/^Pages:/ {print $2}' || true)
  [ "$pages" = "$count" ] || fail "$1 has $pages pages, not $count"
  text=$(pdftotext -f $check_page -l $check_page "$1" - || true)
  grep -q "CODIGO:" <<<"$text" && grep -q "$want_code" <<<"$text" || fail "$1 page $check_page lacks CODIGO:/$want_code"
  pdftoppm -r 300 -png -f $check_page -l $check_page "$1" check
  bars=$(zbarimg -q --raw check-*.png 2>/dev/null || true); rm -f check-*.png
  [ "$bars" = "$want_bars" ] || fail "$1 page $check_page scans as '$bars', not '$want_bars'"
  echo "  $1: $pages pages; page $check_page: $want_code, barcode $bars"
}
check_png() {  # PREFIX NAME BITS: 1,000 files; label 500 has that bit depth and decodes to its CodeBars
  local files bars depth
  files=$(find "$(dirname "$1")" -name "$(basename "$1")-*.png" | wc -l)
  [ "$files" = "$count" ] || fail "$files PNGs under $1, not $count"
  depth=$(python3 -c "import sys; print(open(sys.argv[1], 'rb').read(25)[24])" "$1-$2.png")
  [ "$depth" = "$3" ] || fail "$1-$2.png has $depth bits a pixel, not $3"
  bars=$(ZXingReader -fast "$1-$2.png" 2>/dev/null | sed -n 's/^Text: *"\(.*\)"$/\1/p' || true)
  [ "$bars" = "$want_bars" ] || fail "$1-$2.png scans as '$bars', not '$want_bars'"
  echo "  $1-*.png: $files files; $(basename "$1")-$2.png: $depth-bit, barcode $bars"
}

echo "== outputs (checked before timing)"
bash -c "$ours_pdf" 2>err.txt || fail "guias-print --pdf failed: $(cat err.txt)"
check_pdf "$work/ours.pdf"
bash -c "$ours_png" 2>err.txt || fail "guias-print --png failed: $(cat err.txt)"
check_png "$work/png/label" $check_page 1
bash -c "$ours_grey" 2>err.txt || fail "guias-print --png --grey failed: $(cat err.txt)"
check_png "$work/grey/label" $check_page 8
bash -c "$peer_pdf" >/dev/null 2>err.txt || fail "glabels-3-batch failed: $(cat err.txt)"
check_pdf "$work/peer.pdf"
commands=(--command-name "guias-print, 1,000 labels to one PDF" "$ours_pdf"
          --command-name "guias-print, 1,000 labels to 1-bit PNGs at 203 dpi" "$ours_png"
          --command-name "guias-print --grey, 1,000 labels to 8-bit PNGs" "$ours_grey"
          --command-name "glabels-3-batch, 1,000 labels to one PDF" "$peer_pdf")
if [ "${PEER_PNG:-1}" != 0 ]; then
  bash -c "$peer_png" 2>err.txt || fail "gs -sDEVICE=pngmono failed: $(cat err.txt)"
  check_png "$work/peerpng/label" "$(printf %04d $check_page)" 1
  commands+=(--command-name "glabels-3-batch + gs -sDEVICE=pngmono -r203, 1,000 PNGs" "$peer_png")
fi

echo "== timing (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
hyperfine --warmup 1 --runs "$runs" --export-json times.json "${commands[@]}"
echo "== load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - <<'PY'
import json
results = json.load(open("times.json"))["results"]
print("\n== summary (seconds; CPU is user + system of the command and its children)")
for r in results:
    print(f"  {r['command']:<58} median {r['median']:7.3f}  min {r['min']:7.3f}  max {r['max']:7.3f}"
          f"  CPU {r['user'] + r['system']:7.3f}")
ours_pdf, ours_png, ours_grey, peer = results[:4]
def line(name, ours, theirs, goal):
    wall = theirs['median'] / ours['median']
    cpu = (theirs['user'] + theirs['system']) / (ours['user'] + ours['system'])
    print(f"  {name}: wall clock {wall:5.2f} × (median), {theirs['min'] / ours['min']:5.2f} × (best runs); "
          f"CPU {cpu:5.2f} ×" + ("" if wall >= goal else "   NOT MET"))
print("\n== peer ÷ ours")
line("PDF, glabels ÷ ours (goal ≥ 10)", ours_pdf, peer, 10)
if len(results) > 4:
    line("1-bit PNG, glabels + gs pngmono ÷ ours (goal ≥ 3)", ours_png, results[4], 3)
    line("8-bit PNG (--grey), glabels + gs pngmono ÷ ours", ours_grey, results[4], 0)
line("1-bit PNG against --grey, --grey ÷ 1-bit", ours_png, ours_grey, 0)
PY
