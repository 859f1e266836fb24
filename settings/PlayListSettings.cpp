/*
 * Holds an ordered list of media files together with a hash from case-folded name to position, and
 * reads and writes it as a settings section or as a text file. Every loaded entry goes through
 * Add, which refuses repeats and keeps list and hash in agreement; Clear empties both.
 * LoadFromFile only checks and collects bytes and leaves the parsing to LoadFromBytes, as
 * SaveToFile leaves the formatting to SaveToBytes.
 */
#include "settings/PlayListSettings.h"

#include "i18n/QmFormat.h"
#include "settings/QmSettingsFile.h"
#include "settings/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QString CurrListIndexName = QStringLiteral("CurrListIndex");

}

TQmPlayList::TQmPlayList(const QString& registryKey, const QString& sectionName)
    : SectionName(sectionName)
    , RegistryKey(registryKey)
{
}

const TQmPlayListItem* TQmPlayList::Items(int index) const
{
    return TQmObjectList<TQmPlayListItem>::Items(index);
}

int TQmPlayList::IndexOf(const QString& fileName) const
{
    // The folding must be the same as in Add, or names in the list would not be found.
    return FIndex.value(fileName.toCaseFolded(), -1);
}

int TQmPlayList::Add(std::unique_ptr<TQmPlayListItem> item)
{
    // Taken now because item is empty after the move below, while the hash still needs the name.
    const QString folded = item->FileName.toCaseFolded();
    // Tested before anything changes, so a refused item leaves both the list and the hash as they
    // were.
    if (FIndex.contains(folded))
        RaiseTranslated(QStringLiteral("SDublicateValues"),
            QStringLiteral("Item caled \"%s\" already exist!"), { item->FileName });
    const int index = TQmObjectList<TQmPlayListItem>::Add(std::move(item));
    FIndex.insert(folded, index);
    return index;
}

void TQmPlayList::Clear()
{
    TQmObjectList<TQmPlayListItem>::Clear();
    // Positions left here would make Add refuse files that are no longer in the list.
    FIndex.clear();
    FCurrListIndex = 0;
}

int TQmPlayList::CurrListIndex() const
{
    // Tested before the upper limit, so a stored -5 gives 0 even for an empty list, where a stored
    // 0 gives -1. With three items a stored 7 gives 2.
    if (FCurrListIndex < 0)
        return 0;
    return qMin(FCurrListIndex, Count() - 1);
}

void TQmPlayList::LoadFromRegistry(const QString& key, const QString& section)
{
    Clear();
    TQmRegIniFile store(key);
    const QStringList names = store.ReadSection(section);
    // The current index first, so a refused entry cannot keep it from being read.
    for (const QString& name : names) {
        if (name.compare(CurrListIndexName, Qt::CaseInsensitive) == 0)
            FCurrListIndex = store.ReadInteger(section, name, 0);
    }
    // Items take the order in which ReadSection gives the names; a name is not read as a position.
    for (const QString& name : names) {
        if (name.compare(CurrListIndexName, Qt::CaseInsensitive) == 0)
            continue;
        const QString fileName = store.ReadString(section, name, QString());
        if (fileName.isEmpty())
            continue;
        auto item = std::make_unique<TQmPlayListItem>();
        item->FileName = fileName;
        Add(std::move(item));
    }
}

void TQmPlayList::Load() { LoadFromRegistry(RegistryKey, SectionName); }

void TQmPlayList::SaveToRegistry(const QString& key, const QString& section)
{
    TQmRegIniFile store(key);
    // Without this, a list cut from five items to three would leave entries 3 and 4 behind, and
    // they would come back at the next load.
    store.EraseSection(section);
    store.WriteInteger(section, CurrListIndexName, CurrListIndex());
    for (int i = 0; i < Count(); ++i)
        store.WriteString(section, QString::number(i), Items(i)->FileName);
    store.UpdateFile();
}

void TQmPlayList::Save() { SaveToRegistry(RegistryKey, SectionName); }

void TQmPlayList::LoadFromFile(const QString& fileName)
{
    Clear();
    // The checks below rely on this not returning: RaiseTranslated leaves the method by raising.
    const auto refuse = [&](const QString& reason) {
        RaiseTranslated(QStringLiteral("SFOpenErrorEx"),
            QStringLiteral("Cannot open file \"%s\". %s"), { fileName, reason });
    };
    // Only a plain file of a play-list's size is read: a pipe or device would block or never
    // end, and a huge file picked by mistake would be read whole into memory.
    const QFileInfo info(fileName);
    // A missing file passes this test and is refused at open, which supplies the system's reason.
    if (info.exists() && !info.isFile())
        refuse(QStringLiteral("Not a regular file"));
    if (info.size() > MaxPlayListFileSize)
        refuse(QStringLiteral("File too large for a play-list"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        refuse(file.errorString());
    // Read up to one byte past the limit, in parts the size of the file as opened (it may still
    // grow): asking for the limit at once would set aside that much memory for every file.
    QByteArray bytes;
    // The added byte also keeps the part above zero when the reported size is 0.
    const qint64 part = qMin(file.size(), MaxPlayListFileSize) + 1;
    while (bytes.size() <= MaxPlayListFileSize && !file.atEnd()) {
        const QByteArray read = file.read(qMin(part, MaxPlayListFileSize + 1 - bytes.size()));
        if (read.isEmpty())
            break;
        bytes += read;
    }
    // Catches a file that grew after the size test. The loop collects at most 16777217 bytes, one
    // more than allowed, which is enough to tell.
    if (bytes.size() > MaxPlayListFileSize)
        refuse(QStringLiteral("File too large for a play-list"));
    LoadFromBytes(bytes);
}

void TQmPlayList::LoadFromBytes(const QByteArray& bytes)
{
    Clear();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = QStringView(text).mid(pos, end - pos);
        pos = end;
        // The two tests take CR LF as one break and a lone CR or LF as one too. LF CR yields an
        // additional empty line, which has no value and is skipped.
        if (pos < size && text[pos] == u'\r')
            ++pos;
        if (pos < size && text[pos] == u'\n')
            ++pos;

        // Only the first "=" divides, so "0=a=b.avi" names the file "a=b.avi". A line without one
        // has an empty value and adds nothing.
        const qsizetype eq = line.indexOf(u'=');
        const QStringView name = eq < 0 ? line : line.left(eq);
        const QStringView value = eq < 0 ? QStringView() : line.mid(eq + 1);
        if (name.compare(CurrListIndexName, Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int index = value.toInt(&ok, 10);
            // Text that is no number, or one too large for int, selects the first item.
            FCurrListIndex = ok ? index : 0;
        } else if (!value.isEmpty()) {
            auto item = std::make_unique<TQmPlayListItem>();
            item->FileName = value.toString();
            // A repeated file ends the parse here, so a CurrListIndex line further down is not
            // reached, unlike in LoadFromRegistry.
            Add(std::move(item));
        }
    }
}

QByteArray TQmPlayList::SaveToBytes() const
{
    QString text;
    // The current index is not written, so a list read back from these bytes starts at 0.
    for (int i = 0; i < Count(); ++i)
        text += QString::number(i) + u'=' + Items(i)->FileName + QStringLiteral("\r\n");
    return text.toUtf8();
}

void TQmPlayList::SaveToFile(const QString& fileName) const
{
    // Written whole or not at all: a failed write loses nothing.
    QString reason;
    if (!WriteWholeFile(fileName, SaveToBytes(), &reason))
        RaiseTranslated(QStringLiteral("SFCreateErrorEx"),
            QStringLiteral("Cannot create file \"%s\". %s"), { fileName, reason });
}
