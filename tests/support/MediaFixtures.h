#pragma once

#include <QString>
#include <QStringList>

// Media clips for the engine tests, made on first use with ffmpeg and kept in
// QmTestEnvironment::DataDir() (several test processes may ask at once: one makes the clip,
// the others wait for it). Each returns the clip's path, or an empty text when it cannot be
// made here (ffmpeg or an encoder missing): the caller skips.
namespace QmMediaFixtures {
// 640 × 480 at 25 frames per second, H.264, with an AAC sine tone; 3 seconds, MP4.
QString VideoWithAudio();
// A 440 Hz sine tone at a constant level, 10 seconds, 16-bit PCM WAV: no video, no frame rate.
QString AudioTone();
// 64 KiB of pseudo-random bytes, the same on every run.
QString RandomBytes();
// The first half of VideoWithAudio: its index, written at the end, is missing.
QString TruncatedMp4();
// An AVI whose only stream is video of a codec no decoder knows.
QString Undecodable();
// 10 seconds of Matroska: a black 320 × 240 picture (FFV1, 5 frames a second); two audio
// streams, English titled "Main" with a 440 Hz tone and German with 1760 Hz (PCM); two
// subtitle streams, English "ENGLISH TEXT" and German "DEUTSCHER TEXT", each shown all along.
QString TracksClip();
// 4 seconds of Matroska: Theora video (160 × 120, 10 frames a second) with a 440 Hz Vorbis tone,
// or without it.
QString TheoraClip(bool withSound);
// A red 64 × 64 JPEG picture.
QString CoverPicture();
// A song: a 440 Hz tone of 10 seconds, MP3, with ID3 tags (title "Grüße aus Köln", artist
// "Die Band", album "Live", track 7 of 12) and CoverPicture, byte for byte, as its front cover.
QString TaggedSong();
// A clip called name made by ffmpeg with args (the output path is appended), for tests that need
// a clip of their own.
QString Clip(const QString& name, const QStringList& args);
} // namespace QmMediaFixtures
