#pragma once

#include <QString>
#include <QVariantList>

// Formats a template that may come from a language file, so it is outside input: every
// placeholder is checked against its argument, and a template that does not fit raises
// EQmError instead of reading past the arguments.
//
// Placeholders, as Delphi's Format has them: "%" [index ":"] ["-"] [width] ["." precision]
// type, with the types
//   s  text (a QString argument); precision is the most characters taken;
//   d  signed integer; precision is the least number of digits ("%.2d" → "05");
//   u  unsigned integer, as d;
//   x  hexadecimal integer in upper case, as d;
// and "%%" for a percent sign. Width pads with blanks on the left, or on the right with "-".
// An index takes the argument at that position; the next placeholder goes on after it.
QString QmFormat(const QString& fmt, const QVariantList& args);

// Translate(key, defaultText) formatted with args.
QString TranslateFormat(const QString& key, const QString& defaultText, const QVariantList& args);

// Throws EQmError with TranslateFormat(key, defaultText, args) as its message.
[[noreturn]] void RaiseTranslated(
    const QString& key, const QString& defaultText, const QVariantList& args = {});
