/*
 * Answers the questions the engine tests ask about GStreamer and about a built graph: whether a
 * decoder or element is installed, which filter stands at the far end of a link, what state a
 * filter is in. The installation checks start the media framework first and report false when that
 * fails, so a test can skip. Links are followed by pin name, and a pin that is not found comes
 * back empty, which the peer lookups answer with an empty name. TQmNotifyReceiver counts graph
 * notifications for tests that wait on them.
 */
#include "tests/engine/EngineTestSupport.h"

#include <QCoreApplication>

bool HasDecoderFor(const char* caps)
{
    if (!InitMediaFramework())
        return false;
    GstCaps* wanted = gst_caps_from_string(caps);
    GList* decoders = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_DECODER, GST_RANK_MARGINAL);
    // FALSE accepts a factory whose sink template merely intersects the caps; it need not take
    // them in full.
    GList* fitting = gst_element_factory_list_filter(decoders, wanted, GST_PAD_SINK, FALSE);
    const bool found = fitting != nullptr;
    gst_plugin_feature_list_free(fitting);
    gst_plugin_feature_list_free(decoders);
    gst_caps_unref(wanted);
    return found;
}

bool HasElement(const char* factory)
{
    if (!InitMediaFramework())
        return false;
    GstElementFactory* found = gst_element_factory_find(factory);
    if (found)
        gst_object_unref(found);
    return found;
}

QString PeerFilterName(const TQmPin& pin)
{
    return pin ? pin.ConnectedTo().Filter().Name() : QString();
}

QString PeerPastSubtitleOverlay(const TQmPin& pin)
{
    const TQmFilter overlay = pin ? pin.ConnectedTo().Filter() : TQmFilter();
    if (!overlay || overlay.Name() != QLatin1String("Subtitle Overlay"))
        return {};
    return PeerFilterName(PinNamed(overlay, "src"));
}

TQmPin PinNamed(const TQmFilter& filter, const char* name)
{
    for (const TQmPin& pin : filter.EnumPins()) {
        if (pin.Name() == QLatin1String(name))
            return pin;
    }
    return {};
}

GstState StateOf(const TQmFilter& filter)
{
    GstState state = GST_STATE_VOID_PENDING;
    // The zero timeout returns at once with the state reached so far, so a caller that expects a
    // change has to poll.
    gst_element_get_state(filter.Element(), &state, nullptr, 0);
    return state;
}

std::vector<GstElement*> ElementsIn(GstBin* bin)
{
    std::vector<GstElement*> elements;
    GstIterator* children = gst_bin_iterate_recurse(bin);
    gst_iterator_foreach(
        children,
        [](const GValue* child, gpointer found) {
            static_cast<std::vector<GstElement*>*>(found)->push_back(
                GST_ELEMENT(g_value_get_object(child)));
        },
        &elements);
    gst_iterator_free(children);
    return elements;
}

TQmFilter MakeFilter(const char* factory)
{
    return TQmFilter(gst_element_factory_make(factory, nullptr));
}

bool TQmNotifyReceiver::event(QEvent* event)
{
    if (event->type() != Message)
        return QObject::event(event);
    ++Count;
    LastParam = static_cast<TQmGraphNotifyEvent*>(event)->Param;
    // Once set, the flag stays set: a later notification on the GUI thread does not hide an
    // earlier one elsewhere.
    OffGuiThread
        = OffGuiThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    return true;
}
