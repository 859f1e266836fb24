#include "engine/QmVMRRenderer.h"

#include "engine/QmGstPtr.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QThread>
#include <QWidget>

#include <gst/video/gstvideosink.h>
#include <gst/video/video.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

// Any raw format the converter reads: the decoder's frames arrive as they are.
GstStaticPadTemplate SinkTemplate = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE(GST_VIDEO_FORMATS_ALL)));

using TQmBufferPtr = std::unique_ptr<GstBuffer, TQmGstRelease<gst_buffer_unref>>;
using TQmConverterPtr = std::unique_ptr<GstVideoConverter, TQmGstRelease<gst_video_converter_free>>;

// Pixels a picture may differ from the frame's display size and still be shown unscaled.
constexpr int NearlyTheSame = 8;

// The frame's size as shown: its width stretched by the pixel aspect.
QSize DisplaySize(const GstVideoInfo& info)
{
    return { static_cast<int>(gst_util_uint64_scale_int_round(
                 static_cast<guint64>(info.width), info.par_n, info.par_d)),
        info.height };
}

// The picture's rectangle within destination at the display aspect of display.
QRect LetterBox(const QRect& destination, const QSize& display)
{
    const double aspect = static_cast<double>(display.width()) / display.height();
    int width = destination.width();
    int height = static_cast<int>(width / aspect + 0.5);
    if (height > destination.height()) {
        height = destination.height();
        width = static_cast<int>(height * aspect + 0.5);
    }
    return { destination.left() + (destination.width() - width) / 2,
        destination.top() + (destination.height() - height) / 2, width, height };
}

// 32-bit images whose bytes in memory are B, G, R, A (or unused) on a little-endian machine.
bool IsBGRA(QImage::Format format)
{
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
            || format == QImage::Format_ARGB32_Premultiplied);
}

// 32-bit pixels of size for frames of info: the same rate and fields, as the converter only
// converts and scales.
GstVideoInfo PictureInfo(const GstVideoInfo& info, const QSize& size)
{
    GstVideoInfo picture;
    gst_video_info_set_interlaced_format(&picture, GST_VIDEO_FORMAT_BGRA,
        GST_VIDEO_INFO_INTERLACE_MODE(&info), static_cast<guint>(size.width()),
        static_cast<guint>(size.height()));
    picture.fps_n = info.fps_n;
    picture.fps_d = info.fps_d;
    return picture;
}

} // namespace

// What the sink shares between the streaming thread (frames) and the GUI thread (painting,
// the control). Owned by the element.
class TQmSinkState final : public QObject, public IVMRWindowlessControl {
public:
    ~TQmSinkState() override
    {
        SetVideoClippingWindow(0);
        if (FFrame)
            gst_buffer_unref(FFrame);
    }

    // Streaming thread.
    void SetInfo(const GstVideoInfo& info)
    {
        std::lock_guard guard(FLock);
        FInfo = info;
        FHasInfo = true;
    }

    // Streaming thread: keeps the newest frame and has the window repaint once, however many
    // frames arrive before it gets to it.
    void Show(GstBuffer* buffer)
    {
        {
            std::lock_guard guard(FLock);
            gst_buffer_replace(&FFrame, buffer);
        }
        if (!FRepaintPending.exchange(true))
            QMetaObject::invokeMethod(
                this, [this] { Repaint(); }, Qt::QueuedConnection);
    }

    // Streaming thread, when the sink stops: the frame goes back to its pool.
    void Drop()
    {
        std::lock_guard guard(FLock);
        gst_buffer_replace(&FFrame, nullptr);
        FHasInfo = false;
    }

    bool SetVideoClippingWindow(WId window) override
    {
        if (FWindow) {
            FWindow->removeEventFilter(this);
            FWindow->setAttribute(Qt::WA_OpaquePaintEvent, FWindowWasOpaque);
            FWindow->update();
        }
        FWindow = window ? QWidget::find(window) : nullptr;
        if (FWindow) {
            FWindow->installEventFilter(this);
            // Every pixel is painted here: the window's background is not filled first.
            FWindowWasOpaque = FWindow->testAttribute(Qt::WA_OpaquePaintEvent);
            FWindow->setAttribute(Qt::WA_OpaquePaintEvent);
            FWindow->update();
        }
        return true;
    }

    bool SetVideoPosition(const QRect& destination) override
    {
        FDestination = destination;
        if (FWindow)
            FWindow->update();
        return true;
    }

    bool GetVideoPosition(QRect& destination) const override
    {
        destination = FDestination;
        return true;
    }

    bool GetNativeVideoSize(int& width, int& height) const override
    {
        std::lock_guard guard(FLock);
        if (!FHasInfo)
            return false;
        const QSize display = DisplaySize(FInfo);
        width = display.width();
        height = display.height();
        return true;
    }

    bool SetAspectRatioMode(int mode) override
    {
        if (mode != VMR_ARMODE_NONE && mode != VMR_ARMODE_LETTER_BOX)
            return false;
        FAspectMode = mode;
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window's own painting is replaced: the picture and black around it.
        if (watched != FWindow || event->type() != QEvent::Paint)
            return false;
        Paint(*FWindow, static_cast<QPaintEvent*>(event)->region());
        return true;
    }

private:
    void Repaint()
    {
        FRepaintPending = false;
        if (FWindow)
            FWindow->update(Destination(*FWindow));
    }

    QRect Destination(const QWidget& window) const
    {
        return FDestination.isEmpty() ? window.rect() : FDestination;
    }

    // Where the frame goes in the window: letter-boxed or stretched in the destination; a
    // picture a few pixels off the frame's display size that fits is shown at that size.
    QRect Picture(const QWidget& window, const GstVideoInfo& info) const
    {
        const QRect destination = Destination(window);
        if (FAspectMode != VMR_ARMODE_LETTER_BOX)
            return destination;
        const QSize display = DisplaySize(info);
        const QRect box = LetterBox(destination, display);
        const QSize shown = display / window.devicePixelRatioF();
        if (shown.width() <= destination.width() && shown.height() <= destination.height()
            && std::abs(box.width() - shown.width()) <= NearlyTheSame
            && std::abs(box.height() - shown.height()) <= NearlyTheSame) {
            return { destination.left() + (destination.width() - shown.width()) / 2,
                destination.top() + (destination.height() - shown.height()) / 2, shown.width(),
                shown.height() };
        }
        return box;
    }

    void Paint(QWidget& window, const QRegion& region)
    {
        TQmBufferPtr frame;
        GstVideoInfo info;
        {
            std::lock_guard guard(FLock);
            if (FFrame && FHasInfo) {
                frame.reset(gst_buffer_ref(FFrame));
                info = FInfo;
            }
        }
        QPainter painter(&window);
        QRect picture;
        if (frame) {
            picture = Picture(window, info);
            if (!picture.isEmpty() && !DrawInPlace(painter, region, picture, frame.get(), info))
                DrawConverted(painter, picture, frame.get(), info);
        }
        for (const QRect& bar : QRegion(window.rect()).subtracted(picture))
            painter.fillRect(bar, Qt::black);
    }

    // The frame converted (and scaled) straight into the pixels the painter paints on, when
    // those are a plain 32-bit image the whole picture is to be repainted in: the one pass over
    // the frame on its way to the screen.
    bool DrawInPlace(QPainter& painter, const QRegion& region, const QRect& picture,
        GstBuffer* frame, const GstVideoInfo& info)
    {
        QPaintEngine* engine = painter.paintEngine();
        QPaintDevice* device
            = engine && engine->type() == QPaintEngine::Raster ? engine->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return false;
        auto* target = static_cast<QImage*>(device);
        const QTransform& transform = painter.deviceTransform();
        // What lies outside the region may belong to a child painted over the picture.
        const bool whole = region.rectCount() == 1 ? region.boundingRect().contains(picture)
                                                   : QRegion(picture).subtracted(region).isEmpty();
        if (!whole || !IsBGRA(target->format()) || !target->isDetached()
            || transform.type() > QTransform::TxScale)
            return false;
        const QRect area = transform.mapRect(picture);
        return target->rect().contains(area)
            && Convert(
                frame, info, target->bits(), target->sizeInBytes(), target->bytesPerLine(), area);
    }

    // The frame converted into an image of the picture's size, which the painter draws.
    void DrawConverted(
        QPainter& painter, const QRect& picture, GstBuffer* frame, const GstVideoInfo& info)
    {
        const QSize size = painter.deviceTransform().mapRect(picture).size();
        if (FScratch.size() != size)
            FScratch = QImage(size, QImage::Format_RGB32);
        if (!FScratch.isNull()
            && Convert(frame, info, FScratch.bits(), FScratch.sizeInBytes(),
                FScratch.bytesPerLine(), FScratch.rect()))
            painter.drawImage(picture, FScratch);
    }

    // Converts frame into the area of the 32-bit pixels at data.
    bool Convert(GstBuffer* frame, const GstVideoInfo& info, uchar* data, qsizetype size,
        qsizetype stride, const QRect& area)
    {
        GstVideoInfo out = PictureInfo(info, area.size());
        out.stride[0] = static_cast<gint>(stride);
        out.offset[0] = static_cast<gsize>(area.y() * stride + area.x() * 4);
        out.size = static_cast<gsize>(size);
        GstVideoConverter* converter = ConverterFor(info, area.size());
        if (!converter)
            return false;
        if (!FTarget || FTargetData != data || gst_buffer_get_size(FTarget.get()) != out.size) {
            // The target's pixels as a buffer, kept while they stay where they are.
            FTarget.reset(gst_buffer_new_wrapped_full(
                static_cast<GstMemoryFlags>(0), data, out.size, 0, out.size, nullptr, nullptr));
            FTargetData = data;
        }
        GstVideoFrame source;
        GstVideoFrame destination;
        if (!gst_video_frame_map(&source, &info, frame, GST_MAP_READ))
            return false;
        const bool mapped = gst_video_frame_map(&destination, &out, FTarget.get(), GST_MAP_WRITE);
        if (mapped) {
            gst_video_converter_frame(converter, &source, &destination);
            gst_video_frame_unmap(&destination);
        }
        gst_video_frame_unmap(&source);
        return mapped;
    }

    // The converter from frames of info to pictures of size, made again when either changes.
    GstVideoConverter* ConverterFor(const GstVideoInfo& info, const QSize& size)
    {
        if (FConverter && gst_video_info_is_equal(&FConverterInput, &info)
            && FConverterOutput == size)
            return FConverter.get();
        FConverterInput = info;
        FConverterOutput = size;
        // Bilinear scaling, no dithering, opaque pixels whatever the frame's alpha.
        GstStructure* options = gst_structure_new("GstVideoConverter",
            GST_VIDEO_CONVERTER_OPT_RESAMPLER_METHOD, GST_TYPE_VIDEO_RESAMPLER_METHOD,
            GST_VIDEO_RESAMPLER_METHOD_LINEAR, GST_VIDEO_CONVERTER_OPT_DITHER_METHOD,
            GST_TYPE_VIDEO_DITHER_METHOD, GST_VIDEO_DITHER_NONE, GST_VIDEO_CONVERTER_OPT_ALPHA_MODE,
            GST_TYPE_VIDEO_ALPHA_MODE, GST_VIDEO_ALPHA_MODE_SET, nullptr);
        GstVideoInfo output = PictureInfo(info, FConverterOutput);
        FConverter.reset(gst_video_converter_new(&FConverterInput, &output, options));
        return FConverter.get();
    }

    mutable std::mutex FLock;
    GstBuffer* FFrame = nullptr; // under FLock
    GstVideoInfo FInfo {}; // under FLock
    bool FHasInfo = false; // under FLock
    std::atomic<bool> FRepaintPending { false };
    // GUI thread only.
    QPointer<QWidget> FWindow;
    bool FWindowWasOpaque = false;
    QRect FDestination;
    int FAspectMode = VMR_ARMODE_LETTER_BOX;
    TQmConverterPtr FConverter;
    GstVideoInfo FConverterInput {};
    QSize FConverterOutput;
    TQmBufferPtr FTarget;
    const uchar* FTargetData = nullptr;
    QImage FScratch;
};

// The element, in GObject's terms.
struct QmVideoSink {
    GstVideoSink Parent;
    TQmSinkState* State;
};

struct QmVideoSinkClass {
    GstVideoSinkClass ParentClass;
};

G_DEFINE_TYPE(QmVideoSink, qm_video_sink, GST_TYPE_VIDEO_SINK)

namespace {

QmVideoSink* Sink(gpointer object)
{
    return G_TYPE_CHECK_INSTANCE_CAST(object, qm_video_sink_get_type(), QmVideoSink);
}

gboolean SetInfo(GstVideoSink* sink, GstCaps*, const GstVideoInfo* info)
{
    Sink(sink)->State->SetInfo(*info);
    return TRUE;
}

GstFlowReturn ShowFrame(GstVideoSink* sink, GstBuffer* buffer)
{
    Sink(sink)->State->Show(buffer);
    return GST_FLOW_OK;
}

// Frames may come with their own strides and plane offsets: decoders then write them in place
// rather than copying each into a layout of ours.
gboolean ProposeAllocation(GstBaseSink*, GstQuery* query)
{
    gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    return TRUE;
}

gboolean Stop(GstBaseSink* sink)
{
    Sink(sink)->State->Drop();
    return TRUE;
}

void Finalize(GObject* object)
{
    TQmSinkState* state = Sink(object)->State;
    // The state is a QObject of the GUI thread.
    if (QThread::currentThread() == state->thread())
        delete state;
    else
        state->deleteLater();
    G_OBJECT_CLASS(qm_video_sink_parent_class)->finalize(object);
}

} // namespace

static void qm_video_sink_class_init(QmVideoSinkClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    GST_BASE_SINK_CLASS(klass)->stop = Stop;
    GST_BASE_SINK_CLASS(klass)->propose_allocation = ProposeAllocation;
    GST_VIDEO_SINK_CLASS(klass)->set_info = SetInfo;
    GST_VIDEO_SINK_CLASS(klass)->show_frame = ShowFrame;
    auto* elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(elementClass, &SinkTemplate);
    gst_element_class_set_static_metadata(elementClass, "Qm Windowless Video Renderer",
        "Sink/Video", "Hands frames to the video panel, which paints them itself", "QmPlayer");
}

static void qm_video_sink_init(QmVideoSink* sink)
{
    sink->State = new TQmSinkState;
    if (QCoreApplication* application = QCoreApplication::instance())
        sink->State->moveToThread(application->thread());
}

bool RegisterVideoSink()
{
    return gst_element_register(
        nullptr, VideoSinkFactoryName, GST_RANK_NONE, qm_video_sink_get_type());
}

std::shared_ptr<IVMRWindowlessControl> WindowlessControlOf(const TQmFilter& renderer)
{
    if (!renderer.Implements(qm_video_sink_get_type()))
        return nullptr;
    // Shares the element's life: the control keeps the element.
    GstElement* element = GST_ELEMENT(gst_object_ref(renderer.Element()));
    return std::shared_ptr<IVMRWindowlessControl>(
        Sink(element)->State, [element](IVMRWindowlessControl*) { gst_object_unref(element); });
}
