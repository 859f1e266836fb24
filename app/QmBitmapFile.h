#pragma once

#include <QString>

class QImage;

// Writes image as a Windows bitmap of 32 bits per pixel: BITMAPFILEHEADER, BITMAPINFOHEADER with
// BI_RGB, rows bottom-up, each pixel blue, green, red and an opaque fourth byte. (Qt's own BMP
// writer stores 24 bits per pixel.) The file is replaced as a whole; on failure an existing file
// stays as it was, the result is false and error holds the reason.
bool WriteBitmapFile32(const QImage& image, const QString& fileName, QString& error);
