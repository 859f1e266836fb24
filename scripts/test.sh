#!/usr/bin/env bash
# Installs what is missing, builds QmPlayer and runs every test inside a private session
# (X server, D-Bus, PulseAudio with a null sink), then each fuzz target for a few seconds.
# Extra arguments go to ctest.
#
#   scripts/test.sh --sanitize [folder…]  builds into build-asan with ASan + UBSan and runs the
#                                         suites of those test folders (default: all but the
#                                         window tests of app); with engine among them, also
#                                         the engine's suites in build-tsan under TSan
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh

# shellcheck source=scripts/session.sh
source scripts/session.sh

if [ "${1:-}" = --sanitize ]; then
  shift
  if (($#)); then
    folders=("$@")
    labels=(-L "^($(IFS='|'; echo "${folders[*]}"))\$")
    targets=("${folders[@]/#/qm_tests_}")
  else
    folders=()
    labels=(-LE '^app$')
    targets=(all)
  fi
  cmake -S . -B build-asan -G Ninja -DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF \
    -DQM_WARNINGS_AS_ERRORS="${QM_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
  cmake --build build-asan --target "${targets[@]}"
  # Any finding ends the test that made it. Leaks of the libraries' own process-wide state are
  # suppressed by name in tests/lsan.supp; none of ours are.
  export ASAN_OPTIONS=detect_leaks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0
  qm_session_start
  trap qm_session_stop EXIT
  echo "== tests under ASan + UBSan"
  # A test may miss a playback deadline under the sanitizers' load and get a second run, but a
  # finding in any run fails the whole.
  ctest --test-dir build-asan --output-on-failure --timeout 600 -j2 --repeat until-pass:2 \
    "${labels[@]}"
  if grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' \
    build-asan/Testing/Temporary/LastTest.log; then
    echo "sanitizers: findings above" >&2
    exit 1
  fi
  if ((${#folders[@]})) && [[ " ${folders[*]} " != *" engine "* ]]; then
    exit
  fi
  cmake -S . -B build-tsan -G Ninja -DQM_SANITIZE_THREAD=ON -DQM_BUILD_BENCH=OFF \
    -DQM_WARNINGS_AS_ERRORS="${QM_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
  cmake --build build-tsan --target qm_tests_engine
  # Reports go to files and fail the run, not the test: a test may still get its second run
  # under the load. A fork without exec (the DVD volume's reader) starts no threads.
  reports="$root/build-tsan/tsan-reports"
  rm -rf "$reports" && mkdir -p "$reports"
  common="die_after_fork=0 report_signal_unsafe=0 exitcode=0"
  echo "== engine tests under ThreadSanitizer: data races"
  TSAN_OPTIONS="$common ignore_noninstrumented_modules=1 detect_deadlocks=0 \
suppressions=$root/tests/tsan.supp log_path=$reports/race" \
    ctest --test-dir build-tsan --output-on-failure --timeout 600 -j2 --repeat until-pass:2 \
    -L '^engine$'
  echo "== engine tests under ThreadSanitizer: lock order"
  TSAN_OPTIONS="$common second_deadlock_stack=1 suppressions=$root/tests/tsan-lock-order.supp \
log_path=$reports/lock" \
    ctest --test-dir build-tsan --output-on-failure --timeout 600 -j2 --repeat until-pass:2 \
    -L '^engine$'
  # Our locks are std::mutex and its kin; GStreamer's are GLib's, which never show as these.
  findings="$(cat "$reports"/race.* 2>/dev/null
    cat "$reports"/lock.* 2>/dev/null | awk -v RS='==================' \
      '/lock-order-inversion/ && /std::(recursive_)?mutex|lock_guard|unique_lock|condition_variable/')"
  if grep -q 'WARNING: ThreadSanitizer' <<<"$findings"; then
    printf '%s\n' "$findings"
    echo "ThreadSanitizer: findings above" >&2
    exit 1
  fi
  exit
fi

scripts/build.sh

echo "== formatting"
git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror

qm_session_start
trap qm_session_stop EXIT

echo "== tests"
# Real playback on two cores: a test that misses a deadline under load gets one more run; a
# test that fails twice fails the run. A test that needed the second run is named at the end,
# so a flaky test is seen rather than hidden.
failed_log=build/Testing/Temporary/LastTestsFailed.log
failed_names() { [ -f "$failed_log" ] && cut -d: -f2- "$failed_log" | sort || true; }
status=0
if ! ctest --test-dir build --output-on-failure --timeout 300 -j2 "$@"; then
    first="$(failed_names)"
    echo "== second run of the tests that failed"
    ctest --test-dir build --output-on-failure --timeout 300 -j1 --rerun-failed "$@" || status=$?
    again=""
    [ "$status" -ne 0 ] && again="$(failed_names)"
    flaky="$(comm -23 <(printf '%s\n' "$first") <(printf '%s\n' "$again") | sed '/^$/d')"
    if [ -n "$flaky" ]; then
        echo
        echo "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"
        echo "FLAKY: these tests failed on their first run and passed on the second:"
        printf 'FLAKY:   %s\n' $flaky
        echo "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"
    fi
    if [ -n "$again" ]; then
        echo "FAILED twice:"
        printf '  %s\n' $again
    fi
fi
((status == 0)) || exit "$status"

echo "== fuzzing (a few seconds each)"
scripts/fuzz.sh 5
