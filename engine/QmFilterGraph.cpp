/*
 * Implements the counted handles through which other code holds GStreamer pads and elements, and
 * the one-time start of GStreamer. Each handle owns one reference, so pins and filters returned by
 * the navigation and listing methods stay valid after the graph drops them. TQmPin and TQmFilter
 * add typed access to TQmObjectRef and no state. CreateFilterGraph starts the framework itself
 * before it makes a graph.
 */
#include "engine/QmFilterGraph.h"

#include "engine/QmColorMixer.h"
#include "engine/QmEngineLog.h"
#include "engine/QmFilterClass.h"
#include "engine/QmGstGraph.h"
#include "engine/QmGstPtr.h"
#include "engine/QmPlayerCommon.h"
#include "engine/QmVMRRenderer.h"

#include <QStringList>

#include <gst/pbutils/pbutils.h>

#include <type_traits>
#include <utility>

// The header names the type without including GLib; this stops the build on a platform where the
// two differ.
static_assert(std::is_same_v<TQmIID, GType>);

TQmObjectRef::TQmObjectRef(_GstObject* object)
    : FObject(object)
{
    // Sinking takes over a floating reference and otherwise adds one: a new element stays at a
    // count of 1, one already owned goes from 1 to 2.
    if (FObject)
        gst_object_ref_sink(FObject);
}

TQmObjectRef::TQmObjectRef(const TQmObjectRef& other)
    : FObject(other.FObject)
{
    if (FObject)
        gst_object_ref(FObject);
}

TQmObjectRef::TQmObjectRef(TQmObjectRef&& other) noexcept
    : FObject(std::exchange(other.FObject, nullptr))
{
}

TQmObjectRef& TQmObjectRef::operator=(TQmObjectRef other) noexcept
{
    // The parameter is already a copy or a moved handle, so swapping is enough: it releases the
    // old object as it goes out of scope, and self-assignment does no harm.
    std::swap(FObject, other.FObject);
    return *this;
}

TQmObjectRef::~TQmObjectRef()
{
    if (FObject)
        gst_object_unref(FObject);
}

bool TQmObjectRef::Implements(TQmIID iid) const
{
    return FObject && G_TYPE_CHECK_INSTANCE_TYPE(FObject, iid);
}

TQmPin::TQmPin(_GstPad* pad)
    : TQmObjectRef(GST_OBJECT_CAST(pad))
{
}

_GstPad* TQmPin::Pad() const { return GST_PAD_CAST(Object()); }

TQmPin TQmPin::ConnectedTo() const
{
    if (!Object())
        return {};
    // The peer arrives with a reference of its own; TQmPin takes another. An unlinked pad has a
    // null peer and gives an empty pin.
    TQmGstPtr<GstPad> peer(gst_pad_get_peer(Pad()));
    return TQmPin(peer.get());
}

TQmPinDirection TQmPin::QueryDirection() const
{
    // An empty pin also reports PINDIR_OUTPUT, so test the pin before relying on its direction.
    return Object() && GST_PAD_IS_SINK(Pad()) ? PINDIR_INPUT : PINDIR_OUTPUT;
}

TQmFilter TQmPin::Filter() const
{
    if (!Object())
        return {};
    TQmGstPtr<GstElement> parent(gst_pad_get_parent_element(Pad()));
    return TQmFilter(parent.get());
}

QString TQmPin::Name() const
{
    return Object() ? QString::fromUtf8(GST_OBJECT_NAME(Object())) : QString();
}

TQmFilter::TQmFilter(_GstElement* element)
    : TQmObjectRef(GST_OBJECT_CAST(element))
{
}

_GstElement* TQmFilter::Element() const { return GST_ELEMENT_CAST(Object()); }

QUuid TQmFilter::GetClassID() const
{
    GstElementFactory* factory = Object() ? gst_element_get_factory(Element()) : nullptr;
    if (!factory)
        return {};
    return ClsidOfFactory(QString::fromUtf8(gst_plugin_feature_get_name(factory)));
}

QString TQmFilter::Name() const
{
    return Object() ? QString::fromUtf8(GST_OBJECT_NAME(Object())) : QString();
}

std::vector<TQmPin> TQmFilter::EnumPins() const
{
    std::vector<TQmPin> pins;
    if (!Object())
        return pins;
    // Pads can come and go on streaming threads. The lock keeps the list still until each pad has
    // its reference.
    GST_OBJECT_LOCK(Object());
    for (GList* item = Element()->pads; item; item = item->next)
        pins.emplace_back(GST_PAD(item->data));
    GST_OBJECT_UNLOCK(Object());
    return pins;
}

std::vector<TQmFilter> TQmFilter::EnumChildren() const
{
    std::vector<TQmFilter> children;
    if (!Object() || !GST_IS_BIN(Object()))
        return children;
    GST_OBJECT_LOCK(Object());
    for (GList* item = GST_BIN_CAST(Object())->children; item; item = item->next)
        children.emplace_back(GST_ELEMENT(item->data));
    GST_OBJECT_UNLOCK(Object());
    return children;
}

QString DescribeMissing(const std::vector<TQmMissingPlugin>& missing)
{
    QStringList descriptions;
    for (const TQmMissingPlugin& plugin : missing)
        descriptions << plugin.Description;
    return descriptions.join(QStringLiteral(", "));
}

bool InitMediaFramework()
{
    // The static runs the start once, even with concurrent callers, and keeps a failure too: later
    // calls return false without another try.
    static const bool started = [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            TQmErrorPtr owned(error);
            qCWarning(lcEngine) << "GStreamer does not start:" << (error ? error->message : "");
            return false;
        }
        gst_pb_utils_init();
        // A failed registration is only logged; the start still counts as successful.
        if (!RegisterColorMixer())
            qCWarning(lcEngine) << "The colour mixer cannot be registered";
        if (!RegisterVideoSink())
            qCWarning(lcEngine) << "The windowless video renderer cannot be registered";
        RemoveStaleGraphFiles();
        return true;
    }();
    return started;
}

std::shared_ptr<IGraphBuilder> CreateFilterGraph()
{
    if (!InitMediaFramework())
        return nullptr;
    // The graph must be owned by a shared_ptr, because QueryInterface calls shared_from_this.
    return std::make_shared<TQmGstGraph>();
}
