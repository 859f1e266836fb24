/*
 * Builds a complete bitmap file in memory, headers first and then pixels, and saves it with a
 * single write. PutU16 and PutU32 append the header fields in file order, so their sequence is the
 * format itself.
 */
#include "app/QmBitmapFile.h"

#include <QByteArray>
#include <QImage>
#include <QSaveFile>

#include <cstdint>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;

void PutU16(QByteArray& out, std::uint16_t value)
{
    // Low byte first, whatever the machine's byte order: 32 becomes 20 00 in hex.
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void PutU32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

} // namespace

bool WriteBitmapFile32(const QImage& image, const QString& fileName, QString& error)
{
    if (image.isNull()) {
        error = QStringLiteral("Empty image");
        return false;
    }
    // Gives every source format the 32-bit QRgb layout that the pixel loop reads through its cast.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const auto width = static_cast<std::uint32_t>(pixels.width());
    const auto height = static_cast<std::uint32_t>(pixels.height());
    const std::uint32_t imageSize = width * height * 4;
    const std::uint32_t offset = FileHeaderSize + InfoHeaderSize;

    QByteArray data;
    data.reserve(static_cast<qsizetype>(offset + imageSize));
    data.append("BM", 2);
    // Total file size: a 2x2 image takes 54 header bytes plus 16 pixel bytes, 70 in all.
    PutU32(data, offset + imageSize);
    PutU32(data, 0); // reserved
    PutU32(data, offset);
    PutU32(data, InfoHeaderSize);
    PutU32(data, width);
    PutU32(data, height); // positive: the bottom row comes first
    PutU16(data, 1); // planes
    PutU16(data, 32); // bits per pixel
    PutU32(data, 0); // BI_RGB
    PutU32(data, imageSize);
    PutU32(data, 2835); // 72 dpi in pixels per metre
    PutU32(data, 2835);
    PutU32(data, 0); // colours used
    PutU32(data, 0); // important colours
    // Four-byte pixels already end each row on the four-byte boundary the format requires, so no
    // padding is added.
    for (int y = pixels.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            data.append(static_cast<char>(qBlue(line[x])));
            data.append(static_cast<char>(qGreen(line[x])));
            data.append(static_cast<char>(qRed(line[x])));
            data.append(static_cast<char>(0xFF));
        }
    }

    QSaveFile file(fileName);
    // A short write counts as failure too. Until commit succeeds the data is only in a temporary
    // file, so returning early leaves the target untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
