#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get, runs the installed
# programs from a folder outside the source and build trees, and removes the
# package again. Needs root or sudo (it installs a package).
# Usage: scripts/package-test.sh [BUILD_FOLDER]   (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

"$root/scripts/build.sh" release guias guias-print
rm -f "$build"/guias_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/guias_*.deb)
echo "package-test: $(basename "$deb")"

# Debian's own checks, at their most talkative. Every tag fails the test
# except those the README's "The package and lintian" lists with its reason.
allowed=$(sed -n '/^### The package and lintian/,/^### /p' "$root/README.md" | sed -n 's/^- `\([a-z0-9+.-]*\)`.*/\1/p')
lintian_out=$(lintian -E -I --pedantic --tag-display-limit 0 "$deb" 2>&1) || true
tags=$(printf '%s\n' "$lintian_out" | sed -n 's/^[EWIPX]: guias[^:]*: \([^ ]*\).*/\1/p' | sort -u)
unexplained=$(comm -23 <(printf '%s\n' "$tags" | sed '/^$/d') <(printf '%s\n' "$allowed" | sort -u))
if [ -n "$unexplained" ]; then
  printf '%s\n' "$lintian_out" >&2
  echo "package-test: FAILED: lintian tags the README does not explain: $(echo $unexplained)" >&2
  exit 1
fi
echo "package-test: lintian -E -I --pedantic: $(printf '%s' "$tags" | grep -c . || true) tags, all explained in the README"

work=$(mktemp -d)
cleanup() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq guias >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
cd "$work"

fail() { echo "package-test: FAILED: $*" >&2; exit 1; }
check() { echo "package-test: $*"; }

[ "$(command -v guias-print)" = /usr/bin/guias-print ] || fail "guias-print is not installed in /usr/bin"
version=$(/usr/bin/guias-print --version) || fail "guias-print --version"
check "guias-print --version: $version"
version=$(/usr/bin/guias --version) || fail "guias --version"
check "guias --version: $version"

value='GUIAS-PKG 42'
/usr/bin/guias-print --values "ItemCode=PKG-1;ItemName=Etiqueta del paquete;CodeBars=$value" \
  --png "$work/label" --dpi 203 || fail "guias-print --png"
for reader in "zbarimg --quiet --raw -Sdisable -Scode39.enable" "ZXingReader -noscale -format Code39 -bytes"; do
  decoded=$($reader "$work/label-1.png" || true)
  [ "$decoded" = "$value" ] || fail "${reader%% *} reads the installed guias-print's 203 dpi label as '$decoded', not '$value'"
done
check "the 203 dpi label reads '$value' with zbarimg and ZXingReader"

python3 "$root/scripts/make_demo_db.py" "$work/company.sqlite" >/dev/null
cat > "$work/guias.ini" <<INI
[Connection]
Driver=SQLite
File=$work/company.sqlite
INI
line=$(env -u QT_QPA_PLATFORM GUIAS_CONFIG="$work/guias.ini" xvfb-run -a \
  "$root/tests/app/window_on_display.sh" /usr/bin/guias "$work/window.png" | grep '^window:' || true)
case "$line" in
  *"Guias desde SAP"*) check "the installed guias opened its window" ;;
  *) fail "the installed guias showed no window ($line)" ;;
esac

desktop-file-validate /usr/share/applications/org.guias.Guias.desktop || fail "desktop entry"
appstream-util validate-relax --nonet /usr/share/metainfo/org.guias.Guias.metainfo.xml >/dev/null ||
  fail "metainfo"
[ -f /usr/share/icons/hicolor/scalable/apps/org.guias.Guias.svg ] || fail "icon"
man -w guias-print >/dev/null && man -w guias >/dev/null || fail "man pages"
check "desktop entry, metainfo, icon and man pages are in place"
