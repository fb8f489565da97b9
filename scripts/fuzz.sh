#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehavior-
# Sanitizer) in build/fuzz, runs each for SECONDS, then merges what added
# coverage into the checked-in corpus zarn-derive/core/fuzz/corpus/<target>.
#
#   scripts/fuzz.sh [SECONDS [WORKERS]] [-- TARGET...]
#     SECONDS  per target, default 60; the targets run side by side; 0 only
#              merges the last run's corpus into the checked-in one
#     WORKERS  processes per target (libFuzzer -fork), default 2
# Findings of the run land in build/fuzz/artifacts/<target>/ (crash-*,
# timeout-*, leak-*, oom-*); the script fails if there are any. Reproduce one
# with build/fuzz/<target>_fuzzer FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
workers=${2:-2}
targets=(lexer parser entry)
if [ "${3:-}" = "--" ]; then targets=("${@:4}"); fi
out=build/fuzz

cmake -S zarn-derive/core -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DZARN_SANITIZE=address,undefined \
  -DZARN_FUZZERS=ON >/dev/null
ninja -C "$out" make_seeds "${targets[@]/%/_fuzzer}"

# Seeds: the golden cases and every Rust source of the project's tests.
mapfile -t sources < <(find zarn-derive/core/tests/testdata tests examples \
  \( -name '*.txt' -o -name '*.rs' \) -size -64k -not -path '*/target/*' | sort)
rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds" "${sources[@]}"

pids=()
for t in "${targets[@]}"; do
  [ "$seconds" -gt 0 ] || break
  work="$out/corpus/$t"
  rm -rf "$out/artifacts/$t"
  mkdir -p "$work" "$out/artifacts/$t" "zarn-derive/core/fuzz/corpus/$t"
  cp -n zarn-derive/core/fuzz/corpus/"$t"/* "$out/seeds/$t"/* "$work"/ 2>/dev/null || true
  "$out/${t}_fuzzer" "$work" -fork="$workers" -max_total_time="$seconds" \
    -timeout=5 -rss_limit_mb=2048 -max_len=16384 -print_funcs=0 \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$out/artifacts/$t/" >"$out/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

for t in "${targets[@]}"; do
  # Checked in: at most $keep_seeds of the seeds that add coverage, plus at
  # most $keep of the inputs that add coverage beyond them (the largest under
  # a size bound first), so that the corpus stays at about a hundred files
  # per target. Both sets come from libFuzzer's merge.
  keep_seeds=70 keep=30
  seeds="$out/merged/$t.seeds" all="$out/merged/$t.all"
  rm -rf "$seeds" "$all" && mkdir -p "$seeds" "$all"
  "$out/${t}_fuzzer" -merge=1 -max_len=16384 "$seeds" "$out/seeds/$t" \
    >"$out/$t.merge.log" 2>&1
  cp "$seeds"/* "$all"/
  "$out/${t}_fuzzer" -merge=1 -max_len=16384 "$all" \
    "zarn-derive/core/fuzz/corpus/$t" "$out/corpus/$t" >>"$out/$t.merge.log" 2>&1
  # Inputs named finding-* are the fuzzers' past findings: always kept.
  find "zarn-derive/core/fuzz/corpus/$t" -type f -not -name 'finding-*' -delete
  pick() {  # pick COUNT: the largest files named on stdin, up to 16 KiB each
    while read -r f; do
      size=$(stat -c %s "$f")
      if [ "$size" -le 16384 ]; then echo "$size $f"; fi
    done | sort -rn | sed -n "1,${1}p" | cut -d' ' -f2- |
      xargs -r cp -t "zarn-derive/core/fuzz/corpus/$t"/
  }
  ls -d "$seeds"/* | pick "$keep_seeds"
  for f in "$all"/*; do
    if [ ! -e "$seeds/${f##*/}" ]; then echo "$f"; fi
  done | pick "$keep"

  last=$(grep -E '^#[0-9]+' "$out/$t.log" | tail -1 || true)
  findings=$(find "$out/artifacts/$t" -type f | wc -l)
  echo "$t: last status [$last]; corpus" \
    "$(ls "$out/corpus/$t" | wc -l) -> checked in $(ls "zarn-derive/core/fuzz/corpus/$t" | wc -l)," \
    "findings $findings"
  [ "$findings" -eq 0 ] || status=1
done
exit "$status"
