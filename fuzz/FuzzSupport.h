#pragma once

// What the fuzz targets share: the Qt application object the parsers expect, and a private
// scratch folder for the parsers that read files.

#include <QString>

#include <cstddef>
#include <cstdint>

// Makes the application object once (a QApplication on the offscreen platform when widgets
// are needed) and the scratch folder, and points the settings store (XDG_CONFIG_HOME) into it.
// Qt's warnings are silenced: they would only repeat what malformed input is.
void QmFuzzInit(int* argc, char*** argv, bool widgets = false);

// The scratch folder; removed when the fuzzer exits.
QString QmFuzzDir();

// Replaces the file at path with the bytes. A failed write aborts: a fuzz run that no longer
// feeds its parser must not pass.
void QmFuzzWriteFile(const QString& path, const uint8_t* data, size_t size);

// The bytes as UTF-8 text, as the text forms reach the parsers from the settings store.
QString QmFuzzText(const uint8_t* data, size_t size);

// Stops the run with a message when a property of the parser does not hold.
void QmFuzzCheck(bool condition, const char* what);
