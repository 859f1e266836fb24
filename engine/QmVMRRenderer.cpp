#include "engine/QmVMRRenderer.h"

#include "engine/QmGstPtr.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QThread>
#include <QWidget>

#include <gst/video/gstvideosink.h>
#include <gst/video/video.h>

#include <atomic>
#include <mutex>

namespace {

// QImage::Format_RGB32 in memory on a little-endian machine.
GstStaticPadTemplate SinkTemplate = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE("BGRx")));

// The picture's rectangle within destination at the frame's display aspect.
QRect LetterBox(const QRect& destination, const GstVideoInfo& info)
{
    const double aspect = static_cast<double>(info.width) * info.par_n / info.par_d / info.height;
    int width = destination.width();
    int height = static_cast<int>(width / aspect + 0.5);
    if (height > destination.height()) {
        height = destination.height();
        width = static_cast<int>(height * aspect + 0.5);
    }
    return { destination.left() + (destination.width() - width) / 2,
        destination.top() + (destination.height() - height) / 2, width, height };
}

} // namespace

// What the sink shares between the streaming thread (frames) and the GUI thread (painting,
// the control). Owned by the element.
class TQmSinkState final : public QObject, public IVMRWindowlessControl {
public:
    ~TQmSinkState() override
    {
        if (FWindow)
            FWindow->removeEventFilter(this);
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
        if (FWindow)
            FWindow->removeEventFilter(this);
        FWindow = window ? QWidget::find(window) : nullptr;
        if (FWindow) {
            FWindow->installEventFilter(this);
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
        width = static_cast<int>(gst_util_uint64_scale_int_round(
            static_cast<guint64>(FInfo.width), FInfo.par_n, FInfo.par_d));
        height = FInfo.height;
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
        Paint(*FWindow);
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

    void Paint(QWidget& window)
    {
        GstBuffer* buffer = nullptr;
        GstVideoInfo info;
        {
            std::lock_guard guard(FLock);
            if (FFrame && FHasInfo) {
                buffer = gst_buffer_ref(FFrame);
                info = FInfo;
            }
        }
        QPainter painter(&window);
        QRect picture;
        GstVideoFrame frame;
        if (buffer && gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
            const QRect destination = Destination(window);
            picture
                = FAspectMode == VMR_ARMODE_LETTER_BOX ? LetterBox(destination, info) : destination;
            // Wraps the mapped frame: no copy.
            const QImage image(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, picture.size() != image.size());
            painter.drawImage(picture, image);
            gst_video_frame_unmap(&frame);
        }
        if (buffer)
            gst_buffer_unref(buffer);
        for (const QRect& bar : QRegion(window.rect()).subtracted(picture))
            painter.fillRect(bar, Qt::black);
    }

    mutable std::mutex FLock;
    GstBuffer* FFrame = nullptr; // under FLock
    GstVideoInfo FInfo {}; // under FLock
    bool FHasInfo = false; // under FLock
    std::atomic<bool> FRepaintPending { false };
    // GUI thread only.
    QPointer<QWidget> FWindow;
    QRect FDestination;
    int FAspectMode = VMR_ARMODE_LETTER_BOX;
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
