// The item's tags (IMediaTags), from the tag messages the graph's elements post: the sinks
// pass on every tag event that reaches them, a demuxer's for the whole file and a stream's own.
#include "engine/QmGstGraph.h"

#include <gst/tag/tag.h>

namespace {

QStringList StringTags(const GstTagList* list, const char* tag)
{
    QStringList values;
    const guint count = list ? gst_tag_list_get_tag_size(list, tag) : 0;
    for (guint i = 0; i < count; ++i) {
        const gchar* value = nullptr;
        if (gst_tag_list_peek_string_index(list, tag, i, &value)) {
            const QString text = QString::fromUtf8(value).trimmed();
            if (!text.isEmpty())
                values << text;
        }
    }
    return values;
}

QString StringTag(const GstTagList* list, const char* tag)
{
    const QStringList values = StringTags(list, tag);
    return values.isEmpty() ? QString() : values.first();
}

// A picture the tag holds, with its bytes; a linked picture (a URL in place of the bytes) is
// none.
GstSample* PictureOf(const GstTagList* list, const char* tag, guint index)
{
    const GValue* value = gst_tag_list_get_value_index(list, tag, index);
    GstSample* sample
        = value && GST_VALUE_HOLDS_SAMPLE(value) ? gst_value_get_sample(value) : nullptr;
    const GstCaps* caps = sample ? gst_sample_get_caps(sample) : nullptr;
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    if (!caps || gst_caps_is_empty(caps) || !buffer || gst_buffer_get_size(buffer) == 0)
        return nullptr;
    const gchar* type = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    return g_str_has_prefix(type, "image/") ? sample : nullptr;
}

// The front cover where the file marks one, else its first picture, else a preview picture.
GstSample* CoverOf(const GstTagList* list)
{
    if (!list)
        return nullptr;
    for (const char* tag : { GST_TAG_IMAGE, GST_TAG_PREVIEW_IMAGE }) {
        GstSample* first = nullptr;
        const guint count = gst_tag_list_get_tag_size(list, tag);
        for (guint i = 0; i < count; ++i) {
            GstSample* picture = PictureOf(list, tag, i);
            if (!picture)
                continue;
            gint kind = GST_TAG_IMAGE_TYPE_NONE;
            const GstStructure* info = gst_sample_get_info(picture);
            if (info && gst_structure_get_enum(info, "image-type", GST_TYPE_TAG_IMAGE_TYPE, &kind)
                && kind == GST_TAG_IMAGE_TYPE_FRONT_COVER)
                return picture;
            if (!first)
                first = picture;
        }
        if (first)
            return first;
    }
    return nullptr;
}

TQmMediaTags TagsOf(const GstTagList* list)
{
    TQmMediaTags tags;
    if (!list)
        return tags;
    tags.Title = StringTag(list, GST_TAG_TITLE);
    tags.Artists = StringTags(list, GST_TAG_ARTIST);
    tags.Album = StringTag(list, GST_TAG_ALBUM);
    guint track = 0;
    if (gst_tag_list_get_uint(list, GST_TAG_TRACK_NUMBER, &track) && track <= G_MAXINT)
        tags.TrackNumber = static_cast<int>(track);
    if (GstSample* sample = CoverOf(list)) {
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            tags.Cover = QByteArray(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
            gst_buffer_unmap(buffer, &map);
            tags.CoverType = QString::fromUtf8(
                gst_structure_get_name(gst_caps_get_structure(gst_sample_get_caps(sample), 0)));
        }
    }
    return tags;
}

} // namespace

TQmMediaTags TQmGstGraph::GetTags() const
{
    TQmMediaTags tags = TagsOf(FItemTags.get());
    // In a song the stream is the item; elsewhere its title is a track's name ("Commentary").
    if (FBuilder->Renderer(skVideo) || FBuilder->Tracks().GetTracks(tkAudio).size() > 1)
        return tags;
    const TQmMediaTags stream = TagsOf(FStreamTags.get());
    if (tags.Title.isEmpty())
        tags.Title = stream.Title;
    if (tags.Artists.isEmpty())
        tags.Artists = stream.Artists;
    if (tags.Album.isEmpty())
        tags.Album = stream.Album;
    if (tags.TrackNumber == 0)
        tags.TrackNumber = stream.TrackNumber;
    if (tags.Cover.isEmpty()) {
        tags.Cover = stream.Cover;
        tags.CoverType = stream.CoverType;
    }
    return tags;
}

void TQmGstGraph::NoteTags(GstMessage* message)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_TAG)
        return;
    GstTagList* list = nullptr;
    gst_message_parse_tag(message, &list);
    const TQmTagListPtr owned(list);
    TQmTagListPtr& into
        = gst_tag_list_get_scope(list) == GST_TAG_SCOPE_GLOBAL ? FItemTags : FStreamTags;
    // A later value replaces an earlier one: a stream names each song as it begins.
    into.reset(gst_tag_list_merge(into.get(), list, GST_TAG_MERGE_REPLACE));
    TQmMediaTags now = GetTags();
    if (now == FTagsTold)
        return;
    FTagsTold = std::move(now);
    QueueEvent(EC_TAGS_CHANGED, 0, 0);
}
