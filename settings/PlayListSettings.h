#pragma once

#include "engine/QmObjectList.h"

#include <QHash>
#include <QString>

// Far above any real play-list (some hundred thousand lines).
constexpr qint64 MaxPlayListFileSize = 16 * 1024 * 1024;

class TQmPlayListItem {
public:
    // Full path of a media file, or of a DVD's VIDEO_TS.IFO.
    QString FileName;
};

// The remembered play-list (section "PLAYLIST") and the form of play-list files (*.qmp).
// No two items have file names that are equal without regard to case; a hash of the
// case-folded names keeps the check cheap for long lists. Items are only ever appended or all
// removed, so the list offers no other changes and hands out its items read-only.
//
// Play-list files are UTF-8 without a byte-order mark, one "index=file name" line per item,
// each ended by CR LF. Reading accepts CR LF, CR and LF, takes the text after the first "=" of
// every line as a file name (lines with an empty one are skipped) and a CurrListIndex line as
// the current index.
class TQmPlayList : private TQmObjectList<TQmPlayListItem> {
public:
    TQmPlayList(const QString& registryKey, const QString& sectionName);

    using TQmObjectList<TQmPlayListItem>::Count;
    using TQmObjectList<TQmPlayListItem>::begin;
    using TQmObjectList<TQmPlayListItem>::end;
    const TQmPlayListItem* Items(int index) const;
    // Index of the first item whose file name equals fileName without regard to case; -1.
    int IndexOf(const QString& fileName) const;
    // Takes the item; raises "Item caled "%s" already exist!" when its file name is in the
    // list already, and the item is then freed.
    int Add(std::unique_ptr<TQmPlayListItem> item) override;
    // Removes all items and sets the stored index to 0.
    void Clear() override;

    // The stored index clamped to the list: 0 for a negative value, else at most Count() - 1
    // (so -1 for an empty list).
    int CurrListIndex() const;
    // Stored unchecked.
    void SetCurrListIndex(int index) { FCurrListIndex = index; }

    // A load starts with Clear and stops at the first repeated file, keeping the items before.
    void LoadFromRegistry(const QString& key, const QString& section);
    void Load();
    void SaveToRegistry(const QString& key, const QString& section);
    void Save();
    // Raises "Cannot open file "%s". %s" when the file cannot be read, is no plain file or is
    // larger than MaxPlayListFileSize (the list is then empty).
    void LoadFromFile(const QString& fileName);
    // Raises "Cannot create file "%s". %s" when the file cannot be written; an existing file is
    // then left as it was.
    void SaveToFile(const QString& fileName) const;
    // The contents of a play-list file: LoadFromBytes starts with Clear and raises as Add does;
    // SaveToBytes gives what SaveToFile writes.
    void LoadFromBytes(const QByteArray& bytes);
    QByteArray SaveToBytes() const;

    QString SectionName;
    QString RegistryKey;

private:
    int FCurrListIndex = 0;
    // Case-folded file name → index.
    QHash<QString, int> FIndex;
};
