#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehavior-
# Sanitizer) in build/fuzz, runs each for SECONDS, then merges what added
# coverage into the checked-in corpus core/fuzz/corpus/<target>.
#
#   scripts/fuzz.sh [SECONDS [WORKERS]] [-- TARGET...]
#     SECONDS  per target, default 60; the targets run side by side
#     WORKERS  processes per target (libFuzzer -fork), default 2
# Findings land in build/fuzz/artifacts/<target>/; the script fails if any.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
workers=${2:-2}
targets=(lexer parser entry)
if [ "${3:-}" = "--" ]; then targets=("${@:4}"); fi
out=build/fuzz

cmake -S core -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DZARN_SANITIZE=address,undefined \
  -DZARN_FUZZERS=ON >/dev/null
ninja -C "$out" make_seeds "${targets[@]/%/_fuzzer}"

# Seeds: the golden cases and every Rust source of the project's tests.
mapfile -t sources < <(find core/tests/testdata tests examples \
  \( -name '*.txt' -o -name '*.rs' \) -size -64k -not -path '*/target/*' | sort)
rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds" "${sources[@]}"

pids=()
for t in "${targets[@]}"; do
  work="$out/corpus/$t"
  mkdir -p "$work" "$out/artifacts/$t" "core/fuzz/corpus/$t"
  cp -n core/fuzz/corpus/"$t"/* "$out/seeds/$t"/* "$work"/ 2>/dev/null || true
  "$out/${t}_fuzzer" "$work" -fork="$workers" -max_total_time="$seconds" \
    -timeout=5 -rss_limit_mb=2048 -max_len=16384 -print_funcs=0 \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$out/artifacts/$t/" >"$out/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

for t in "${targets[@]}"; do
  # Checked in: the seeds, plus at most $keep of the inputs that add coverage
  # beyond them (the largest first), so that the corpus stays small.
  keep=60
  merged="$out/merged/$t"
  rm -rf "$merged" && mkdir -p "$merged"
  cp "$out/seeds/$t"/* "$merged"/
  "$out/${t}_fuzzer" -merge=1 -max_len=16384 "$merged" \
    "core/fuzz/corpus/$t" "$out/corpus/$t" >"$out/$t.merge.log" 2>&1
  rm -f core/fuzz/corpus/"$t"/*
  cp "$out/seeds/$t"/* "core/fuzz/corpus/$t"/
  find "$merged" -type f -not -name 'seed-*' -size -4k -printf '%s %p\n' |
    sort -rn | head -n "$keep" | cut -d' ' -f2- |
    xargs -r cp -t "core/fuzz/corpus/$t"/
  last=$(grep -E '^#[0-9]+' "$out/$t.log" | tail -1 || true)
  findings=$(find "$out/artifacts/$t" -type f | wc -l)
  echo "$t: last status [$last]; corpus" \
    "$(ls "$out/corpus/$t" | wc -l) -> checked in $(ls "core/fuzz/corpus/$t" | wc -l)," \
    "findings $findings"
  [ "$findings" -eq 0 ] || status=1
done
exit "$status"
