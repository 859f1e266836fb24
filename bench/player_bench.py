#!/usr/bin/env python3
"""Plays clips to their ends with the whole program (QmPlayer, started as a user starts it) in
each renderer mode and with gst-play-1.0 --videosink=ximagesink, one after the other in the same
session, and prints per run: CPU seconds, peak RSS, frames rendered and dropped by the video
sink, start -> first frame, start -> first audio; then the hand-over time of a second start.

Frames and first frame/audio come from the sinks themselves: GStreamer's basesink debug lines
(GST_DEBUG=basesink:5, the same for both players), timestamped as they arrive. CPU and peak RSS
are the kernel's accounting of the finished process (wait4).

Run through bench/player-bench.sh, which makes the clips and the private session."""

import argparse
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import threading
import time

RENDER = re.compile(r"gst_base_sink_chain_unlocked:<([^>]+)> rendering object")
LATE = re.compile(r"gst_base_sink_chain_unlocked:<([^>]+)> buffer late, dropping")
EOS = re.compile(r"gst_base_sink_event:<([^>]+)> .*(?:eos|EOS)|got eos", re.IGNORECASE)
VIDEO_SINKS = {"videosink", "Video Renderer"}


def is_video(name):
    return name in VIDEO_SINKS or name.startswith("ximagesink")


class Run:
    def __init__(self):
        self.rendered = 0
        self.dropped = 0
        self.first_frame = None
        self.first_audio = None
        self.eos = threading.Event()
        self.audio_eos = False
        self.video_eos = False


def watch(stream, run, start, has_video, has_audio):
    for raw in stream:
        line = raw.decode("utf-8", "replace")
        now = time.monotonic() - start
        match = RENDER.search(line)
        if match:
            name = match.group(1)
            if is_video(name):
                run.rendered += 1
                if run.first_frame is None:
                    run.first_frame = now
            elif "pulse" in name and run.first_audio is None:
                run.first_audio = now
            continue
        match = LATE.search(line)
        if match and is_video(match.group(1)):
            run.dropped += 1
            continue
        if "gst_base_sink_event" in line and "eos" in line.lower():
            name = re.search(r":<([^>]+)>", line)
            if name and is_video(name.group(1)):
                run.video_eos = True
            elif name and "pulse" in name.group(1):
                run.audio_eos = True
            if (run.video_eos or not has_video) and (run.audio_eos or not has_audio):
                run.eos.set()


def play(command, env, seconds, has_video, has_audio, exits_itself):
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    run = Run()
    reader = threading.Thread(target=watch, args=(process.stderr, run, start, has_video,
                                                  has_audio), daemon=True)
    reader.start()
    if not exits_itself:
        if not run.eos.wait(seconds + 30):
            print("  (no end of stream seen: stopped)", file=sys.stderr)
        process.send_signal(signal.SIGTERM)
    try:
        _, status, usage = os.wait4(process.pid, 0)
    except ChildProcessError:
        status, usage = 0, None
    reader.join(5)
    return run, usage


def config_dir(vmr_type):
    folder = tempfile.mkdtemp(prefix="qm-bench-")
    os.makedirs(os.path.join(folder, "Tarnwick"))
    with open(os.path.join(folder, "Tarnwick", "QmPlayer.conf"), "w") as conf:
        conf.write("[FILTERS]\nVMRType=%d\n" % vmr_type)
    return folder


def fmt(value, scale=1000.0):
    return "%6.0f" % (value * scale) if value is not None else "     -"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("clips", nargs="+", help="NAME=PATH:video|audio")
    args = parser.parse_args()

    base = dict(os.environ, GST_DEBUG="basesink:5", GST_DEBUG_NO_COLOR="1")
    modes = [("QmPlayer default", 0), ("QmPlayer overlay", 1), ("QmPlayer VMR", 2)]
    print("%-10s %-18s %7s %8s %9s %8s %8s %8s" % (
        "clip", "player", "cpu s", "RSS MiB", "rendered", "dropped", "1st vid", "1st aud"))
    for entry in args.clips:
        name, rest = entry.split("=", 1)
        path, kind = rest.rsplit(":", 1)
        has_video = kind == "video"
        for _ in range(args.runs):
            players = []
            for label, vmr in modes:
                env = dict(base, XDG_CONFIG_HOME=config_dir(vmr))
                players.append((label, [args.program, path], env, False))
            players.append(("gst-play-1.0", ["gst-play-1.0", "--no-interactive", "-q",
                                             "--videosink=ximagesink", path], base, True))
            for label, command, env, exits in players:
                run, usage = play(command, env, args.seconds, has_video, True, exits)
                cpu = usage.ru_utime + usage.ru_stime if usage else 0
                rss = usage.ru_maxrss / 1024.0 if usage else 0
                print("%-10s %-18s %7.2f %8.1f %9d %8d %6s ms %6s ms" % (
                    name, label, cpu, rss, run.rendered, run.dropped,
                    fmt(run.first_frame).strip(), fmt(run.first_audio).strip()), flush=True)

    # A second start hands its file to the running copy and ends.
    env = dict(base, XDG_CONFIG_HOME=config_dir(1), GST_DEBUG="")
    first_path = args.clips[0].split("=", 1)[1].rsplit(":", 1)[0]
    first = subprocess.Popen([args.program, first_path], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(3)  # the bench, not a test: the first copy is up and playing
    times = []
    for _ in range(5):
        start = time.monotonic()
        subprocess.run([args.program, first_path], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)
        times.append((time.monotonic() - start) * 1000)
    times.sort()
    print("hand-over: second start -> gone, median of 5: %.0f ms (min %.0f, max %.0f)" % (
        times[2], times[0], times[-1]), flush=True)
    first.send_signal(signal.SIGTERM)
    try:
        first.wait(30)
    except subprocess.TimeoutExpired:
        print("  (the first copy did not end on SIGTERM: killed)", file=sys.stderr)
        first.kill()
        first.wait()


if __name__ == "__main__":
    main()
