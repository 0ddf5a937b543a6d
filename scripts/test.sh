#!/usr/bin/env bash
# Installs what the tests need, builds guias twice (normal and ASan+UBSan)
# and runs every test of both builds, then the Debian package installed and
# run as a user would, then each fuzz target for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

status=0
for kind in release asan; do
  echo "== build $kind"
  "$root/scripts/build.sh" "$kind"
  echo "== test $kind"
  ctest --test-dir "$root/build/$kind" --output-on-failure --timeout 300 -j "$(nproc)" || status=1
done
echo "== package (build, install, run from /usr/bin, remove)"
"$root/scripts/package-test.sh" || status=1
echo "== fuzz (ASan+UBSan, ${GUIAS_FUZZ_SECONDS:-30}s a target)"
"$root/scripts/fuzz.sh" "${GUIAS_FUZZ_SECONDS:-30}" || status=1
exit $status
