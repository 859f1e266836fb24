#include "shell/QmFileAssociations.h"

#include "i18n/QmError.h"
#include "i18n/QmFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>

#include <gio/gio.h>

#include <map>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcShell, "qm.shell")

const char* const DefaultGroup = "Default Applications";
const char* const AddedGroup = "Added Associations";
const char* const RemovedGroup = "Removed Associations";
// The groups of mimeapps.list that hold a type's lines, and the keys its kept lines have.
const char* const MimeAppsGroups[] = { DefaultGroup, AddedGroup, RemovedGroup };
// Beside them, in each type's group of the kept lines: the entry that took the type.
const char* const TakenKey = "Taken";

struct TKeyFileUnref {
    void operator()(GKeyFile* keys) const { g_key_file_unref(keys); }
};
using TKeyFilePtr = std::unique_ptr<GKeyFile, TKeyFileUnref>;

template <typename T> struct TUnref {
    void operator()(T* object) const { g_object_unref(object); }
};

[[noreturn]] void RaiseFileFailed(const QString& path, const QString& reason)
{
    RaiseTranslated(QStringLiteral("S_ERR_ASSOCIATION_FILE"),
        QStringLiteral("The file \"%s\" cannot be read or written (%s); no file type was changed."),
        { path, reason });
}

// A key file as it stands, comments kept; empty when the file is missing.
struct TKeyFile {
    explicit TKeyFile(QString path)
        : Path(std::move(path))
        , Keys(g_key_file_new())
    {
        QFile file(Path);
        if (!file.exists())
            return;
        if (!file.open(QIODevice::ReadOnly))
            RaiseFileFailed(Path, file.errorString());
        Bytes = file.readAll();
        Existed = true;
        GError* error = nullptr;
        if (!Bytes.isEmpty()
            && !g_key_file_load_from_data(Keys.get(), Bytes.constData(), gsize(Bytes.size()),
                GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), &error)) {
            const QString reason = QString::fromUtf8(error->message);
            g_error_free(error);
            RaiseFileFailed(Path, reason);
        }
    }

    // The file read when it can be; empty (and never written) otherwise.
    static TKeyFile IfReadable(const QString& path)
    {
        try {
            return TKeyFile(path);
        } catch (const EQmError& e) {
            qCWarning(lcShell) << e.Message;
            TKeyFile empty(QString {});
            empty.Path = path;
            empty.Existed = true;
            empty.Unreadable = true;
            return empty;
        }
    }

    void Write(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(Path).absolutePath());
        QSaveFile file(Path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            RaiseFileFailed(Path, file.errorString());
    }

    void Write() const
    {
        gsize size = 0;
        char* data = g_key_file_to_data(Keys.get(), &size, nullptr);
        const QByteArray bytes(data, qsizetype(size));
        g_free(data);
        Write(bytes);
    }

    // Puts the file back as it was read.
    void Restore() const
    {
        if (Existed)
            Write(Bytes);
        else
            QFile::remove(Path);
    }

    QStringList List(const char* group, const QByteArray& key) const
    {
        QStringList list;
        char** items
            = g_key_file_get_string_list(Keys.get(), group, key.constData(), nullptr, nullptr);
        for (char** item = items; item && *item; ++item)
            list << QString::fromUtf8(*item);
        g_strfreev(items);
        return list;
    }

    void SetList(const char* group, const QByteArray& key, const QStringList& list)
    {
        if (list.isEmpty()) {
            g_key_file_remove_key(Keys.get(), group, key.constData(), nullptr);
            return;
        }
        std::vector<QByteArray> utf8;
        std::vector<const char*> items;
        for (const QString& item : list)
            utf8.push_back(item.toUtf8());
        for (const QByteArray& item : utf8)
            items.push_back(item.constData());
        g_key_file_set_string_list(Keys.get(), group, key.constData(), items.data(), items.size());
    }

    QString Path;
    TKeyFilePtr Keys;
    QByteArray Bytes;
    bool Existed = false;
    bool Unreadable = false;
    bool Changed = false;
};

// Each video MIME type with the extensions the database gives to it, in alphabetical order: an
// extension several types claim belongs to one of them only.
std::map<QString, QStringList> VideoTypes()
{
    const QMimeDatabase db;
    std::map<QString, QStringList> types;
    for (const QMimeType& type : db.allMimeTypes()) {
        if (!type.name().startsWith(QLatin1String("video/")))
            continue;
        for (const QString& suffix : type.suffixes()) {
            const QMimeType owner
                = db.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
            if (!owner.name().startsWith(QLatin1String("video/")))
                continue;
            QStringList& exts = types[owner.name()];
            if (!exts.contains(suffix))
                exts << suffix;
        }
    }
    for (auto& [name, exts] : types)
        exts.sort();
    return types;
}

// The MIME type of files with the extension; empty when the database has none.
QString MimeTypeOf(const QString& ext)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(
        QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QString() : type.name();
}

// The default the desktop gives the type, from every mimeapps.list and installed entry.
QString DefaultAppOf(const QString& mimeType)
{
    std::unique_ptr<GAppInfo, TUnref<GAppInfo>> app(
        g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE));
    return app && g_app_info_get_id(app.get()) ? QString::fromUtf8(g_app_info_get_id(app.get()))
                                               : QString();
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

// The program a desktop entry starts; empty when it has none or cannot be read.
QString ProgramOfEntry(const QString& path)
{
    TKeyFilePtr keys(g_key_file_new());
    if (!g_key_file_load_from_file(
            keys.get(), QFile::encodeName(path).constData(), G_KEY_FILE_NONE, nullptr))
        return {};
    char* exec = g_key_file_get_string(keys.get(), "Desktop Entry", "Exec", nullptr);
    char** argv = nullptr;
    const bool parsed = exec && g_shell_parse_argv(exec, nullptr, &argv, nullptr);
    g_free(exec);
    QString program = parsed ? QString::fromUtf8(argv[0]) : QString();
    g_strfreev(argv);
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// Whether a desktop entry starts this very program, named by its path or found through PATH.
bool EntryStarts(const QString& entryPath, const QString& programPath)
{
    QString program = ProgramOfEntry(entryPath);
    if (!program.isEmpty() && !program.contains(QLatin1Char('/'))) {
        char* found = g_find_program_in_path(QFile::encodeName(program).constData());
        program = found ? QFile::decodeName(found) : QString();
        g_free(found);
    }
    if (program == programPath)
        return true;
    const QString canonical = QFileInfo(program).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(programPath).canonicalFilePath();
}

// The entry earlier versions had: the file type's first part in lower case.
QString EarlierDesktopIdOf(const QString& fileType)
{
    return fileType.section(QLatin1Char('.'), 0, 0).toLower() + QStringLiteral(".desktop");
}

bool IsPlayersEntry(const QString& id, const QString& fileType)
{
    return id == DesktopIdOf(fileType) || id == EarlierDesktopIdOf(fileType);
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

struct TQmAssociationChanges::TFiles {
    TKeyFile MimeApps { MimeAppsFile() };
    TKeyFile Backups { AssociationBackupFile() };
    // Earlier versions kept, per extension, only the default the type had before.
    TKeyFile Legacy = TKeyFile::IfReadable(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tarnwick/QmPlayer-associations.conf"));

    // The user's own default for the type: the first entry of its line.
    QString UserDefault(const QByteArray& type) const
    {
        return MimeApps.List(DefaultGroup, type).value(0);
    }

    // Gives a type back by what an earlier version kept of it: the default before (none when
    // empty), and the player no longer among the type's added applications.
    void UnassociateLegacy(const QString& mimeType, const QString& fileType, const QString& appName)
    {
        const QByteArray key = (appName + QStringLiteral(".Back")).toUtf8();
        const QByteArray type = mimeType.toUtf8();
        bool kept = false;
        QString previous;
        for (const QString& ext : QMimeDatabase().mimeTypeForName(mimeType).suffixes()) {
            const QByteArray group = ext.toUtf8();
            if (!g_key_file_has_key(Legacy.Keys.get(), group.constData(), key.constData(), nullptr))
                continue;
            if (!kept) {
                char* value = g_key_file_get_string(
                    Legacy.Keys.get(), group.constData(), key.constData(), nullptr);
                previous = QString::fromUtf8(value).trimmed();
                g_free(value);
            }
            kept = true;
            g_key_file_remove_key(Legacy.Keys.get(), group.constData(), key.constData(), nullptr);
        }
        if (!kept)
            return;
        if (IsPlayersEntry(UserDefault(type), fileType)) {
            if (previous.isEmpty())
                g_key_file_remove_key(MimeApps.Keys.get(), DefaultGroup, type.constData(), nullptr);
            else
                g_key_file_set_string(MimeApps.Keys.get(), DefaultGroup, type.constData(),
                    previous.toUtf8().constData());
            QStringList added = MimeApps.List(AddedGroup, type);
            added.removeAll(DesktopIdOf(fileType));
            added.removeAll(EarlierDesktopIdOf(fileType));
            MimeApps.SetList(AddedGroup, type, added);
            MimeApps.Changed = true;
        }
        Legacy.Changed = true;
    }
};

QString DesktopIdOf(const QString& fileType)
{
    return QStringLiteral("org.tarnwick.") + fileType.section(QLatin1Char('.'), 0, 0)
        + QStringLiteral(".desktop");
}

QString MimeAppsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/mimeapps.list");
}

QString AssociationBackupFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tarnwick/QmPlayer-associations.list");
}

void GetVideoFileTypes(const QString& fileType, QStringList& list)
{
    list.clear();
    const QMimeDatabase db;
    for (const auto& [type, exts] : VideoTypes()) {
        const bool bound = IsPlayersEntry(DefaultAppOf(type), fileType);
        list << exts.join(QLatin1Char(' ')) + QLatin1Char('=') + QLatin1Char(bound ? '1' : '0')
                + QLatin1Char('|') + db.mimeTypeForName(type).comment();
    }
    list.sort();
}

TQmAssociationChanges::TQmAssociationChanges()
    : Files(std::make_unique<TFiles>())
{
}

TQmAssociationChanges::~TQmAssociationChanges() = default;

void TQmAssociationChanges::AssociateExtension(
    const QString& fileType, const QString& appName, const QString& programPath, const QString& ext)
{
    RegisterProgID(fileType, appName, programPath);
    const QString mimeType = MimeTypeOf(ext);
    if (mimeType.isEmpty())
        RaiseTranslated(QStringLiteral("S_ERR_NO_MIME_TYPE"),
            QStringLiteral("No file type is known for the extension \"%s\"."), { ext });
    const QByteArray type = mimeType.toUtf8();
    const QString ours = DesktopIdOf(fileType);
    const QString current = Files->UserDefault(type);
    if (current == ours)
        return;

    // The type's lines exactly as they stand, a missing line kept as missing. Lines that name
    // the earlier entry are the player's own: what was kept before it took the type stays.
    GKeyFile* mimeApps = Files->MimeApps.Keys.get();
    if (current != EarlierDesktopIdOf(fileType)) {
        GKeyFile* backups = Files->Backups.Keys.get();
        g_key_file_remove_group(backups, type.constData(), nullptr);
        g_key_file_set_string(backups, type.constData(), TakenKey, ours.toUtf8().constData());
        for (const char* group : MimeAppsGroups) {
            if (char* line = g_key_file_get_value(mimeApps, group, type.constData(), nullptr)) {
                g_key_file_set_value(backups, type.constData(), group, line);
                g_free(line);
            }
        }
        Files->Backups.Changed = true;
    }

    // What GIO does to set a default: first in its Default line, named among the Added ones and
    // taken out of the Removed ones.
    g_key_file_set_string(mimeApps, DefaultGroup, type.constData(), ours.toUtf8().constData());
    QStringList added = Files->MimeApps.List(AddedGroup, type);
    if (!added.contains(ours))
        Files->MimeApps.SetList(AddedGroup, type, added << ours);
    QStringList removed = Files->MimeApps.List(RemovedGroup, type);
    if (removed.removeAll(ours) > 0)
        Files->MimeApps.SetList(RemovedGroup, type, removed);
    Files->MimeApps.Changed = true;
}

void TQmAssociationChanges::UnassociateExtension(
    const QString& fileType, const QString& appName, const QString& ext)
{
    const QString mimeType = MimeTypeOf(ext);
    if (mimeType.isEmpty())
        return;
    const QByteArray type = mimeType.toUtf8();
    GKeyFile* mimeApps = Files->MimeApps.Keys.get();
    GKeyFile* backups = Files->Backups.Keys.get();
    if (!g_key_file_has_group(backups, type.constData())) {
        Files->UnassociateLegacy(mimeType, fileType, appName);
        return;
    }
    if (IsPlayersEntry(Files->UserDefault(type), fileType)) {
        Files->MimeApps.Changed = true;
        for (const char* group : MimeAppsGroups) {
            if (char* line = g_key_file_get_value(backups, type.constData(), group, nullptr)) {
                g_key_file_set_value(mimeApps, group, type.constData(), line);
                g_free(line);
            } else {
                g_key_file_remove_key(mimeApps, group, type.constData(), nullptr);
            }
        }
    }
    g_key_file_remove_group(backups, type.constData(), nullptr);
    Files->Backups.Changed = true;
}

void TQmAssociationChanges::Commit()
{
    // The kept lines before the lines they were taken from: a failure then leaves nothing the
    // player could not give back.
    TKeyFile* const order[] = { &Files->Backups, &Files->Legacy, &Files->MimeApps };
    std::vector<TKeyFile*> written;
    try {
        for (TKeyFile* file : order) {
            if (!file->Changed || file->Unreadable)
                continue;
            file->Write();
            written.push_back(file);
        }
    } catch (const EQmError&) {
        for (auto file = written.rbegin(); file != written.rend(); ++file) {
            try {
                (*file)->Restore();
            } catch (const EQmError& e) {
                qCWarning(lcShell) << e.Message;
            }
        }
        throw;
    }
    for (TKeyFile* file : order)
        file->Changed = false;
}

void RegisterProgID(const QString& fileType, const QString& appName, const QString& programPath)
{
    for (const QChar c : programPath) {
        if (c.category() == QChar::Other_Control)
            RaiseTranslated(QStringLiteral("S_ERR_PROGRAM_PATH"),
                QStringLiteral("The program's path holds a control character; no file type can "
                               "be bound to it."));
    }
    const QString id = DesktopIdOf(fileType);
    const QString present = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    if (!present.isEmpty() && EntryStarts(present, programPath))
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString path = folder + QLatin1Char('/') + id;
    QStringList mimeTypes;
    for (const auto& [type, exts] : VideoTypes())
        mimeTypes << type;
    QString entry;
    entry += QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=") + OneLine(appName) + QLatin1Char('\n');
    entry += QStringLiteral("GenericName=Media Player\n");
    entry += QStringLiteral("Comment=Plays video files and DVDs\n");
    entry += QStringLiteral("Exec=") + ExecLine(programPath) + QLatin1Char('\n');
    entry += QStringLiteral("Icon=") + id.chopped(8) + QStringLiteral("\nTerminal=false\n");
    entry += QStringLiteral("Categories=AudioVideo;Video;Player;\n");
    entry += QStringLiteral("MimeType=") + mimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");

    QDir().mkpath(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit()) {
        qCWarning(lcShell) << "The desktop entry cannot be written:" << file.errorString();
        throw EQmError(QmFormat(QStringLiteral("Failed to create key %s"), { path }));
    }
}
