/*
 * Sets up the process for a fuzz target and gives its per-input code files, text and checks.
 * QmFuzzInit has to come first, because it fills the folder holder that QmFuzzDir dereferences. A
 * failed setup, a failed write and a broken property all end in abort(), which libFuzzer reports
 * as a crash.
 */
#include "fuzz/FuzzSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir>& ScratchDir()
{
    // Destroyed at a normal exit, which removes the folder; abort() skips that, so the folder
    // stays after a crash.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void IgnoreMessages(QtMsgType, const QMessageLogContext&, const QString&) { }

} // namespace

void QmFuzzInit(int* argc, char*** argv, bool widgets)
{
    qInstallMessageHandler(IgnoreMessages);
    // Inside /dev/shm when there is one: many targets write a file for every input.
    const QString base
        = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    // The X's are replaced by a unique suffix, so fuzzers running side by side do not share files.
    ScratchDir() = std::make_unique<QTemporaryDir>(base + QStringLiteral("/qmfuzz-XXXXXX"));
    if (!ScratchDir()->isValid()) {
        std::fprintf(stderr, "fuzz: cannot make a scratch folder\n");
        std::abort();
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QmFuzzDir() + QStringLiteral("/config")));
    if (widgets) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Lives as long as the process: libFuzzer ends it with exit().
        new QApplication(*argc, *argv);
    } else {
        new QCoreApplication(*argc, *argv);
    }
}

QString QmFuzzDir() { return ScratchDir()->path(); }

void QmFuzzWriteFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size))
            != static_cast<qint64>(size)) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

QString QmFuzzText(const uint8_t* data, size_t size)
{
    // Malformed sequences become replacement characters, and zero bytes do not end the text.
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void QmFuzzCheck(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", what);
    std::abort();
}
