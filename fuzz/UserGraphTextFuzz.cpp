// The text form of a user graph, as it comes from the settings file.

#include "fuzz/FuzzSupport.h"
#include "i18n/QmError.h"
#include "settings/QmUserGraph.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QmFuzzInit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TUserGraph graph;
    try {
        graph.LoadFromString(QmFuzzText(data, size));
    } catch (const EQmError&) {
        return 0;
    }
    // Whatever was read is saved as a text that reads back the same.
    const QString saved = graph.SaveToString();
    TUserGraph again;
    again.LoadFromString(saved);
    QmFuzzCheck(again.SaveToString() == saved && again.Filters.Count() == graph.Filters.Count(),
        "a saved user graph reads back the same");
    TUserGraph copy;
    copy.Assign(graph);
    QmFuzzCheck(copy.SaveToString() == saved, "a copied user graph is the same");
    return 0;
}
