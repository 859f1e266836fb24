// The text form of a shortcut entry, as it comes from the settings file.

#include "fuzz/FuzzSupport.h"
#include "i18n/QmError.h"
#include "settings/ShortCutSettings.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QmFuzzInit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TQmShortCut entry;
    try {
        entry.LoadFromString(QmFuzzText(data, size));
    } catch (const EQmError&) {
        return 0;
    }
    // Whatever was read is saved as a text that reads back the same.
    const QString saved = entry.SaveToString();
    TQmShortCut again;
    again.LoadFromString(saved);
    QmFuzzCheck(again.Name == entry.Name && again.Caption == entry.Caption
            && again.ShortCut == entry.ShortCut,
        "a saved shortcut reads back the same");
    return 0;
}
