#!/usr/bin/env bash
# Builds the libFuzzer targets of the parsers into build-fuzz/ (clang, ASan + UBSan) and runs
# each for a while.
#
#   scripts/fuzz.sh [--jobs N] [seconds] [target…]   each target for that long (default 60 s)
#   scripts/fuzz.sh [--jobs N] --runs N [target…]    each target for N executions
#   scripts/fuzz.sh [--jobs N] --long [target…]      each target until 10 million executions, or
#                                                    until its coverage has not grown for an hour
#
# --jobs runs libFuzzer's fork mode over N processes (--long: as many as the machine has cores,
# unless given); without it a target runs in one process. A run stops at its first finding, but
# the long run goes on past findings and counts them. The corpus of a target grows in
# build-fuzz/corpus/<target>, seeded from fuzz/corpus/<target> and, for the hand-over block and
# the DVD reader, from seeds made here. A crash, leak, timeout or broken property leaves its
# input in build-fuzz/artifacts/ and fails the script. build-fuzz/summary.md gives executions,
# coverage and findings per target, as run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

limit=(-max_total_time=60)
jobs=0
long=0
# Coverage that has not grown for this long ends a long run.
stall=3600
while (($#)); do
  case "$1" in
  --jobs) jobs="$2"; shift 2 ;;
  --runs) limit=(-runs="$2"); shift 2 ;;
  --long) long=1; limit=(-runs=10000000); shift ;;
  *) [[ "$1" =~ ^[0-9]+$ ]] || break; limit=(-max_total_time="$1"); shift ;;
  esac
done
[[ "$jobs" =~ ^[0-9]+$ ]] || { echo "fuzz: --jobs takes a number" >&2; exit 2; }
((long && !jobs)) && jobs="$(nproc)"
all=(ShortCutTextFuzz UserGraphTextFuzz PlayListFileFuzz SettingsFileFuzz LanguageFileFuzz
  HandoverBlockFuzz SsaScriptFuzz DVDVolumeFuzz)
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")

build=build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQM_FUZZ=ON -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target qm_fuzz

seeds="$root/$build/seeds"
mkdir -p "$seeds/HandoverBlockFuzz" "$seeds/DVDVolumeFuzz"
# Hand-over blocks hold 0 bytes, so they are made here rather than kept in git.
printf '/home/user/clip.avi\0\0' >"$seeds/HandoverBlockFuzz/one"
printf '/a b/\xc3\xa9t\xc3\xa9.mkv\0relative.mp3\0/media/dvd/VIDEO_TS/VIDEO_TS.IFO\0\0' \
  >"$seeds/HandoverBlockFuzz/three"
printf '\0' >"$seeds/HandoverBlockFuzz/empty"
printf '/no/end\0' >"$seeds/HandoverBlockFuzz/unterminated"
printf '\xff\xfe\0\0trailing' >"$seeds/HandoverBlockFuzz/invalid-utf8"
# DVD seeds: the information files of the test disc, whole and cut short.
if [ ! -s "$seeds/DVDVolumeFuzz/disc" ]; then
  disc="$(mktemp -d)"
  sh tests/engine/make-test-dvd.sh "$disc/dvd" >/dev/null
  python3 - "$disc/dvd/VIDEO_TS" "$seeds/DVDVolumeFuzz" <<'PY'
import struct, sys
folder, out = sys.argv[1], sys.argv[2]
vmg = open(folder + "/VIDEO_TS.IFO", "rb").read()
vts = open(folder + "/VTS_01_0.IFO", "rb").read()
def seed(name, a, b):
    open(out + "/" + name, "wb").write(struct.pack("<I", len(a)) + a + b)
seed("disc", vmg, vts)
seed("short-vmg", vmg[:2048], vts)
seed("short-vts", vmg, vts[:4096])
PY
  rm -rf "$disc"
fi

declare -A maxlen=([DVDVolumeFuzz]=65536 [SettingsFileFuzz]=16384 [LanguageFileFuzz]=16384
  [PlayListFileFuzz]=16384 [SsaScriptFuzz]=16384)
# libdvdread asks for absurd sizes on damaged files and copes when it gets none, as glibc gives.
declare -A extra=([DVDVolumeFuzz]="-malloc_limit_mb=8192")
# The DVD target forks a child for every input, and a fork costs in proportion to the memory
# the parent has touched: ASan's quarantine of freed memory (256 MB by default) is kept at 16 MB,
# still far more than one input frees, so a use after free within an input is still caught.
# Qt is built without frame pointers, so past the first frames inside Qt the sanitizer's fast
# unwinder reads stray values: nearly every allocation stack it keeps is new, and its stack store
# grew by about 1.5 KB an input (a play-list run passed 2 GB before 3 million inputs) and took a
# quarter of the time. The targets that allocate mostly in Qt keep the three innermost frames,
# which also name the library of a leak for fuzz/lsan.supp; for a full report of a finding, run
# its input alone.
qt=":malloc_context_size=3"
declare -A asan=([DVDVolumeFuzz]=":allocator_may_return_null=1:quarantine_size_mb=16"
  [PlayListFileFuzz]=$qt [SettingsFileFuzz]=$qt [LanguageFileFuzz]=$qt [SsaScriptFuzz]=$qt)
declare -A dict=([ShortCutTextFuzz]=TextForm [UserGraphTextFuzz]=TextForm
  [SettingsFileFuzz]=SettingsFileFuzz [LanguageFileFuzz]=LanguageFileFuzz
  [SsaScriptFuzz]=SsaScriptFuzz)

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions="$root/fuzz/lsan.supp":print_suppressions=0
mode=()
if ((jobs)); then
  # A short run stops at the first finding, as a single process does; a long one counts them.
  mode=(-fork="$jobs" -ignore_crashes=$long -ignore_timeouts=$long -ignore_ooms=$long)
fi

# The latest progress line of a log: "executions coverage features corpus".
progress() {
  grep -E '^#[0-9]+:?[[:space:]].*cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "$1" | tail -n 1 |
    sed -E 's/^#([0-9]+):?[[:space:]].*cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/\1 \2 \3 \4/'
}

# Runs the fuzzer "$@" into log in a session of its own, so that it and its forks stop together:
# when it ends, or in a long run when its coverage has not grown for $stall seconds. The stop is
# SIGTERM, libFuzzer's graceful exit: in fork mode the parent waits for its jobs through system(),
# which ignores SIGINT.
fuzz() {
  local log="$1" pid cov="" grown=$SECONDS now
  shift
  setsid "$@" >"$log" 2>&1 &
  pid=$!
  trap 'kill -TERM -- -$pid 2>/dev/null' INT TERM
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    ((long)) && [ ! -e "$log.stop" ] || continue
    read -r _ now _ _ < <(progress "$log"; echo) || true
    if [ "$now" != "$cov" ]; then
      cov="$now"
      grown=$SECONDS
    elif ((SECONDS - grown >= stall)); then
      echo "coverage has not grown for $stall s" >"$log.stop"
      kill -TERM -- -"$pid" 2>/dev/null || true
    fi
  done
  trap - INT TERM
  local rc=0
  wait "$pid" || rc=$?
  # Stopped here for want of growth: the run is done, not failed.
  [ -e "$log.stop" ] && rc=0
  return "$rc"
}

summary="$build/summary.md"
{
  echo "| target | executions | coverage (cov) | features (ft) | corpus | findings | seconds |"
  echo "|---|---|---|---|---|---|---|"
} >"$summary"
failed=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  options=("${mode[@]}" "${limit[@]}" -max_len="${maxlen[$t]:-4096}" -timeout=10
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -n "${dict[$t]:-}" ] && options+=(-dict="fuzz/dict/${dict[$t]}.dict")
  [ -n "${extra[$t]:-}" ] && options+=(${extra[$t]})
  sources=()
  for d in "fuzz/corpus/$t" "$seeds/$t"; do [ -d "$d" ] && sources+=("$d"); done
  echo "== fuzz $t"
  log="$build/$t.log"
  rm -f "$log.stop"
  before=$(find "$artifacts" -type f | wc -l)
  start=$SECONDS
  ok=1
  ASAN_OPTIONS="detect_leaks=1${asan[$t]:-}" fuzz "$log" "$build/fuzz/$t" "${options[@]}" \
    "$corpus" "${sources[@]}" || ok=0
  findings=$(($(find "$artifacts" -type f | wc -l) - before))
  ((findings)) && ok=0
  read -r runs cov ft corp < <(progress "$log"; echo) || true
  # A single process reports its executions at the end; fork mode in its progress lines (its own
  # final count is of the parent, which runs none).
  ((jobs)) || runs=$(sed -nE 's/^stat::number_of_executed_units: ([0-9]+)/\1/p' "$log" | tail -n 1)
  runs="${runs:-?}"
  echo "| $t | $runs | ${cov:-?} | ${ft:-?} | ${corp:-?} | $findings | $((SECONDS - start)) |" \
    >>"$summary"
  if ((ok)); then
    echo "executions $runs, coverage ${cov:-?}, features ${ft:-?}, corpus ${corp:-?}$(
      [ -e "$log.stop" ] && echo ", stopped: $(cat "$log.stop")")"
  else
    tail -n 60 "$log"
    failed+=("$t")
  fi
done
cat "$summary"
if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]} (inputs in $build/artifacts)" >&2
  exit 1
fi
