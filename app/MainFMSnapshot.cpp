// Saving what the video panel shows.
#include "app/MainFM.h"
#include "i18n/LngMgr.h"
#include "i18n/QmError.h"
#include "i18n/QmFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QScreen>

QString SnapshotFileName(const QDateTime& moment)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Screen_")
        + moment.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".bmp");
}

void TFMMain::acTakeSnapshotExecute()
{
    // The pixels the screen shows in the panel: the video's child window and a visible OSD are
    // part of them.
    const QPoint origin = PnlVideo->mapToGlobal(QPoint(0, 0));
    QScreen* monitor = PnlVideo->screen() ? PnlVideo->screen() : QGuiApplication::primaryScreen();
    const QPoint onMonitor = origin - monitor->geometry().topLeft();
    const QImage picture
        = monitor->grabWindow(
                     0, onMonitor.x(), onMonitor.y(), PnlVideo->width(), PnlVideo->height())
              .toImage()
              .convertToFormat(QImage::Format_ARGB32);
    const QString fileName = SnapshotFileName(QDateTime::currentDateTime());
    QImageWriter writer(fileName, "bmp");
    if (!writer.write(picture))
        throw EQmError(QmFormat(Translate(QStringLiteral("SFCreateErrorEx"),
                                    QStringLiteral("Cannot create file \"%s\". %s")),
            { QDir::toNativeSeparators(fileName), writer.errorString() }));
}
