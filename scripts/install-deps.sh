#!/usr/bin/env bash
# Installs everything guias needs to build, run and test on Debian 12.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev ccache
  # Qt 6 with the SQL drivers we use
  qt6-base-dev qt6-base-dev-tools libqt6sql6-odbc libqt6sql6-sqlite libgl-dev
  # ODBC: driver manager, FreeTDS (SQL Server) and SQLite drivers
  unixodbc unixodbc-dev tdsodbc freetds-bin freetds-doc libsqliteodbc sqlite3
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3
  # fonts: "Arial" resolves to the metric-compatible Liberation Sans
  fonts-liberation fontconfig
  # a display for the window test, printing and label checks
  xvfb xauth cups cups-client cups-bsd cups-filters poppler-utils zbar-tools zxing-cpp-tools
  hyperfine zint imagemagick
  fonts-wine x11-utils  # the window: Wine's Tahoma; xwininfo for its test on a display
  qt6-base-private-dev libcups2-dev  # printer layer: QPrintDevice, CUPS client library
)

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
