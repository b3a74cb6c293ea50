#!/usr/bin/env bash
# Runs the libFuzzer targets of build/fuzz (`make fuzz-build` builds them; `make fuzz` does both)
# over their seed corpora.
#   scripts/fuzz.sh [target...]        every target when none is named
#   FUZZ_RUNS=N      inputs per target (default 10,000,000)
#   FUZZ_SECONDS=S   stop each target after S seconds instead
#   FUZZ_JOBS=N      targets run side by side (default 1)
#   FUZZ_FORK=N      each target in N short-lived processes sharing one corpus
#   FUZZ_WORKERS=N   each target in N long-lived processes sharing one corpus (for a target that is
#                    slow to start, like the dispatcher: a process builds the client once)
#   FUZZ_FLAGS="..." further libFuzzer flags for every process, e.g. "-entropic=0"
# New inputs that reach new code go to build/fuzz/corpus/<target> (never into the repository's
# seeds); a crash, leak or sanitizer report stops the target, leaves the input in
# build/fuzz/findings/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
runs=${FUZZ_RUNS:-10000000}
seconds=${FUZZ_SECONDS:-0}
jobs=${FUZZ_JOBS:-1}
fork=${FUZZ_FORK:-0}
workers=${FUZZ_WORKERS:-0}
read -r -a flags <<<"${FUZZ_FLAGS:-}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

run_one() {
  local t=$1 log="$build/logs/$1.log" limit
  mkdir -p "$build/corpus/$t" "$build/findings" "$build/logs"
  if [ "$seconds" -gt 0 ]; then limit=(-max_total_time="$seconds"); else limit=(-runs="$runs"); fi
  [ -f "fuzz/$t.dict" ] && limit+=(-dict="fuzz/$t.dict")
  [ "$fork" -gt 0 ] && limit+=(-fork="$fork")
  limit+=("${flags[@]}")
  local start=$SECONDS status=0 root=$PWD
  if [ "$workers" -gt 0 ]; then
    # Each worker writes its own fuzz-N.log in the working folder; each stops at its share of runs.
    [ "$seconds" -gt 0 ] || limit=(-runs=$(((runs + workers - 1) / workers)) "${limit[@]:1}")
    rm -rf "$build/logs/$t.workers" && mkdir -p "$build/logs/$t.workers"
    (cd "$build/logs/$t.workers" && "$root/$build/bin/fuzz_$t" "${limit[@]/#-dict=/-dict=$root/}" \
      -jobs="$workers" -workers="$workers" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$root/$build/findings/$t-" "$root/$build/corpus/$t" \
      "$root/fuzz/corpus/$t") >"$log" 2>&1 || status=$?
    grep -q -E "ERROR|runtime error|property failed" "$build/logs/$t.workers"/fuzz-*.log && status=1
  else
    "$build/bin/fuzz_$t" "${limit[@]}" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  fi
  local executed stats=("$log")
  [ "$workers" -gt 0 ] && stats=("$build/logs/$t.workers"/fuzz-*.log)
  executed=$(cat "${stats[@]}" | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{n += $1} END {if (NR) print n}')
  # Fork mode prints no final statistics, only its progress lines "#N: cov: ...".
  [ -n "$executed" ] || executed=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    echo "fuzz_$t: ${executed:-?} inputs in $((SECONDS - start)) s, no finding"
  else
    echo "fuzz_$t: FAILED after $((SECONDS - start)) s (see $log and $build/findings/)"
    grep -m 3 -E "ERROR|runtime error|property failed" "$log" || true
  fi
  return "$status"
}

failed=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit "$failed"
