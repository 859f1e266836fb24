#include "shell/QmFileAssociations.h"

#include "i18n/QmError.h"
#include "i18n/QmFormat.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <map>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcShell, "qm.shell")

template <typename T> struct TUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T> using TGObjectPtr = std::unique_ptr<T, TUnref<T>>;

// Extension → its video MIME type, for every extension the shared MIME database gives a video
// type to.
std::map<QString, QMimeType> VideoExtensions()
{
    const QMimeDatabase db;
    std::map<QString, QMimeType> extensions;
    for (const QMimeType& type : db.allMimeTypes()) {
        if (!type.name().startsWith(QLatin1String("video/")))
            continue;
        for (const QString& suffix : type.suffixes()) {
            // The type the database gives a file of that name: a suffix several types claim
            // belongs to one of them only.
            const QMimeType owner
                = db.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
            if (owner.name().startsWith(QLatin1String("video/")))
                extensions.emplace(suffix, owner);
        }
    }
    return extensions;
}

// The MIME type of files with the extension; empty when the database has none.
QString MimeTypeOf(const QString& ext)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(
        QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QString() : type.name();
}

QString DefaultAppOf(const QString& mimeType)
{
    TGObjectPtr<GAppInfo> app(
        g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE));
    return app && g_app_info_get_id(app.get()) ? QString::fromUtf8(g_app_info_get_id(app.get()))
                                               : QString();
}

// The application of a desktop entry. GIO learns of a newly written entry through a file
// monitor on its own worker thread, a moment after the file appears: an entry that is there is
// waited for that long. GIO ignores an entry whose program does not exist.
TGObjectPtr<GDesktopAppInfo> AppOf(const QString& desktopId)
{
    const QByteArray id = desktopId.toUtf8();
    const bool present
        = !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId).isEmpty();
    QDeadlineTimer deadline(present ? 3000 : 0);
    for (;;) {
        TGObjectPtr<GDesktopAppInfo> app(g_desktop_app_info_new(id.constData()));
        if (app || deadline.hasExpired())
            return app;
        QThread::msleep(10);
    }
}

[[noreturn]] void RaiseSetDataFailed(const QString& what, GError* error)
{
    qCWarning(lcShell) << "GIO refuses to change the default application of" << what << ":"
                       << (error ? error->message : "");
    g_clear_error(&error);
    throw EQmError(QmFormat(QStringLiteral("Failed to set data for '%s'"), { what }));
}

void SetDefaultApp(const QString& mimeType, const QString& desktopId)
{
    TGObjectPtr<GDesktopAppInfo> app = AppOf(desktopId);
    GError* error = nullptr;
    if (!app
        || !g_app_info_set_as_default_for_type(
            G_APP_INFO(app.get()), mimeType.toUtf8().constData(), &error))
        RaiseSetDataFailed(mimeType, error);
}

QString BackupKey(const QString& appName, const QString& ext)
{
    return ext + QLatin1Char('/') + appName + QStringLiteral(".Back");
}

// Exec value: the path quoted as freedesktop desktop entries want it, then escaped as a string
// value of the file.
QString ExecLine(const QString& programPath)
{
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QStringLiteral("\" %U");
}

// A line break in a value would start a new key.
QString OneLine(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

} // namespace

QString DesktopIdOf(const QString& fileType)
{
    return fileType.section(QLatin1Char('.'), 0, 0).toLower() + QStringLiteral(".desktop");
}

QString AssociationBackupFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tarnwick/QmPlayer-associations.conf");
}

void GetVideoFileTypes(const QString& fileType, QStringList& list)
{
    list.clear();
    const QString ours = DesktopIdOf(fileType);
    std::map<QString, QString> defaults;
    for (const auto& [ext, type] : VideoExtensions()) {
        auto known = defaults.find(type.name());
        if (known == defaults.end())
            known = defaults.emplace(type.name(), DefaultAppOf(type.name())).first;
        const bool bound = known->second.compare(ours, Qt::CaseInsensitive) == 0;
        list << ext + QLatin1Char('=') + QLatin1Char(bound ? '1' : '0') + QLatin1Char('|')
                + type.comment();
    }
}

void AssociateExtension(
    const QString& fileType, const QString& appName, const QString& programPath, const QString& ext)
{
    RegisterProgID(fileType, appName, programPath);
    const QString mimeType = MimeTypeOf(ext);
    if (mimeType.isEmpty())
        RaiseTranslated(QStringLiteral("S_ERR_NO_MIME_TYPE"),
            QStringLiteral("No file type is known for the extension \"%s\"."), { ext });
    const QString ours = DesktopIdOf(fileType);
    const QString current = DefaultAppOf(mimeType);
    if (current.compare(ours, Qt::CaseInsensitive) == 0)
        return;
    QSettings backups(AssociationBackupFile(), QSettings::IniFormat);
    backups.setValue(BackupKey(appName, ext), current);
    backups.sync();
    if (backups.status() != QSettings::NoError)
        RaiseSetDataFailed(AssociationBackupFile(), nullptr);
    SetDefaultApp(mimeType, ours);
}

void UnassociateExtension(const QString& fileType, const QString& appName, const QString& ext)
{
    const QString mimeType = MimeTypeOf(ext);
    if (mimeType.isEmpty())
        return;
    QSettings backups(AssociationBackupFile(), QSettings::IniFormat);
    const QString key = BackupKey(appName, ext);
    if (!backups.contains(key))
        return;
    const QString previous = backups.value(key).toString();
    if (!previous.isEmpty() && AppOf(previous)) {
        SetDefaultApp(mimeType, previous);
    } else if (DefaultAppOf(mimeType).compare(DesktopIdOf(fileType), Qt::CaseInsensitive) == 0) {
        // There was no default before, or it has been uninstalled since: the user's choice for
        // the type is taken back, so the desktop's own default applies again.
        g_app_info_reset_type_associations(mimeType.toUtf8().constData());
    }
    backups.remove(key);
}

void RegisterProgID(const QString& fileType, const QString& appName, const QString& programPath)
{
    const QString id = DesktopIdOf(fileType);
    if (!QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id).isEmpty())
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcShell) << "No applications folder for the desktop entry at" << folder;
        return;
    }
    QStringList mimeTypes;
    for (const auto& [ext, type] : VideoExtensions()) {
        if (!mimeTypes.contains(type.name()))
            mimeTypes << type.name();
    }
    mimeTypes.sort();
    QString entry;
    entry += QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=") + OneLine(appName) + QLatin1Char('\n');
    entry += QStringLiteral("GenericName=Media Player\n");
    entry += QStringLiteral("Comment=Plays video files and DVDs\n");
    entry += QStringLiteral("Exec=") + ExecLine(programPath) + QLatin1Char('\n');
    entry += QStringLiteral("Icon=qmplayer\nTerminal=false\n");
    entry += QStringLiteral("Categories=AudioVideo;Video;Player;\n");
    entry += QStringLiteral("MimeType=") + mimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");

    QSaveFile file(folder + QLatin1Char('/') + id);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit())
        qCWarning(lcShell) << "The desktop entry cannot be written:" << file.errorString();
}
