/*
 * Fills percent templates from a list of QVariant arguments and raises EQmError when the two do
 * not fit. TryFormat does the parsing and reports a fault as a value; QmFormat turns that into an
 * exception, whose text FaultMessage builds by running TryFormat again on a translated template.
 * TranslateFormat and RaiseTranslated put the language file lookup in front of this.
 */
#include "i18n/QmFormat.h"

#include "i18n/LngMgr.h"
#include "i18n/QmError.h"

#include <limits>
#include <utility>

namespace {

// Why a template did not fit its arguments.
enum class TFormatFault { None, Invalid, ArgumentMissing };

struct TFormatted {
    QString Text;
    TFormatFault Fault = TFormatFault::None;
};

bool IsInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsUnsigned(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// type is already in lower case, and a precision of -1 adds no zeros. For d, -5 with precision 2
// gives the digits 5, then 05, then -05: the sign goes on last so that the zeros stay behind it.
QString FormatInteger(const QVariant& value, QChar type, int precision)
{
    const int base = type == u'x' ? 16 : 10;
    bool negative = false;
    QString digits;
    if (IsUnsigned(value)) {
        digits = QString::number(value.toULongLong(), base);
    } else {
        const qint64 v = value.toLongLong();
        if (v >= 0) {
            digits = QString::number(v, base);
        } else if (type == u'd') {
            negative = true;
            // Cutting the sign from the text also works for the lowest qint64, which has no
            // positive counterpart.
            digits = QString::number(v).mid(1);
        } else {
            // u and x show a negative number as its two's complement, in 32 bits when it fits.
            const quint64 bits = v >= std::numeric_limits<qint32>::min() ? static_cast<quint32>(v)
                                                                         : static_cast<quint64>(v);
            // -1 gives FFFFFFFF for x and 4294967295 for u.
            digits = QString::number(bits, base);
        }
    }
    digits = digits.toUpper();
    if (precision > digits.size())
        digits.prepend(QString(precision - digits.size(), u'0'));
    if (negative)
        digits.prepend(u'-');
    return digits;
}

// Never raises, so the message of its own fault can be built with it too.
TFormatted TryFormat(const QString& fmt, const QVariantList& args)
{
    QString result;
    result.reserve(fmt.size() + 16);
    qsizetype argIndex = 0;
    const qsizetype size = fmt.size();
    qsizetype pos = 0;
    bool tooLarge = false;
    // The limit stops value long before it could overflow an int. tooLarge stays set, so the
    // template is refused below even if the remaining digits are then read as another field.
    // isDigit also accepts digits of other scripts, hence the ASCII test.
    auto readNumber = [&](int& number) {
        const qsizetype start = pos;
        qint64 value = 0;
        while (pos < size && fmt[pos].isDigit() && fmt[pos].unicode() < 128) {
            value = value * 10 + (fmt[pos].unicode() - u'0');
            if (value > 100000) {
                tooLarge = true;
                return false;
            }
            ++pos;
        }
        number = static_cast<int>(value);
        return pos > start;
    };
    const TFormatted invalid { {}, TFormatFault::Invalid };

    while (pos < size) {
        const QChar c = fmt[pos++];
        if (c != u'%') {
            result += c;
            continue;
        }
        if (pos < size && fmt[pos] == u'%') {
            result += u'%';
            ++pos;
            continue;
        }
        int number = 0;
        int width = -1;
        int precision = -1;
        bool leftAlign = false;
        const qsizetype specStart = pos;
        // A leading number may be an index or a width, which only the next character tells. In
        // "%1:5d" it picks the second argument; in "%5d" no colon follows, so pos goes back and
        // the 5 is read again as width.
        if (readNumber(number)) {
            if (pos < size && fmt[pos] == u':') {
                argIndex = number;
                ++pos;
            } else {
                pos = specStart;
            }
        }
        if (pos < size && fmt[pos] == u'-') {
            leftAlign = true;
            ++pos;
        }
        if (readNumber(number))
            width = number;
        if (pos < size && fmt[pos] == u'.') {
            ++pos;
            if (!readNumber(precision))
                return invalid;
        }
        if (tooLarge || pos >= size)
            return invalid;
        const QChar type = fmt[pos++].toLower();
        if (type != u's' && type != u'd' && type != u'u' && type != u'x')
            return invalid;
        // The index counts from 0 and cannot be negative, so the upper bound is the only check.
        // Arguments left over at the end are no fault.
        if (argIndex >= args.size())
            return { {}, TFormatFault::ArgumentMissing };
        const QVariant& arg = args[argIndex++];
        QString text;
        if (type == u's') {
            if (arg.typeId() != QMetaType::QString)
                return invalid;
            text = arg.toString();
            if (precision >= 0)
                text.truncate(precision);
        } else {
            if (!IsInteger(arg))
                return invalid;
            text = FormatInteger(arg, type, precision);
        }
        // Width only adds blanks and never cuts: 42 with width 5 gets three of them.
        if (width > text.size()) {
            const QString pad(width - text.size(), u' ');
            text = leftAlign ? text + pad : pad + text;
        }
        result += text;
    }
    return { result };
}

// The message of a fault of fmt, in the language file's words when its template fits.
QString FaultMessage(TFormatFault fault, const QString& fmt)
{
    const bool missing = fault == TFormatFault::ArgumentMissing;
    const QString key
        = missing ? QStringLiteral("SArgumentMissing") : QStringLiteral("SInvalidFormat");
    const QString builtIn = missing
        ? QStringLiteral("No argument for format '%s'")
        : QStringLiteral("Format '%s' invalid or incompatible with argument");
    const QVariantList args { fmt };
    // The translated template may fail too, so the built-in one, which takes just this one text
    // argument, stands behind it. fmt goes in as an argument, so its own percent signs are not
    // read as placeholders.
    const TFormatted translated = TryFormat(Translate(key, builtIn), args);
    return translated.Fault == TFormatFault::None ? translated.Text : TryFormat(builtIn, args).Text;
}

} // namespace

QString QmFormat(const QString& fmt, const QVariantList& args)
{
    TFormatted formatted = TryFormat(fmt, args);
    if (formatted.Fault != TFormatFault::None)
        throw EQmError(FaultMessage(formatted.Fault, fmt));
    return std::move(formatted.Text);
}

QString TranslateFormat(const QString& key, const QString& defaultText, const QVariantList& args)
{
    return QmFormat(Translate(key, defaultText), args);
}

void RaiseTranslated(const QString& key, const QString& defaultText, const QVariantList& args)
{
    // If the template does not fit, QmFormat throws first, so the caller still gets an EQmError,
    // with the fault as its message.
    throw EQmError(TranslateFormat(key, defaultText, args));
}
