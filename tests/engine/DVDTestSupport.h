#pragma once

// The test disc and what the DVD tests measure on a playing graph.

#include <QRect>
#include <QString>

#include <gst/gst.h>

#include <mutex>

// The television standards the test disc is made in: the same menus, streams and pixel
// coordinates, 720 × 480 at 29.97 pictures a second or 720 × 576 at 25.
enum TQmTestDisc { tdNtsc, tdPal };

// The test disc of make-test-dvd.sh, made once and kept under the test data folder: the
// folder that holds VIDEO_TS, or empty when ffmpeg or dvdauthor cannot make it here.
QString TestDVDFolder(TQmTestDisc disc = tdNtsc);
// Its VIDEO_TS/VIDEO_TS.IFO, the item a user opens.
QString TestDVDItem(TQmTestDisc disc = tdNtsc);

// Skips the test when the disc cannot be made here.
#define QM_REQUIRE_TEST_DVD(variable)                                                              \
    const QString variable = TestDVDFolder();                                                      \
    if (variable.isEmpty())                                                                        \
    GTEST_SKIP() << "the test DVD cannot be made here"

// Measures the tone of the audio that passes a pad (the first channel's zero crossings).
class TQmToneMeter {
public:
    explicit TQmToneMeter(GstPad* pad);
    ~TQmToneMeter();
    TQmToneMeter(const TQmToneMeter&) = delete;
    TQmToneMeter& operator=(const TQmToneMeter&) = delete;
    // Hz over the last quarter of a second; 0 before that much has passed.
    double Frequency() const;

private:
    static GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    GstPad* FPad;
    gulong FProbe = 0;
    mutable std::mutex FLock;
    double FFrequency = 0;
    long FCrossings = 0;
    long FSamples = 0;
    bool FNegative = false;
};

// Keeps the last picture that passes a pad.
class TQmFrameGrabber {
public:
    explicit TQmFrameGrabber(GstPad* pad);
    ~TQmFrameGrabber();
    TQmFrameGrabber(const TQmFrameGrabber&) = delete;
    TQmFrameGrabber& operator=(const TQmFrameGrabber&) = delete;
    // The share (0..1) of the pixels in area of the last picture whose colour is within a small
    // distance of rgb; 0 before a picture.
    double ShareOf(const QRect& area, unsigned rgb) const;

private:
    static GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    GstPad* FPad;
    gulong FProbe = 0;
    mutable std::mutex FLock;
    GstSample* FLast = nullptr;
};
