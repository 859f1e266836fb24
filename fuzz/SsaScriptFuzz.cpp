// SSA and ASS subtitle scripts as the user adds them, read as SubRip for the subtitle parser.

#include "engine/QmSubtitleFiles.h"
#include "fuzz/FuzzSupport.h"

#include <QByteArrayList>
#include <QRegularExpression>

namespace {

// The "hh:mm:ss,mmm" captured from group first on, in milliseconds.
qint64 Milliseconds(const QRegularExpressionMatch& match, int first)
{
    const auto field = [&](int i) { return match.captured(first + i).toLongLong(); };
    return ((field(0) * 60 + field(1)) * 60 + field(2)) * 1000 + field(3);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QmFuzzInit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray subRip = SsaToSubRip(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (subRip.isEmpty())
        return 0;
    // Whatever was read is SubRip that a reader takes cue by cue: numbered from 1, times in
    // order and each cue ending after it begins, text without a blank line (which ends a cue).
    static const QRegularExpression times(
        QStringLiteral("^(\\d\\d):([0-5]\\d):([0-5]\\d),(\\d\\d\\d) --> "
                       "(\\d\\d):([0-5]\\d):([0-5]\\d),(\\d\\d\\d)$"));
    QmFuzzCheck(subRip.endsWith("\n\n"), "the last cue ends with a blank line");
    QByteArrayList cues = subRip.chopped(2).split('\n');
    qint64 lastStart = -1;
    int number = 0;
    qsizetype line = 0;
    while (line < cues.size()) {
        QmFuzzCheck(cues[line] == QByteArray::number(++number), "cues are numbered in order");
        QmFuzzCheck(line + 2 < cues.size(), "a cue has its times and text");
        const QRegularExpressionMatch match = times.match(QString::fromLatin1(cues[line + 1]));
        QmFuzzCheck(match.hasMatch(), "a cue's times are SubRip times");
        const qint64 start = Milliseconds(match, 1);
        QmFuzzCheck(start < Milliseconds(match, 5), "a cue ends after it begins");
        QmFuzzCheck(start >= lastStart, "cues are in time order");
        lastStart = start;
        line += 2;
        do {
            QmFuzzCheck(!cues[line].trimmed().isEmpty(), "a cue's text has no blank line");
            ++line;
        } while (line < cues.size() && !cues[line].isEmpty());
        ++line;
    }
    return 0;
}
