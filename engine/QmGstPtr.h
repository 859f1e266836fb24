#pragma once

// Private to the engine: owning pointers for GStreamer and GLib references, so that no error
// path needs a bare unref.

#include <gst/gst.h>

#include <memory>

template <auto Release> struct TQmGstRelease {
    template <typename T> void operator()(T* object) const { Release(object); }
};

template <typename T> using TQmGstPtr = std::unique_ptr<T, TQmGstRelease<gst_object_unref>>;
using TQmCapsPtr = std::unique_ptr<GstCaps, TQmGstRelease<gst_caps_unref>>;
using TQmMessagePtr = std::unique_ptr<GstMessage, TQmGstRelease<gst_message_unref>>;
using TQmSamplePtr = std::unique_ptr<GstSample, TQmGstRelease<gst_sample_unref>>;
using TQmQueryPtr = std::unique_ptr<GstQuery, TQmGstRelease<gst_query_unref>>;
using TQmErrorPtr = std::unique_ptr<GError, TQmGstRelease<g_error_free>>;
using TQmCharPtr = std::unique_ptr<gchar, TQmGstRelease<g_free>>;
using TQmIteratorPtr = std::unique_ptr<GstIterator, TQmGstRelease<gst_iterator_free>>;

// gst_tag_list_unref is an inline function of the header, which no template may name.
struct TQmTagListRelease {
    void operator()(GstTagList* list) const { gst_tag_list_unref(list); }
};
using TQmTagListPtr = std::unique_ptr<GstTagList, TQmTagListRelease>;

// Takes over a reference the caller owns (transfer full); a floating reference, as from
// gst_element_factory_make, is sunk, so the pointer always holds a plain reference.
template <typename T> TQmGstPtr<T> TakeRef(T* object)
{
    if (object && g_object_is_floating(object))
        gst_object_ref_sink(object);
    return TQmGstPtr<T>(object);
}
// Adds a reference to an object the caller does not own (transfer none).
template <typename T> TQmGstPtr<T> AddRef(T* object)
{
    if (object)
        gst_object_ref(object);
    return TQmGstPtr<T>(object);
}
