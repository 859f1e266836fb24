/*
 * One table ties each character-set name to its Windows number and to a decoder name, and both
 * lookups scan it from the top, so "russian_charset" leads to 204 and 204 to "windows-1251".
 */
#include "i18n/QmCharset.h"

#include <array>

namespace {

struct TCharsetRec {
    const char* Name;
    quint8 Charset;
    const char* Codec;
};

constexpr quint8 DefaultCharset = 1;

// The 19 must match the number of rows: a lower count does not compile, and a higher one adds rows
// with a null name and codec.
constexpr std::array<TCharsetRec, 19> Charsets { {
    { "ANSI_CHARSET", 0, "windows-1252" },
    { "DEFAULT_CHARSET", DefaultCharset, "UTF-8" },
    { "SYMBOL_CHARSET", 2, "UTF-8" },
    { "MAC_CHARSET", 77, "UTF-8" },
    { "SHIFTJIS_CHARSET", 128, "Shift_JIS" },
    { "HANGEUL_CHARSET", 129, "EUC-KR" },
    { "JOHAB_CHARSET", 130, "UTF-8" },
    // GBK is the superset that Windows' GB2312 code page (936) really is.
    { "GB2312_CHARSET", 134, "GBK" },
    { "CHINESEBIG5_CHARSET", 136, "Big5" },
    { "GREEK_CHARSET", 161, "windows-1253" },
    { "TURKISH_CHARSET", 162, "windows-1254" },
    { "VIETNAMESE_CHARSET", 163, "windows-1258" },
    { "HEBREW_CHARSET", 177, "windows-1255" },
    { "ARABIC_CHARSET", 178, "windows-1256" },
    { "BALTIC_CHARSET", 186, "windows-1257" },
    { "RUSSIAN_CHARSET", 204, "windows-1251" },
    { "THAI_CHARSET", 222, "windows-874" },
    { "EASTEUROPE_CHARSET", 238, "windows-1250" },
    { "OEM_CHARSET", 255, "UTF-8" },
} };

} // namespace

quint8 CharsetFromName(const QString& name)
{
    for (const auto& rec : Charsets) {
        if (name.compare(QLatin1String(rec.Name), Qt::CaseInsensitive) == 0)
            return rec.Charset;
    }
    return DefaultCharset;
}

const char* CodecNameForCharset(quint8 charset)
{
    for (const auto& rec : Charsets) {
        if (rec.Charset == charset)
            return rec.Codec;
    }
    // Reached only for a number without a row; each number CharsetFromName returns has one.
    return "UTF-8";
}
