#!/usr/bin/env bash
# Plays the same 1080p H.264 clip (with AAC audio) to its end with the engine's file player
# (PlayFileBench) and with gst-play-1.0, each timed as a whole process by /usr/bin/time -v in a
# private session (Xvfb, PulseAudio null sink), and reports CPU seconds and peak memory of
# both and the engine's ratio to gst-play-1.0 (medians of the runs).
#   bench/engine/play-file-bench.sh [BUILD_DIR] [--videosink FACTORY] [--runs N]
# Without --videosink both use autovideosink's choice; the clip is made once with ffmpeg and
# kept in BUILD_DIR/bench/engine.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build"
sink=""
runs=3
while (($#)); do
  case "$1" in
    --videosink) sink="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) build="$(cd "$1" && pwd)"; shift ;;
  esac
done
bench="$build/bench/engine/PlayFileBench"
[ -x "$bench" ] || { echo "build PlayFileBench first: cmake --build $build --target PlayFileBench" >&2; exit 1; }

clip="$build/bench/engine/clip-1080p-h264-10s.mp4"
if [ ! -f "$clip" ]; then
  ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=10 \
    -f lavfi -i sine=frequency=440:duration=10 -c:v libx264 -preset veryfast -pix_fmt yuv420p \
    -c:a aac -f mp4 "$clip.part"
  mv "$clip.part" "$clip"
fi

# shellcheck source=scripts/session.sh
source "$root/scripts/session.sh"
qm_session_start
work="$(mktemp -d)"
trap 'qm_session_stop; rm -rf "$work"' EXIT

engine_cmd=("$bench")
play_cmd=(gst-play-1.0 --no-interactive -q)
if [ -n "$sink" ]; then
  engine_cmd+=(--videosink "$sink")
  play_cmd+=("--videosink=$sink")
fi

# run NAME COMMAND…: appends "cpu-seconds peak-kB" of one run to $work/NAME
run() {
  local name="$1"; shift
  if ! /usr/bin/time -v -o "$work/time" "$@" "$clip" >"$work/log" 2>&1; then
    echo "$name failed:" >&2; cat "$work/log" "$work/time" >&2; exit 1
  fi
  awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {m=$2}
    END {printf "%.2f %d\n", u + s, m}' "$work/time" >>"$work/$name"
}

for ((i = 0; i < runs; i++)); do
  run engine "${engine_cmd[@]}"
  run gst-play "${play_cmd[@]}"
done

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
engine_cpu=$(cut -d' ' -f1 "$work/engine" | median)
engine_rss=$(cut -d' ' -f2 "$work/engine" | median)
play_cpu=$(cut -d' ' -f1 "$work/gst-play" | median)
play_rss=$(cut -d' ' -f2 "$work/gst-play" | median)

echo "1080p H.264 + AAC, 10 s, video sink: ${sink:-autovideosink}, median of $runs runs"
awk -v ec="$engine_cpu" -v er="$engine_rss" -v pc="$play_cpu" -v pr="$play_rss" 'BEGIN {
  printf "%-14s %12s %14s\n", "player", "cpu seconds", "peak RSS MiB"
  printf "%-14s %12.2f %14.1f\n", "engine", ec, er / 1024
  printf "%-14s %12.2f %14.1f\n", "gst-play-1.0", pc, pr / 1024
  printf "%-14s %12.3f %14.3f\n", "ratio", ec / pc, er / pr
}'
