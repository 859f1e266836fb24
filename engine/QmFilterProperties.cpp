/*
 * Presents the GObject properties of an element as a list that can be shown and edited, converting
 * between QVariant and GValue. The constructor reads the property descriptions once into two
 * parallel lists, and one index addresses both. Values are not cached: each read asks the live
 * element. A write passes several gates in turn (writable, allowed in the present state, in range,
 * valid to GObject), and is then read back where possible to learn whether the element took it.
 */
#include "engine/QmFilterProperties.h"

#include "engine/QmEngineLog.h"
#include "engine/QmGstPtr.h"
#include "i18n/QmFormat.h"

#include <QLocale>

#include <cmath>

namespace {

// Ties a GValue's contents to a scope, so strings and the like are released on every return path.
// It cannot be copied, as two copies would release the same contents.
struct TValue {
    GValue Value = G_VALUE_INIT;
    explicit TValue(GType type) { g_value_init(&Value, type); }
    ~TValue() { g_value_unset(&Value); }
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;
};

// Drops only what GstObject itself declares, such as the name and parent; properties of the other
// base classes stay on the page.
bool IsPageProperty(const GParamSpec* param) { return param->owner_type != GST_TYPE_OBJECT; }

// Properties every element of a kind has from GStreamer's base classes (qos, sync, async
// handling, …): shown on a page, but they do not make one.
bool IsFrameworkProperty(const GParamSpec* param)
{
    // Compared by name, so these classes need be neither linked in nor registered for the test to
    // work.
    static const char* const baseClasses[] = { "GstObject", "GstElement", "GstBin", "GstPipeline",
        "GstBaseSrc", "GstPushSrc", "GstBaseSink", "GstBaseTransform", "GstBaseParse",
        "GstAggregator", "GstVideoFilter", "GstVideoSink", "GstVideoDecoder", "GstVideoEncoder",
        "GstVideoAggregator", "GstAudioFilter", "GstAudioBaseSink", "GstAudioSink",
        "GstAudioBaseSrc", "GstAudioSrc", "GstAudioDecoder", "GstAudioEncoder" };
    // The owner is the class that declared the property, not the element's own class: a filesink's
    // "sync" belongs to GstBaseSink, its "location" to GstFileSink.
    const char* owner = g_type_name(param->owner_type);
    for (const char* base : baseClasses) {
        if (g_strcmp0(owner, base) == 0)
            return true;
    }
    return false;
}

bool IsWritable(const GParamSpec* param)
{
    // Construct-only properties can be set only while an object is being created, and the elements
    // here already exist.
    return (param->flags & G_PARAM_WRITABLE) && !(param->flags & G_PARAM_CONSTRUCT_ONLY);
}

// Decides which 64-bit type carries a value. Unsigned ones need their own path, because a guint64
// maximum of 18446744073709551615 would turn into -1 in a qlonglong.
bool IsUnsigned(GType type)
{
    return type == G_TYPE_UINT || type == G_TYPE_ULONG || type == G_TYPE_UINT64
        || type == G_TYPE_UCHAR;
}

TQmPropertyKind KindOf(const GParamSpec* param)
{
    // The fundamental type reduces each registered enum or flags type to G_TYPE_ENUM or
    // G_TYPE_FLAGS. Boxed types and objects, such as caps, end up as Other.
    switch (G_TYPE_FUNDAMENTAL(G_PARAM_SPEC_VALUE_TYPE(param))) {
    case G_TYPE_BOOLEAN:
        return TQmPropertyKind::Boolean;
    case G_TYPE_CHAR:
    case G_TYPE_UCHAR:
    case G_TYPE_INT:
    case G_TYPE_UINT:
    case G_TYPE_LONG:
    case G_TYPE_ULONG:
    case G_TYPE_INT64:
    case G_TYPE_UINT64:
        return TQmPropertyKind::Integer;
    case G_TYPE_FLOAT:
    case G_TYPE_DOUBLE:
        return TQmPropertyKind::Float;
    case G_TYPE_STRING:
        return TQmPropertyKind::String;
    case G_TYPE_ENUM:
        return TQmPropertyKind::Enum;
    case G_TYPE_FLAGS:
        return TQmPropertyKind::Flags;
    default:
        return TQmPropertyKind::Other;
    }
}

// Stores the limits as qlonglong, qulonglong or double, the same three types in which SetValue
// compares a number with them. Properties of non-numeric types are left without limits.
void SetRange(GParamSpec* param, TQmFilterProperty& property)
{
    auto set = [&](auto minimum, auto maximum) {
        property.Minimum = QVariant::fromValue(minimum);
        property.Maximum = QVariant::fromValue(maximum);
    };
    const GType type = G_PARAM_SPEC_VALUE_TYPE(param);
    if (type == G_TYPE_CHAR)
        set(qlonglong(G_PARAM_SPEC_CHAR(param)->minimum),
            qlonglong(G_PARAM_SPEC_CHAR(param)->maximum));
    else if (type == G_TYPE_UCHAR)
        set(qulonglong(G_PARAM_SPEC_UCHAR(param)->minimum),
            qulonglong(G_PARAM_SPEC_UCHAR(param)->maximum));
    else if (type == G_TYPE_INT)
        set(qlonglong(G_PARAM_SPEC_INT(param)->minimum),
            qlonglong(G_PARAM_SPEC_INT(param)->maximum));
    else if (type == G_TYPE_UINT)
        set(qulonglong(G_PARAM_SPEC_UINT(param)->minimum),
            qulonglong(G_PARAM_SPEC_UINT(param)->maximum));
    else if (type == G_TYPE_LONG)
        set(qlonglong(G_PARAM_SPEC_LONG(param)->minimum),
            qlonglong(G_PARAM_SPEC_LONG(param)->maximum));
    else if (type == G_TYPE_ULONG)
        set(qulonglong(G_PARAM_SPEC_ULONG(param)->minimum),
            qulonglong(G_PARAM_SPEC_ULONG(param)->maximum));
    else if (type == G_TYPE_INT64)
        set(qlonglong(G_PARAM_SPEC_INT64(param)->minimum),
            qlonglong(G_PARAM_SPEC_INT64(param)->maximum));
    else if (type == G_TYPE_UINT64)
        set(qulonglong(G_PARAM_SPEC_UINT64(param)->minimum),
            qulonglong(G_PARAM_SPEC_UINT64(param)->maximum));
    else if (type == G_TYPE_FLOAT)
        set(double(G_PARAM_SPEC_FLOAT(param)->minimum), double(G_PARAM_SPEC_FLOAT(param)->maximum));
    else if (type == G_TYPE_DOUBLE)
        set(G_PARAM_SPEC_DOUBLE(param)->minimum, G_PARAM_SPEC_DOUBLE(param)->maximum);
}

void SetChoices(GParamSpec* param, TQmFilterProperty& property)
{
    if (property.Kind == TQmPropertyKind::Enum) {
        // The class belongs to the property description and is only borrowed, so nothing is
        // released here.
        const GEnumClass* values = G_PARAM_SPEC_ENUM(param)->enum_class;
        for (guint i = 0; i < values->n_values; ++i)
            property.Choices.push_back({ QString::fromUtf8(values->values[i].value_nick),
                QString::fromUtf8(values->values[i].value_name), values->values[i].value });
    } else if (property.Kind == TQmPropertyKind::Flags) {
        const GFlagsClass* bits = G_PARAM_SPEC_FLAGS(param)->flags_class;
        for (guint i = 0; i < bits->n_values; ++i) {
            // Only single bits: combined values (a "none" of 0, an "all") are no choice of their
            // own.
            const guint bit = bits->values[i].value;
            // A single bit shares nothing with the number below it: 4 & 3 is 0 and is kept, 6 & 5
            // is 4 and is dropped. Zero would pass that test too, hence the separate check.
            if (bit != 0 && (bit & (bit - 1)) == 0)
                property.Choices.push_back({ QString::fromUtf8(bits->values[i].value_nick),
                    QString::fromUtf8(bits->values[i].value_name), bit });
        }
    }
}

QVariant VariantOf(const GValue* value, TQmPropertyKind kind)
{
    // The exact type matters below, since each g_value_get function accepts only its own type. The
    // results are widened to the types SetRange uses.
    const GType type = G_VALUE_TYPE(value);
    switch (kind) {
    case TQmPropertyKind::Boolean:
        return bool(g_value_get_boolean(value));
    case TQmPropertyKind::Integer:
        if (type == G_TYPE_CHAR)
            return qlonglong(g_value_get_schar(value));
        if (type == G_TYPE_UCHAR)
            return qulonglong(g_value_get_uchar(value));
        if (type == G_TYPE_INT)
            return qlonglong(g_value_get_int(value));
        if (type == G_TYPE_UINT)
            return qulonglong(g_value_get_uint(value));
        if (type == G_TYPE_LONG)
            return qlonglong(g_value_get_long(value));
        if (type == G_TYPE_ULONG)
            return qulonglong(g_value_get_ulong(value));
        if (type == G_TYPE_INT64)
            return qlonglong(g_value_get_int64(value));
        // The one type KindOf counts as Integer that is not handled above is the 64-bit unsigned
        // one.
        return qulonglong(g_value_get_uint64(value));
    case TQmPropertyKind::Float:
        return type == G_TYPE_FLOAT ? double(g_value_get_float(value)) : g_value_get_double(value);
    case TQmPropertyKind::String:
        // A null string and an empty one both show as empty text.
        return QString::fromUtf8(g_value_get_string(value));
    case TQmPropertyKind::Enum:
        return qlonglong(g_value_get_enum(value));
    case TQmPropertyKind::Flags:
        return qulonglong(g_value_get_flags(value));
    case TQmPropertyKind::Other:
        break;
    }
    // Values with no kind of their own become a description for display only. GLib allocates the
    // text, so it needs an owner.
    TQmCharPtr text(g_strdup_value_contents(value));
    return QString::fromUtf8(text.get());
}

QString NumberText(const QVariant& value)
{
    // The C locale keeps the point as decimal separator whatever the user's language, matching how
    // SetValue parses. Ten significant digits are kept: 3.14159265358979 becomes 3.141592654. A
    // double handed to SetValue passes through here as well and is stored with that precision.
    if (value.typeId() == QMetaType::Double)
        return QLocale::c().toString(value.toDouble(), 'g', 10);
    return value.toString();
}

// Puts value (already checked for its range) into target, of the property's type.
void Store(GValue* target, const QVariant& value)
{
    const GType type = G_VALUE_TYPE(target);
    // Both readings are made up front and each branch takes the one of its own signedness. The
    // narrowing casts lose nothing because the caller has checked the limits of the type's
    // property.
    const qlonglong s = value.toLongLong();
    const qulonglong u = value.toULongLong();
    if (type == G_TYPE_CHAR)
        g_value_set_schar(target, gint8(s));
    else if (type == G_TYPE_UCHAR)
        g_value_set_uchar(target, guchar(u));
    else if (type == G_TYPE_INT)
        g_value_set_int(target, gint(s));
    else if (type == G_TYPE_UINT)
        g_value_set_uint(target, guint(u));
    else if (type == G_TYPE_LONG)
        g_value_set_long(target, glong(s));
    else if (type == G_TYPE_ULONG)
        g_value_set_ulong(target, gulong(u));
    else if (type == G_TYPE_INT64)
        g_value_set_int64(target, gint64(s));
    else if (type == G_TYPE_UINT64)
        g_value_set_uint64(target, guint64(u));
    else if (type == G_TYPE_FLOAT)
        g_value_set_float(target, float(value.toDouble()));
    else if (type == G_TYPE_DOUBLE)
        g_value_set_double(target, value.toDouble());
}

} // namespace

bool HasPropertyPage(const TQmFilter& filter)
{
    if (!filter)
        return false;
    guint count = 0;
    // The array is ours to free, but the descriptions in it belong to the class.
    GParamSpec** params
        = g_object_class_list_properties(G_OBJECT_GET_CLASS(filter.Object()), &count);
    bool found = false;
    // One writable property declared outside the framework classes is enough, so the search ends
    // at the first.
    for (guint i = 0; i < count && !found; ++i)
        found = !IsFrameworkProperty(params[i]) && IsWritable(params[i]);
    g_free(params);
    return found;
}

TQmFilterProperties::TQmFilterProperties(TQmFilter filter)
    : FFilter(std::move(filter))
{
    // An empty filter leaves both lists empty, so IndexOf finds nothing and there is no valid
    // index to pass to the other methods.
    if (!FFilter)
        return;
    guint count = 0;
    GParamSpec** params
        = g_object_class_list_properties(G_OBJECT_GET_CLASS(FFilter.Object()), &count);
    for (guint i = 0; i < count; ++i) {
        GParamSpec* param = params[i];
        if (!IsPageProperty(param))
            continue;
        TQmFilterProperty property;
        property.Name = QString::fromUtf8(g_param_spec_get_name(param));
        property.Blurb = QString::fromUtf8(g_param_spec_get_blurb(param));
        property.Kind = KindOf(param);
        property.Readable = param->flags & G_PARAM_READABLE;
        // SetValue cannot build a value of the kind Other, so such a property is shown but never
        // offered for change.
        property.Writable = IsWritable(param) && property.Kind != TQmPropertyKind::Other;
        SetRange(param, property);
        // Needs Kind to be set already, as it picks between enum values and flag bits by it.
        SetChoices(param, property);
        FProperties.push_back(std::move(property));
        // Must be added together with the entry above, or the indexes of the two lists drift
        // apart. The pointer is borrowed: the description lives as long as its class, which the
        // element held in FFilter keeps alive.
        FSpecs.push_back(param);
    }
    g_free(params);
}

// The match is exact, including case. The result -1 is no index for the other methods and has to
// be checked first.
int TQmFilterProperties::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < FProperties.size(); ++i) {
        if (FProperties[i].Name == name)
            return int(i);
    }
    return -1;
}

QVariant TQmFilterProperties::Value(int index) const
{
    const TQmFilterProperty& property = FProperties.at(size_t(index));
    // A write-only property gives an invalid QVariant, which ValueText turns into an empty string.
    if (!property.Readable)
        return {};
    auto* param = static_cast<GParamSpec*>(FSpecs[size_t(index)]);
    // Initialised with the property's declared type, so the value arrives unconverted and the type
    // tests in VariantOf match.
    TValue value(G_PARAM_SPEC_VALUE_TYPE(param));
    g_object_get_property(G_OBJECT(FFilter.Object()), param->name, &value.Value);
    return VariantOf(&value.Value, property.Kind);
}

QString TQmFilterProperties::ValueText(int index) const
{
    const QVariant value = Value(index);
    const TQmFilterProperty& property = FProperties.at(size_t(index));
    // Numbers use the format SetValue reads, so a shown value can be edited and handed back.
    if (property.Kind == TQmPropertyKind::Integer || property.Kind == TQmPropertyKind::Float)
        return value.isValid() ? NumberText(value) : QString();
    // A boolean reads "true" or "false"; an enum or flags value reads as its number, not its nick.
    return value.toString();
}

bool TQmFilterProperties::CanChangeNow(int index) const
{
    if (!FProperties.at(size_t(index)).Writable)
        return false;
    const auto* param = static_cast<const GParamSpec*>(FSpecs[size_t(index)]);
    GstElement* element = FFilter.Element();
    // State changes can run on other threads; the lock makes the current and the pending state a
    // matching pair.
    GST_OBJECT_LOCK(element);
    // A change under way counts with the state it leads to, where that is the higher one.
    const GstState state = std::max(GST_STATE(element), GST_STATE_PENDING(element));
    GST_OBJECT_UNLOCK(element);
    // The flags are tried from the most to the least permissive. The comparisons rely on the order
    // NULL, READY, PAUSED, PLAYING; with no change pending, the pending state ranks below them
    // all. An element going from PAUSED to PLAYING counts as PLAYING, so a property changeable up
    // to PAUSED is already refused.
    if (param->flags & GST_PARAM_MUTABLE_PLAYING)
        return true;
    if (param->flags & GST_PARAM_MUTABLE_PAUSED)
        return state <= GST_STATE_PAUSED;
    if (param->flags & GST_PARAM_MUTABLE_READY)
        return state <= GST_STATE_READY;
    // An element that declares no limit is taken to accept the change in any state.
    return true;
}

bool TQmFilterProperties::SetValue(int index, const QVariant& value, QString& error)
{
    const TQmFilterProperty& property = FProperties.at(size_t(index));
    auto* param = static_cast<GParamSpec*>(FSpecs[size_t(index)]);
    if (!property.Writable) {
        error = TranslateFormat(QStringLiteral("S_PROP_READ_ONLY"),
            QStringLiteral("\"%s\" cannot be changed."), { property.Name });
        return false;
    }
    if (!CanChangeNow(index)) {
        error = TranslateFormat(QStringLiteral("S_PROP_NOT_NOW"),
            QStringLiteral("\"%s\" cannot be changed while the filter is running."),
            { property.Name });
        return false;
    }

    const GType type = G_PARAM_SPEC_VALUE_TYPE(param);
    TValue wanted(type);
    switch (property.Kind) {
    case TQmPropertyKind::Boolean:
        // QVariant reads the strings "false", "0" and "" as false and other text as true.
        g_value_set_boolean(&wanted.Value, value.toBool());
        break;
    case TQmPropertyKind::Integer:
    case TQmPropertyKind::Float: {
        // Typed text and numeric variants share one path through text. An integer property
        // therefore refuses 2.5 instead of rounding it, while a double of 3.0 becomes "3" and
        // passes.
        const QString text
            = value.typeId() == QMetaType::QString ? value.toString().trimmed() : NumberText(value);
        bool ok = false;
        QVariant number;
        if (property.Kind == TQmPropertyKind::Float) {
            const double d = QLocale::c().toDouble(text, &ok);
            // Infinity and NaN are refused even where a limit of the property is itself infinite.
            ok = ok && std::isfinite(d);
            number = d;
            ok = ok && d >= property.Minimum.toDouble() && d <= property.Maximum.toDouble();
        } else if (IsUnsigned(type)) {
            // Parsed as unsigned from the start, so "-1" is refused instead of wrapping to a huge
            // number, and values above the signed range keep every digit.
            const qulonglong u = QLocale::c().toULongLong(text, &ok);
            number = u;
            ok = ok && u >= property.Minimum.toULongLong() && u <= property.Maximum.toULongLong();
        } else {
            const qlonglong s = QLocale::c().toLongLong(text, &ok);
            number = s;
            ok = ok && s >= property.Minimum.toLongLong() && s <= property.Maximum.toLongLong();
        }
        // Text that is no number and a number outside the limits end in the same message.
        if (!ok) {
            error = TranslateFormat(QStringLiteral("S_PROP_OUT_OF_RANGE"),
                QStringLiteral("\"%s\" takes a number from %s to %s, not \"%s\"."),
                { property.Name, NumberText(property.Minimum), NumberText(property.Maximum),
                    text });
            return false;
        }
        Store(&wanted.Value, number);
        break;
    }
    case TQmPropertyKind::String:
        // The GValue makes its own copy, so the temporary UTF-8 buffer may go at the end of the
        // statement.
        g_value_set_string(&wanted.Value, value.toString().toUtf8().constData());
        break;
    case TQmPropertyKind::Enum:
        // Expects the number a choice carries, not its nick.
        g_value_set_enum(&wanted.Value, gint(value.toLongLong()));
        break;
    case TQmPropertyKind::Flags:
        g_value_set_flags(&wanted.Value, guint(value.toULongLong()));
        break;
    // Not reached in practice: the constructor marks this kind as not writable, so the first check
    // has already returned.
    case TQmPropertyKind::Other:
        return false;
    }
    // What the property's own rules refuse (an enum value it has not, flags beyond its bits,
    // a string it does not allow) would only be warned about by GObject and dropped.
    {
        TValue checked(type);
        g_value_copy(&wanted.Value, &checked.Value);
        // Validation rewrites what it does not accept and returns true when it did, which is why
        // it works on a copy. With a mask of 7, flags of 9 would become 1; here that counts as a
        // refusal, not as a silent correction.
        if (g_param_value_validate(param, &checked.Value)) {
            error = TranslateFormat(QStringLiteral("S_PROP_INVALID"),
                QStringLiteral("\"%s\" does not take this value."), { property.Name });
            return false;
        }
    }

    g_object_set_property(G_OBJECT(FFilter.Object()), param->name, &wanted.Value);
    // Setting a property reports no result, so only reading it back shows what happened. A
    // write-only property cannot be checked and counts as taken.
    if (property.Readable) {
        TValue kept(type);
        g_object_get_property(G_OBJECT(FFilter.Object()), param->name, &kept.Value);
        bool same = g_param_values_cmp(param, &wanted.Value, &kept.Value) == 0;
        if (!same && property.Kind == TQmPropertyKind::Float) {
            // Elements may keep a double as a float.
            const double a = VariantOf(&wanted.Value, property.Kind).toDouble();
            const double b = VariantOf(&kept.Value, property.Kind).toDouble();
            // The tolerance is absolute up to 1 and relative above it. A 0.1 kept as a float comes
            // back as about 0.1000000015, well within 0.000001; for 5000 the allowance is 0.005.
            same = std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a));
        }
        if (!same) {
            qCInfo(lcEngine) << FFilter.Name() << "kept its value of" << property.Name;
            // ValueText reads the element once more, so the message names the value it holds now.
            error = TranslateFormat(QStringLiteral("S_PROP_NOT_TAKEN"),
                QStringLiteral("The filter did not take the value of \"%s\"; it keeps %s."),
                { property.Name, ValueText(index) });
            // False does not mean unchanged: an element that adjusted the request to a third value
            // keeps that one, so a caller showing the value should read it again.
            return false;
        }
    }
    return true;
}
