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
# test that fails twice fails the run.
ctest --test-dir build --output-on-failure --timeout 300 -j2 --repeat until-pass:2 "$@"
