// Play-list files (*.qmp) as the user picks them.

#include "fuzz/FuzzSupport.h"
#include "i18n/QmError.h"
#include "settings/PlayListSettings.h"

namespace {

QString ListFile() { return QmFuzzDir() + QStringLiteral("/list.qmp"); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QmFuzzInit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QmFuzzWriteFile(ListFile(), data, size);
    TQmPlayList list { QString(), QString() };
    try {
        list.LoadFromFile(ListFile());
    } catch (const EQmError&) {
        // A repeated file stops the load; the items before it stay and are saved below.
    }
    QmFuzzCheck(list.CurrListIndex() < list.Count() || list.Count() == 0,
        "the current index lies in the list");
    // What was read saves as a file that reads back the same items. The file is written in
    // memory: writing it to disk (a temporary file renamed over the old) is no parsing.
    TQmPlayList again { QString(), QString() };
    again.LoadFromBytes(list.SaveToBytes());
    QmFuzzCheck(again.Count() == list.Count(), "a saved play-list keeps its length");
    for (int i = 0; i < list.Count(); ++i)
        QmFuzzCheck(again.Items(i)->FileName == list.Items(i)->FileName
                && list.IndexOf(list.Items(i)->FileName) == i,
            "a saved play-list keeps its items");
    return 0;
}
