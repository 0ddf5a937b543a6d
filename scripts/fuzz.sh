#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# bounded time from its checked-in seed corpus.  Usage: scripts/fuzz.sh [seconds]
# One input may take 30 s: the instrumented build runs the largest built
# layouts several times slower than a release build does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
dir="$root/build/fuzz"
"$root/scripts/build.sh" fuzz

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export QT_QPA_PLATFORM=offscreen
status=0
for target in "$dir"/tests/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  seeds="$root/tests/fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  # The layout reader starts from the example documents too.
  if [ "$name" = layout_reader ]; then cp "$root"/examples/*.glabels "$work"/; fi
  # A dictionary of the input's words, where the target has one, lets it build structure.
  dict=()
  [ -f "$root/tests/fuzz/dictionaries/$name.dict" ] && dict=(-dict="$root/tests/fuzz/dictionaries/$name.dict")
  echo "== fuzz $name for ${seconds}s"
  if ! (cd "$work" && "$target" "${dict[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
          -artifact_prefix="$work/" "$work" 2>"$work/log.txt"); then
    status=1
    tail -40 "$work/log.txt"
    echo "fuzz $name: failure; the input is in $work (copy it into $seeds once fixed)"
  else
    grep -E "^(Done|#[0-9]+ +DONE)" "$work/log.txt" | tail -1 || true
    rm -rf "$work"
  fi
done
exit $status
