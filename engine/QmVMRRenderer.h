#pragma once

// The windowless video renderer: a video sink of the program's own ("qmvideosink", registered
// with GStreamer at start, class CLSID_VideoMixingRenderer) that makes no window. Its frames
// are painted by the clipping window itself (the video panel, a QWidget of this process)
// whenever that paints, letter-boxed at the picture's display aspect within the destination
// rectangle, black around it.
//
// Cost: frames arrive as the decoder made them (the sink takes every raw format, so nothing
// converts in front of it) and the sink keeps a reference to the newest (no copy; buffers go
// back to their pool). The paint converts and scales the frame in one pass, straight into the
// window's backing store where the painter paints on a plain 32-bit image (a frame is
// converted into an image of the picture's size otherwise). A picture within a few pixels of
// the frame's display size is shown at that size, unscaled.
//
// Threads: the control is used on the GUI thread; frames arrive on a streaming thread and
// reach the panel as a queued repaint.

#include "engine/QmFilterGraph.h"

#include <QRect>

#include <memory>

inline constexpr char VideoSinkFactoryName[] = "qmvideosink";

// Rendering mode and aspect-ratio mode values of the renderer's set-up.
constexpr int VMRMode_Windowless = 2;
constexpr int VMR_ARMODE_NONE = 0;
constexpr int VMR_ARMODE_LETTER_BOX = 1;

class IVMRWindowlessControl {
public:
    virtual ~IVMRWindowlessControl() = default;
    // The window the frames are painted in (0 for none): a QWidget of this process.
    virtual bool SetVideoClippingWindow(WId window) = 0;
    // The destination rectangle in the clipping window's pixels; empty for the whole window.
    virtual bool SetVideoPosition(const QRect& destination) = 0;
    virtual bool GetVideoPosition(QRect& destination) const = 0;
    // The picture's size as shown (width stretched by the pixel aspect); fails before the
    // first frame has been negotiated.
    virtual bool GetNativeVideoSize(int& width, int& height) const = 0;
    // VMR_ARMODE_LETTER_BOX keeps the display aspect; VMR_ARMODE_NONE stretches.
    virtual bool SetAspectRatioMode(int mode) = 0;
};

// Registers the element with GStreamer; InitMediaFramework calls it.
bool RegisterVideoSink();
// The control of a renderer element; none when the element is not one.
std::shared_ptr<IVMRWindowlessControl> WindowlessControlOf(const TQmFilter& renderer);
