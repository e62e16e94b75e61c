#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_SECONDS (default 20) on a copy of its seed
# corpus in a temporary directory, so a run never grows the committed corpus.
# An input that breaks a property is kept in BUILD_DIR/fuzz-artifacts/.
# Usage: fuzz/run.sh BUILD_DIR [TARGET...]   (targets named as corpus/ names them)
set -uo pipefail
build=$(cd "${1:?usage: fuzz/run.sh BUILD_DIR [TARGET...]}" && pwd)
shift
seconds=${FUZZ_SECONDS:-20}
here=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then targets=("$@"); else
  targets=()
  for dir in "$here"/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
for source in "$here"/fuzz_*.cpp; do
  name=$(basename "$source" .cpp); name=${name#fuzz_}
  [ -d "$here/corpus/$name" ] || { echo "fuzz_$name has no seed corpus in fuzz/corpus/$name"; exit 1; }
done

# Sanitizer reports end the run; set by `make fuzz`, defaults when run by hand.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../tools/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen

# One target a core at a time: each still gets its FUZZ_SECONDS of a core.
run_one() {
  local name=$1
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$work/$name" >"$work/$name.log" 2>&1
  echo $? >"$work/$name.status"
}
for name in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$name" ] || { echo "missing $build/fuzz/fuzz_$name"; exit 1; }
  cp -r "$here/corpus/$name" "$work/$name"
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
  run_one "$name" &
done
wait

failed=()
for name in "${targets[@]}"; do
  echo "== fuzz_$name for ${seconds}s"
  log="$work/$name.log"
  if [ "$(cat "$work/$name.status")" = 0 ]; then
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" | sed 's/^/   /'
    echo "   corpus: $(ls "$here/corpus/$name" | wc -l) seeds, $(ls "$work/$name" | wc -l) after the run"
  else
    tail -n 80 "$log"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FUZZ FAILED: ${failed[*]} (inputs in $artifacts)"
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets held their properties"
