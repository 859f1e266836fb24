#!/usr/bin/env bash
# Installs what is missing, builds QmPlayer and runs every test inside a private session
# (X server, D-Bus, PulseAudio with a null sink). Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh
scripts/build.sh

echo "== formatting"
git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror

# shellcheck source=scripts/session.sh
source scripts/session.sh
qm_session_start
trap qm_session_stop EXIT

echo "== tests"
# Real playback on two cores: a test that misses a deadline under load gets one more run; a
# test that fails twice fails the run. A test that needed the second run is named at the end,
# so a flaky test is seen rather than hidden.
failed_log=build/Testing/Temporary/LastTestsFailed.log
failed_names() { [ -f "$failed_log" ] && cut -d: -f2- "$failed_log" | sort || true; }
if ctest --test-dir build --output-on-failure --timeout 300 -j2 "$@"; then
    exit 0
fi
first="$(failed_names)"
echo "== second run of the tests that failed"
status=0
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
exit "$status"
