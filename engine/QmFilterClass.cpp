/*
 * Translates between class identifiers and GStreamer element factory names, and makes elements
 * from identifiers. Name to identifier is computed: a small table answers first, otherwise the
 * name is hashed into a UUID. A hash cannot be turned back, so the way from identifier to name
 * hashes the names in the registry and remembers them in a cache shared by all callers under a
 * mutex.
 */
#include "engine/QmFilterClass.h"

#include "engine/QmColorMixer.h"
#include "engine/QmGstPtr.h"
#include "engine/QmVMRRenderer.h"

#include <QHash>

#include <algorithm>
#include <mutex>

const QUuid CLSID_AsyncReader(QStringLiteral("{E436EBB5-524F-11CE-9F53-0020AF0BA770}"));
const QUuid CLSID_URLReader(QStringLiteral("{E436EBB6-524F-11CE-9F53-0020AF0BA770}"));
const QUuid CLSID_OverlayMixer(QStringLiteral("{CD8743A1-3736-11D0-9E69-00C04FD7C15B}"));
const QUuid CLSID_VideoMixingRenderer(QStringLiteral("{B87BEB7B-8D29-423F-AE4D-6582C10175AC}"));

namespace {

// Changing this value changes the identifier of every factory outside the table, and identifiers
// stored earlier would no longer resolve.
const QUuid FactoryNamespace(QStringLiteral("{3EA2D6A4-1D30-4604-97E0-051619104E25}"));

struct TWellKnown {
    const QUuid* Clsid;
    const char* Factory;
};

const TWellKnown WellKnown[] = {
    { &CLSID_AsyncReader, "filesrc" },
    { &CLSID_URLReader, "giosrc" },
    { &CLSID_OverlayMixer, ColorMixerFactoryName },
    { &CLSID_VideoMixingRenderer, VideoSinkFactoryName },
};

} // namespace

QUuid ClsidOfFactory(const QString& factoryName)
{
    // The table goes before the hash, so "filesrc" gives CLSID_AsyncReader and not its version 5
    // UUID. FactoryOfClsid builds its cache through this function, which makes the fixed
    // identifiers resolve too.
    for (const TWellKnown& known : WellKnown) {
        if (factoryName == QLatin1String(known.Factory))
            return *known.Clsid;
    }
    return QUuid::createUuidV5(FactoryNamespace, factoryName.toUtf8());
}

QString FactoryOfClsid(const QUuid& clsid)
{
    // The registry only grows while the program runs, so a name found once stays valid. The
    // registry is read again only when it has changed since it was last read: a user graph
    // naming an element that is not installed would otherwise cost a full scan on each use.
    static std::mutex lock;
    static QHash<QUuid, QString> known;
    static guint32 scanned = 0;
    // Tells a first call from an unchanged registry, as the cookie alone could equal the initial
    // 0.
    static bool everScanned = false;
    std::lock_guard guard(lock);
    if (auto it = known.constFind(clsid); it != known.constEnd())
        return it.value();
    GstRegistry* registry = gst_registry_get();
    // Read before the list is fetched: a factory registered in between changes the cookie again,
    // which costs one more scan later instead of being missed.
    const guint32 cookie = gst_registry_get_feature_list_cookie(registry);
    if (everScanned && cookie == scanned)
        return {};

    GList* features = gst_registry_get_feature_list(registry, GST_TYPE_ELEMENT_FACTORY);
    QString found;
    for (GList* item = features; item; item = item->next) {
        const QString name = QString::fromUtf8(gst_plugin_feature_get_name(item->data));
        const QUuid id = ClsidOfFactory(name);
        // Every name is kept, not only the one sought, so later lookups of other identifiers need
        // no scan.
        known.insert(id, name);
        if (id == clsid)
            found = name;
    }
    gst_plugin_feature_list_free(features);
    scanned = cookie;
    everScanned = true;
    return found;
}

TQmFilter CreateFilter(const QUuid& clsid)
{
    const QString factory = FactoryOfClsid(clsid);
    if (factory.isEmpty())
        return {};
    // The new element's floating reference is taken over by TQmFilter. If the factory fails, the
    // null pointer becomes an empty filter.
    return TQmFilter(gst_element_factory_make(factory.toUtf8().constData(), nullptr));
}

std::vector<TQmFilterClass> EnumFilterClasses()
{
    GList* features = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
    std::vector<TQmFilterClass> classes;
    classes.reserve(g_list_length(features));
    for (GList* item = features; item; item = item->next) {
        auto* factory = GST_ELEMENT_FACTORY(item->data);
        const QString name = QString::fromUtf8(gst_plugin_feature_get_name(item->data));
        classes.push_back({ QString::fromUtf8(gst_element_factory_get_metadata(
                                factory, GST_ELEMENT_METADATA_LONGNAME)),
            ClsidOfFactory(name), name });
    }
    gst_plugin_feature_list_free(features);
    std::sort(classes.begin(), classes.end(),
        [](const TQmFilterClass& a, const TQmFilterClass& b) { return a.Factory < b.Factory; });
    return classes;
}
