#!/usr/bin/env bash
# guias-print against the gLabels batch command on the same 1,000 labels.
#
# usage: bench/cli/run.sh [BUILD_DIR]     (default build/release; build it with scripts/build.sh release)
#
# Writes a 10,000-item demo company database and takes every 9th item code
# (1,000 codes, one row each); the same 1,000 rows go to a CSV for the peer.
# hyperfine then times, as whole commands in one run:
#   - guias-print writing the 1,000 labels to one PDF,
#   - guias-print writing them as 1,000 PNGs at 203 dpi,
#   - glabels-3-batch merging the CSV into bench/peers/guias_label.glabels (one PDF),
# and, apart (PEER_PNG=0 skips it), the peer's PDF turned into 203 dpi PNGs by
# pdftoppm, since the peer has no image output of its own.
# Every output is checked (page or file count, text and barcode of one label)
# before its time is reported. RUNS (default 5) sets the runs per command.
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
            zbarimg:zbar-tools ZXingReader:zxing-cpp-tools; do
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
mkdir -p png peerpng

codes=$(cat codes.txt)
ours_pdf="$print $codes --pdf $work/ours.pdf"
ours_png="$print $codes --png $work/png/label --dpi 203"
peer_pdf="glabels-3-batch -o $work/peer.pdf $template"
peer_png="$peer_pdf && pdftoppm -r 203 -png $work/peer.pdf $work/peerpng/label"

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
check_png() {  # PREFIX NAME: 1,000 files; label 500 decodes to its CodeBars
  local files bars
  files=$(find "$(dirname "$1")" -name "$(basename "$1")-*.png" | wc -l)
  [ "$files" = "$count" ] || fail "$files PNGs under $1, not $count"
  bars=$(ZXingReader -fast "$1-$2.png" 2>/dev/null | sed -n 's/^Text: *"\(.*\)"$/\1/p' || true)
  [ "$bars" = "$want_bars" ] || fail "$1-$2.png scans as '$bars', not '$want_bars'"
  echo "  $1-*.png: $files files; $(basename "$1")-$2.png: barcode $bars"
}

echo "== outputs (checked before timing)"
bash -c "$ours_pdf" 2>err.txt || fail "guias-print --pdf failed: $(cat err.txt)"
check_pdf "$work/ours.pdf"
bash -c "$ours_png" 2>err.txt || fail "guias-print --png failed: $(cat err.txt)"
check_png "$work/png/label" $check_page
bash -c "$peer_pdf" >/dev/null 2>err.txt || fail "glabels-3-batch failed: $(cat err.txt)"
check_pdf "$work/peer.pdf"

echo "== timing (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
hyperfine --warmup 1 --runs "$runs" --export-json times.json \
  --command-name "guias-print, 1,000 labels to one PDF" "$ours_pdf" \
  --command-name "guias-print, 1,000 labels to PNGs at 203 dpi" "$ours_png" \
  --command-name "glabels-3-batch, 1,000 labels to one PDF" "$peer_pdf"
if [ "${PEER_PNG:-1}" != 0 ]; then
  hyperfine --runs 2 --export-json peer_png.json \
    --command-name "glabels-3-batch + pdftoppm -r 203, 1,000 PNGs" "$peer_png"
  check_png "$work/peerpng/label" "$(printf %04d $check_page)"  # pdftoppm pads page numbers
fi

python3 - <<'EOF'
import json, os, statistics
results = json.load(open("times.json"))["results"]
if os.path.exists("peer_png.json"):
    results += json.load(open("peer_png.json"))["results"]
print("\n== summary (seconds)")
for r in results:
    print(f"  {r['command']:<52} mean {r['mean']:7.3f}  median {r['median']:7.3f}  min {r['min']:7.3f}"
          f"  user+sys {r['user'] + r['system']:7.3f}")
ours_pdf, ours_png, peer = results[0], results[1], results[2]
def ratio(a, b, key):
    return b[key] / a[key]
print("\n== peer ÷ ours (goal: ≥ 10)")
for name, ours in (("PDF", ours_pdf), ("PNG", ours_png)):
    line = (f"  {name}: wall clock {ratio(ours, peer, 'median'):5.2f} × (median), "
            f"{ratio(ours, peer, 'min'):5.2f} × (best runs); CPU {(peer['user'] + peer['system']) / (ours['user'] + ours['system']):5.2f} ×")
    print(line + ("" if ratio(ours, peer, 'median') >= 10 else "   NOT MET"))
if len(results) > 3:
    print(f"  PNG against the peer's PDF turned into PNGs: {results[3]['median'] / ours_png['median']:5.2f} × (median)")
EOF
