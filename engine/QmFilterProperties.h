#pragma once

// The properties of a filter as its property page shows them: the element's GObject properties
// (all but GstObject's own name and parent, which belong to the graph), each with its kind,
// range and choices, read from and written to the running element. GUI thread only.

#include "engine/QmFilterGraph.h"

#include <QString>
#include <QVariant>

#include <vector>

enum class TQmPropertyKind { Boolean, Integer, Float, String, Enum, Flags, Other };

// A value of an enum, or a bit of a flags type.
struct TQmPropertyChoice {
    QString Nick;
    QString Name;
    qint64 Value;
};

struct TQmFilterProperty {
    QString Name;
    QString Blurb;
    TQmPropertyKind Kind = TQmPropertyKind::Other;
    bool Readable = false;
    // Writable after construction; whether it can change now depends on the state too.
    bool Writable = false;
    // Integer and Float: the range, as qlonglong, qulonglong or double.
    QVariant Minimum;
    QVariant Maximum;
    std::vector<TQmPropertyChoice> Choices;
};

// An element has a property page when it has writable properties of its own: declared by its
// class, not inherited from one of GStreamer's base classes.
bool HasPropertyPage(const TQmFilter& filter);

class TQmFilterProperties {
public:
    explicit TQmFilterProperties(TQmFilter filter);
    TQmFilterProperties(const TQmFilterProperties&) = delete;
    TQmFilterProperties& operator=(const TQmFilterProperties&) = delete;

    const TQmFilter& Filter() const { return FFilter; }
    const std::vector<TQmFilterProperty>& Properties() const { return FProperties; }
    // The property named name; -1 when there is none.
    int IndexOf(const QString& name) const;

    // The current value: bool, qlonglong (Integer, Enum), qulonglong (unsigned Integer, Flags),
    // double, QString (String, and the text form of any Other); invalid when not readable.
    QVariant Value(int index) const;
    // The value as the page shows it in a text field.
    QString ValueText(int index) const;
    // Writable, and its flags allow a change in the element's current state.
    bool CanChangeNow(int index) const;
    // Applies value live: Integer and Float take their text (or a number), Boolean a bool,
    // String a text, Enum and Flags the number. Nothing is applied when the value does not fit
    // the property or the property cannot change now; a value the element does not keep is
    // reported too. False with the reason (translated) in error.
    bool SetValue(int index, const QVariant& value, QString& error);

private:
    TQmFilter FFilter;
    std::vector<TQmFilterProperty> FProperties;
    std::vector<void*> FSpecs; // the GParamSpecs, owned by the element's class
};
