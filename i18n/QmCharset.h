#pragma once

#include <QString>

// The Windows character-set numbers that language files name in [General] CHARSET.
// Names are compared without regard to case; an unknown name gives DEFAULT_CHARSET (1).
quint8 CharsetFromName(const QString& name);

// The code page a language file of that character set is written in, as QStringDecoder names
// it. DEFAULT_CHARSET and the sets without a code page of their own give "UTF-8".
const char* CodecNameForCharset(quint8 charset);
