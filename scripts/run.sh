#!/usr/bin/env bash
# Installs what is missing, builds QmPlayer and starts it with the given files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "$root/build/bin/QmPlayer" "$@"
