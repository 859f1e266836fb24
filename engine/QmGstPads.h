#pragma once

// Private to the engine: a walk over the pads of everything in a bin.

#include "engine/QmGstPtr.h"

#include <functional>

// Calls visit for each pad (each source pad when sourcesOnly) of every element in bin, at any
// depth, until visit returns true; whether it did.
inline bool AnyPadInBin(GstBin* bin, bool sourcesOnly, const std::function<bool(GstPad*)>& visit)
{
    bool found = false;
    TQmIteratorPtr elements(gst_bin_iterate_recurse(bin));
    GValue element = G_VALUE_INIT;
    while (!found && gst_iterator_next(elements.get(), &element) == GST_ITERATOR_OK) {
        auto* object = GST_ELEMENT(g_value_get_object(&element));
        TQmIteratorPtr pads(
            sourcesOnly ? gst_element_iterate_src_pads(object) : gst_element_iterate_pads(object));
        GValue pad = G_VALUE_INIT;
        while (!found && gst_iterator_next(pads.get(), &pad) == GST_ITERATOR_OK) {
            found = visit(GST_PAD(g_value_get_object(&pad)));
            g_value_reset(&pad);
        }
        g_value_unset(&pad);
        g_value_reset(&element);
    }
    g_value_unset(&element);
    return found;
}
