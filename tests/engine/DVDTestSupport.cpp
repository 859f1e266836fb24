/*
 * Supplies the DVD tests with a disc to play and with two probes that measure what a playing
 * pipeline puts out. The disc is built by a shell script on first use and found in the data folder
 * afterwards; an empty string tells the caller that it could not be made. Both probes hang on a
 * pad: GStreamer's streaming thread runs their callbacks, which leave a result in members under a
 * lock, and the test thread reads it from there. They only look, letting the buffers go on
 * unchanged. Each holds its own reference to the pad until its destructor has taken the probe off.
 */
#include "tests/engine/DVDTestSupport.h"

#include "tests/support/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gst/audio/audio.h>
#include <gst/video/video.h>

#include <cmath>

QString TestDVDFolder(TQmTestDisc disc)
{
    const QString folder = QmTestEnvironment::DataDir()
        + (disc == tdPal ? QStringLiteral("/testdvd-pal") : QStringLiteral("/testdvd"));
    const QString ifo = folder + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO");
    // The information file stands for the whole disc: if it is there, the script is not run again.
    if (QFile::exists(ifo))
        return folder;
    // Made aside and moved into place, so test processes running side by side never see half
    // a disc.
    QTemporaryDir work(QmTestEnvironment::DataDir() + QStringLiteral("/testdvd-XXXXXX"));
    const QString made = work.path() + QStringLiteral("/disc");
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments { QStringLiteral(QM_SOURCE_DIR "/tests/engine/make-test-dvd.sh"), made };
    if (disc == tdPal)
        arguments << QStringLiteral("pal");
    script.start(QStringLiteral("/bin/sh"), arguments);
    // Building may take two minutes at most. A timeout, a shell that does not start or a non-zero
    // exit code gives the empty string, on which QM_REQUIRE_TEST_DVD skips the test.
    if (!script.waitForFinished(120000) || script.exitCode() != 0)
        return {};
    // Another process may have put its disc in place since the first check. If the move fails, the
    // last check accepts that disc, and the one made here goes away with the temporary folder.
    if (!QFile::exists(ifo) && !QDir().rename(made, folder) && !QFile::exists(ifo))
        return {};
    return folder;
}

QString TestDVDItem(TQmTestDisc disc)
{
    const QString folder = TestDVDFolder(disc);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO");
}

TQmToneMeter::TQmToneMeter(GstPad* pad)
    : FPad(GST_PAD(gst_object_ref(pad)))
{
    // The probe reads the members under the lock on the streaming thread: set them, then hand
    // them over through the lock (the pad's own lock is GLib's, which the sanitizer cannot see).
    std::lock_guard guard(FLock);
    FProbe = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, OnBuffer, this, nullptr);
}

TQmToneMeter::~TQmToneMeter()
{
    // The probe comes off while the pad reference is still held; its callback uses this object
    // through a raw pointer.
    gst_pad_remove_probe(FPad, FProbe);
    gst_object_unref(FPad);
}

double TQmToneMeter::Frequency() const
{
    std::lock_guard guard(FLock);
    return FFrequency;
}

GstPadProbeReturn TQmToneMeter::OnBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self)
{
    // Streaming thread.
    auto* meter = static_cast<TQmToneMeter*>(self);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstAudioInfo audio;
    const bool known = caps && gst_audio_info_from_caps(&audio, caps);
    if (caps)
        gst_caps_unref(caps);
    if (!known || audio.rate <= 0)
        return GST_PAD_PROBE_OK;
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_PAD_PROBE_OK;
    const bool planar = audio.layout == GST_AUDIO_LAYOUT_NON_INTERLEAVED;
    const int channels = std::max(audio.channels, 1);
    // Frames are samples per channel: 4096 bytes of 16-bit stereo are 2048 samples, so 1024
    // frames. Interleaved data then needs a step of 2 to stay on the first channel, planar data a
    // step of 1.
    const gsize frames = map.size / (GST_AUDIO_INFO_WIDTH(&audio) / 8) / channels;
    const gsize stride = planar ? 1 : channels;
    std::lock_guard guard(meter->FLock);
    for (gsize i = 0; i < frames; ++i) {
        double value = 0;
        switch (GST_AUDIO_INFO_FORMAT(&audio)) {
        case GST_AUDIO_FORMAT_F32LE:
            value = reinterpret_cast<const float*>(map.data)[i * stride];
            break;
        case GST_AUDIO_FORMAT_S16LE:
            value = reinterpret_cast<const gint16*>(map.data)[i * stride];
            break;
        case GST_AUDIO_FORMAT_S32LE:
            value = reinterpret_cast<const gint32*>(map.data)[i * stride];
            break;
        // Other formats count as silence: the value stays 0, so no crossings add up and the
        // frequency falls to 0.
        default:
            break;
        }
        const bool negative = value < 0;
        meter->FCrossings += negative != meter->FNegative;
        meter->FNegative = negative;
        // A tone crosses zero twice a period, so a quarter second holds half as many crossings as
        // its frequency: 440 Hz gives 220, doubled to 440. Results therefore move in steps of 2
        // Hz. The last sign is kept between windows and buffers, so a crossing at their border
        // still counts.
        if (++meter->FSamples >= audio.rate / 4) {
            meter->FFrequency = meter->FCrossings * 2.0;
            meter->FCrossings = meter->FSamples = 0;
        }
    }
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

TQmFrameGrabber::TQmFrameGrabber(GstPad* pad)
    : FPad(GST_PAD(gst_object_ref(pad)))
{
    // As for the tone meter.
    std::lock_guard guard(FLock);
    FProbe = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, OnBuffer, this, nullptr);
}

TQmFrameGrabber::~TQmFrameGrabber()
{
    gst_pad_remove_probe(FPad, FProbe);
    gst_object_unref(FPad);
    // A buffer may be passing the probe as it comes off.
    std::lock_guard guard(FLock);
    if (FLast)
        gst_sample_unref(FLast);
}

GstPadProbeReturn TQmFrameGrabber::OnBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self)
{
    // Streaming thread.
    auto* grabber = static_cast<TQmFrameGrabber*>(self);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    // The sample takes its own references to buffer and caps, so the picture can still be decoded
    // after the pad has moved on.
    GstSample* sample = gst_sample_new(GST_PAD_PROBE_INFO_BUFFER(info), caps, nullptr, nullptr);
    if (caps)
        gst_caps_unref(caps);
    std::lock_guard guard(grabber->FLock);
    if (grabber->FLast)
        gst_sample_unref(grabber->FLast);
    grabber->FLast = sample;
    return GST_PAD_PROBE_OK;
}

double TQmFrameGrabber::ShareOf(const QRect& area, unsigned rgb) const
{
    GstSample* sample = nullptr;
    {
        // Only taking the reference needs the lock. The slow conversion runs outside it, so the
        // streaming thread can store newer pictures meanwhile.
        std::lock_guard guard(FLock);
        if (FLast)
            sample = gst_sample_ref(FLast);
    }
    if (!sample)
        return 0;
    GstVideoInfo video;
    GstVideoFrame frame;
    double share = 0;
    if (gst_video_info_from_caps(&video, gst_sample_get_caps(sample))
        && gst_video_frame_map(&frame, &video, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        // Converted to RGB one pixel at a time: slow, but the areas are small.
        GstVideoInfo rgbInfo;
        gst_video_info_set_format(&rgbInfo, GST_VIDEO_FORMAT_RGB, video.width, video.height);
        // Setting the format resets the frame rate and pixel aspect ratio; the converter refuses
        // two descriptions whose frame rates differ.
        rgbInfo.fps_n = video.fps_n;
        rgbInfo.fps_d = video.fps_d;
        rgbInfo.par_n = video.par_n;
        rgbInfo.par_d = video.par_d;
        GstVideoConverter* converter = gst_video_converter_new(&video, &rgbInfo, nullptr);
        GstBuffer* rgbBuffer = gst_buffer_new_allocate(nullptr, rgbInfo.size, nullptr);
        GstVideoFrame rgbFrame;
        if (converter && gst_video_frame_map(&rgbFrame, &rgbInfo, rgbBuffer, GST_MAP_WRITE)) {
            gst_video_converter_frame(converter, &frame, &rgbFrame);
            // Clipping keeps the loops inside the picture. The bottom and right of a QRect are its
            // last row and column, hence the inclusive comparisons.
            const QRect clipped = area & QRect(0, 0, video.width, video.height);
            const QColor wanted(rgb);
            long hits = 0;
            for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
                const auto* row
                    = static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&rgbFrame, 0))
                    + y * GST_VIDEO_FRAME_PLANE_STRIDE(&rgbFrame, 0);
                for (int x = clipped.left(); x <= clipped.right(); ++x) {
                    const guint8* pixel = row + 3 * x;
                    // The differences of the three channels are summed before comparing: for pure
                    // red, (230,20,30) is 25+20+30 = 75 away and counts, (200,20,30) is 105 away
                    // and does not.
                    hits += std::abs(pixel[0] - wanted.red()) + std::abs(pixel[1] - wanted.green())
                            + std::abs(pixel[2] - wanted.blue())
                        < 90;
                }
            }
            // The share is of the clipped area, not the one asked for; an area wholly outside the
            // picture gives 0 instead of a division by zero.
            share = clipped.isEmpty() ? 0 : double(hits) / (clipped.width() * clipped.height());
            gst_video_frame_unmap(&rgbFrame);
        }
        if (converter)
            gst_video_converter_free(converter);
        gst_buffer_unref(rgbBuffer);
        gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(sample);
    return share;
}
