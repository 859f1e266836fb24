/*
 * Turns user graphs to and from their one-line text form and copies and searches lists of them.
 * Loading splits the text at "|", then its last field at ";", and checks each filter's identifier
 * before the filter joins the graph. Bad structure or a bad identifier raises, while a bad media
 * type falls back to video.
 */
#include "settings/QmUserGraph.h"

#include "i18n/QmFormat.h"
#include "settings/Settings.h"

#include <QRegularExpression>

namespace {

// The registry form only: braces, 8-4-4-4-12 hexadecimal digits.
QUuid StringToGuid(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    // QUuid::fromString answers malformed text with a null id, not an error, so the form is
    // checked first.
    if (!form.match(text).hasMatch())
        RaiseTranslated(QStringLiteral("SInvalidGUID"),
            QStringLiteral("'%s' is not a valid GUID value"), { text });
    return QUuid::fromString(text);
}

} // namespace

void TUserGraph::Clear()
{
    Name.clear();
    Ext.clear();
    MediaType = mtVideo;
    Filters.Clear();
}

void TUserGraph::Assign(const TUserGraph& source)
{
    // source must be another graph, since this empties the target before anything is copied.
    Clear();
    Name = source.Name;
    MediaType = source.MediaType;
    Ext = source.Ext;
    ::Assign(Filters, source.Filters);
}

void TUserGraph::LoadFromString(const QString& text)
{
    Clear();
    const QStringList fields = SplitDelimitedText(text, u'|');
    // The splitter gives no field after a final separator: "A|0|avi|", a graph without filters,
    // yields three fields and is valid, while "A|0|avi" is not.
    const bool endsWithSeparator = text.endsWith(u'|');
    if (fields.size() != 4 && !(fields.size() == 3 && endsWithSeparator))
        RaiseTranslated(
            QStringLiteral("S_ERR_INVALID_GR_FORMAT"), QStringLiteral("Invalid graph format!"));
    Name = fields[0];
    bool ok = false;
    const int mediaType = fields[1].toInt(&ok, 10);
    MediaType = ok && mediaType >= mtVideo && mediaType <= mtDVD
        ? static_cast<TQmMediaType>(mediaType)
        : mtVideo;
    Ext = fields[2];
    const QStringList entries = SplitDelimitedText(fields.value(3), u';');
    for (const QString& entry : entries) {
        auto filter = std::make_unique<TQmGraphFilter>();
        const qsizetype eq = entry.indexOf(u'=');
        filter->Name = eq < 0 ? entry : entry.left(eq);
        // An entry without "=" passes an empty identifier and so raises.
        filter->CLSID = StringToGuid(eq < 0 ? QString() : entry.mid(eq + 1));
        // Added only once its identifier has converted, so an error leaves just the complete
        // earlier filters.
        Filters.Add(std::move(filter));
    }
}

QString TUserGraph::SaveToString() const
{
    QString text = Name + u'|' + QString::number(MediaType) + u'|' + Ext + u'|';
    for (int i = 0; i < Filters.Count(); ++i) {
        if (i > 0)
            text += u';';
        text += Filters.Items(i)->Name + u'=' + GuidToString(Filters.Items(i)->CLSID);
    }
    return text;
}

void TUserGraphList::Assign(const TUserGraphList& source)
{
    Clear();
    for (const auto& graph : source) {
        auto copy = std::make_unique<TUserGraph>();
        // Graphs cannot be copy-constructed, so each new one is filled through Assign.
        copy->Assign(*graph);
        Add(std::move(copy));
    }
}

int TUserGraphList::IndexOfExt(const QString& ext) const
{
    for (int i = 0; i < Count(); ++i) {
        // The dot counts: ".avi" does not match "avi".
        if (Items(i)->Ext.compare(ext, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TUserGraphList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
