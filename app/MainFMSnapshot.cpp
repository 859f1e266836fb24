// Saving what the video panel shows.
#include "app/MainFM.h"
#include "app/QmBitmapFile.h"
#include "app/QmFileUtils.h"
#include "controls/QmOSD.h"
#include "i18n/LngMgr.h"
#include "i18n/QmError.h"
#include "i18n/QmFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>

// Grabs the panel's rectangle from the monitor it is on and writes it to a bitmap file named after
// the current time. The folder is the program's own when that is a writable directory, otherwise
// the user's pictures folder, created on demand. A failed write is thrown as an EQmError with the
// reason in it, and a successful one puts the bare file name on the OSD.
QString SnapshotFolder(const QString& programFolder)
{
    const QFileInfo program(programFolder);
    if (program.isDir() && program.isWritable())
        return programFolder;
    // An installed program's folder belongs to the system.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QDir().mkpath(pictures);
    return pictures;
}

QString SnapshotFileName(const QDateTime& moment)
{
    // Fixed-width fields from year down to second make the names sort in time order.
    return SnapshotFolder(QCoreApplication::applicationDirPath()) + QStringLiteral("/Screen_")
        + moment.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".bmp");
}

void TFMMain::acTakeSnapshotExecute()
{
    // The pixels the screen shows in the panel: the video's child window and a visible OSD are
    // part of them.
    const QPoint origin = PnlVideo->mapToGlobal(QPoint(0, 0));
    QScreen* monitor = PnlVideo->screen() ? PnlVideo->screen() : QGuiApplication::primaryScreen();
    // With window 0 the grab counts from the monitor's own corner: a panel at x 2020 on a monitor
    // starting at 1920 gives 100.
    const QPoint onMonitor = origin - monitor->geometry().topLeft();
    const QImage picture
        = monitor->grabWindow(
                     0, onMonitor.x(), onMonitor.y(), PnlVideo->width(), PnlVideo->height())
              .toImage();
    const QString fileName = SnapshotFileName(QDateTime::currentDateTime());
    QString error;
    if (!WriteBitmapFile32(picture, fileName, error))
        throw EQmError(QmFormat(Translate(QStringLiteral("SFCreateErrorEx"),
                                    QStringLiteral("Cannot create file \"%s\". %s")),
            { QDir::toNativeSeparators(fileName), error }));
    OSD->ShowText(FileNamePart(fileName));
}
