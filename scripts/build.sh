#!/usr/bin/env bash
# Configures and builds QmPlayer into build/ (extra arguments go to the configure step;
# QM_WARNINGS_AS_ERRORS=ON in the environment fails the build on any warning, as CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DQM_WARNINGS_AS_ERRORS="${QM_WARNINGS_AS_ERRORS:-OFF}" "$@" >/dev/null
cmake --build build
