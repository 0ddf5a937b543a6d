#!/usr/bin/env bash
# Installs what guias needs on Debian 12.
# usage: install-deps.sh [--demo]
#   --demo  what building and running guias needs (scripts/demo.sh)
#   (none)  that, and the tools of the tests, benchmarks and fuzzers (scripts/test.sh)
# Idempotent: packages already present are left alone.
set -euo pipefail

# Building and running guias.
build_and_run=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # Qt 6 with the SQL drivers we use: SQL Server through FreeTDS's ODBC driver, SQLite
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6sql6-odbc libqt6sql6-sqlite libgl-dev tdsodbc
  # fonts: "Arial" resolves to the metric-compatible Liberation Sans
  fonts-liberation fontconfig
  fonts-wine  # the window: Wine's Tahoma
  qt6-translations-l10n  # Qt's own buttons in the desktop's language
  libcups2-dev  # printer layer: queues, drivers (PPDs) and jobs through the CUPS client library
  zlib1g-dev  # gzip-compressed label layout documents
  libsqlite3-dev unixodbc-dev  # the item query's limits: SQLite's progress handler, ODBC's cancel
  libgnutls28-dev  # the SQL Server certificate's purpose, checked in the ODBC driver's place
  libzint-dev  # symbologies other than Code 39 on layouts of the user's own
  zlib1g-dev  # black-and-white PNG pages compressed directly
  python3  # the demo database's generator
  # the demo's own print service (scripts/demo_print_service.py): CUPS's
  # scheduler run as the user with its socket backend (both in cups), its
  # client tools, and the jobs drawn as PNG files
  cups cups-client poppler-utils
  file  # the Debian package of the demo's build (cpack, README "Install")
)

# Testing, benchmarking and fuzzing it.
tests=(
  git clang libclang-rt-14-dev ccache
  # ODBC: driver manager, FreeTDS's tools, the SQLite ODBC driver
  unixodbc unixodbc-dev freetds-bin freetds-doc libsqliteodbc sqlite3
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # a display for the window test, printing and label checks
  xvfb xauth cups cups-client cups-bsd cups-filters poppler-utils zbar-tools zxing-cpp-tools
  # driverless printing fixtures: an IPP Everywhere printer and a printer
  # application for label printers, each run in a namespace of its own
  cups-ipp-utils lprint dbus-daemon  # their DNS-SD client wants a message bus: a private one
  dmtx-utils  # a second DataMatrix reader beside ZXingReader (zbarimg reads none)
  hyperfine zint imagemagick
  glabels glabels-data  # a designer's own output of the same layouts, and its document format's DTD
  x11-utils  # xwininfo for the window's test on a display
  appstream-util desktop-file-utils lintian  # the installed package's checks
)

case "${1:-}" in
  --demo) packages=("${build_and_run[@]}") ;;
  "") packages=("${build_and_run[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 [--demo]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
# CUPS installs a system service; the tests start a private one instead.
