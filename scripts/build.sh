#!/usr/bin/env bash
# Configures and builds guias with a preset of CMakePresets.json.
# Usage: scripts/build.sh [release|asan|fuzz] [TARGET...]
# (default: release, every target; fuzz: the fuzz targets). The build goes to
# build/<preset>. Extra configure flags: GUIAS_CMAKE_FLAGS="-DGUIAS_BENCH=OFF".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-release}
shift || true
case "$preset" in
  release | asan | fuzz) ;;
  *) echo "usage: $0 [release|asan|fuzz] [TARGET...]" >&2; exit 2 ;;
esac
cd "$root"
# Configure's own chatter is dropped; its errors (on stderr) and the
# "guias: ..." summary line come through.
# shellcheck disable=SC2086
cmake --preset "$preset" ${GUIAS_CMAKE_FLAGS:-} | { grep '^-- guias:' || true; }
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build --preset "$preset" --parallel "$(nproc)" "${targets[@]}"
