// The block of command-line arguments a second start hands to the running copy.

#include "app/QmHandover.h"
#include "fuzz/FuzzSupport.h"

#include <QLoggingCategory>

// The program defines it with the main window, which this target does not build.
Q_LOGGING_CATEGORY(lcApp, "qm.app")

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QmFuzzInit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray block(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QStringList> arguments = ParseHandoverBlock(block);
    if (!arguments)
        return 0;
    // The arguments that were read are sent again as a block that reads the same.
    const QByteArray again = BuildHandoverBlock(*arguments);
    QmFuzzCheck(ParseHandoverBlock(again) == arguments, "a rebuilt block reads the same");
    const QByteArray message = BuildHandoverMessage(HandoverTag, block);
    QmFuzzCheck(message.size() == block.size() + 8 && message.endsWith(block),
        "a message is its header and its block");
    return 0;
}
