#!/usr/bin/env bash
# The whole program against gst-play-1.0 --videosink=ximagesink, in one private session
# (Xvfb, PulseAudio null sink): a 1080p H.264 + AAC clip, a 720p MPEG-4 + MP3 clip and an MP3
# file, each played to its end by QmPlayer in every renderer mode (default, overlay,
# windowless) and by gst-play-1.0; then the hand-over time of a second start. See
# player_bench.py for what is measured and how.
#   bench/player-bench.sh [BUILD_DIR] [--seconds N] [--runs N] [--screen WxHxD]
# The clips are made once with ffmpeg and kept in BUILD_DIR/bench/clips. The screen is large
# enough by default that a 1080p picture is shown at its own size by both players.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
seconds=20
runs=1
screen=2560x1600x24
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --screen) screen="$2"; shift 2 ;;
    *) build="$(cd "$1" && pwd)"; shift ;;
  esac
done
program="$build/bin/QmPlayer"
[ -x "$program" ] || { echo "build QmPlayer first: cmake --build $build" >&2; exit 1; }

clips="$build/bench/clips"
mkdir -p "$clips"
# make NAME FFMPEG-ARGS…: the clip NAME, made once
make() {
  local out="$clips/$1"; shift
  if [ ! -f "$out" ]; then
    ffmpeg -loglevel error -y "$@" "$out.part.${out##*.}"
    mv "$out.part.${out##*.}" "$out"
  fi
  echo "$out"
}
v1080=$(make "1080p-h264-aac-${seconds}s.mp4" -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$seconds" \
  -f lavfi -i "sine=frequency=440:duration=$seconds" -c:v libx264 -preset veryfast \
  -pix_fmt yuv420p -c:a aac)
v720=$(make "720p-mpeg4-mp3-${seconds}s.avi" -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=$seconds" \
  -f lavfi -i "sine=frequency=440:duration=$seconds" -c:v mpeg4 -q:v 4 -c:a libmp3lame)
a=$(make "tone-${seconds}s.mp3" -f lavfi -i "sine=frequency=440:duration=$seconds" -c:a libmp3lame)

# shellcheck source=scripts/session.sh
source "$root/scripts/session.sh"
QM_SCREEN="$screen" qm_session_start
trap qm_session_stop EXIT
echo "screen $screen, ${seconds} s clips, $(nproc) cores"
python3 "$root/bench/player_bench.py" --program "$program" --seconds "$seconds" --runs "$runs" \
  "1080p=$v1080:video" "720p=$v720:video" "audio=$a:audio"
