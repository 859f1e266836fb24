#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace QmTestEnvironment {

void Prepare(const QString& root)
{
    const QString config = root + QStringLiteral("/config");
    const QString runtime = root + QStringLiteral("/runtime");
    QDir().mkpath(config);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());

    // The system's folders hold what other programs installed: their desktop entries and
    // mimeapps.list make them the default for video types. Of the data folders the tests see
    // the shared MIME database and the settings schemas (GIO's network modules stop the process
    // without them) alone, and no configuration folder at all.
    const QString dataDirs = root + QStringLiteral("/system-data");
    const QString configDirs = root + QStringLiteral("/system-config");
    QDir().mkpath(dataDirs + QStringLiteral("/glib-2.0"));
    QDir().mkpath(configDirs);
    QString systemData = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS"));
    if (systemData.isEmpty())
        systemData = QStringLiteral("/usr/local/share:/usr/share");
    for (const char* shared : { "mime", "glib-2.0/schemas" }) {
        const QString name = QString::fromLatin1(shared);
        for (const QString& dir : systemData.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            if (QFileInfo(dir + QLatin1Char('/') + name).isDir()) {
                QFile::link(dir + QLatin1Char('/') + name, dataDirs + QLatin1Char('/') + name);
                break;
            }
        }
    }
    qputenv("XDG_DATA_DIRS", dataDirs.toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", configDirs.toLocal8Bit());
}

QString DataDir()
{
    QDir().mkpath(QStringLiteral(QM_TEST_DATA_DIR));
    return QStringLiteral(QM_TEST_DATA_DIR);
}

QString ProgramDir() { return QStringLiteral(QM_PROGRAM_DIR); }

QString SettingsFile()
{
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))
        + QStringLiteral("/Tarnwick/QmPlayer.conf");
}

} // namespace QmTestEnvironment

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

QmMessageBoxCatcher::QmMessageBoxCatcher()
    : Poll(new QTimer(this))
{
    Poll->setInterval(20);
    connect(Poll, &QTimer::timeout, this, [this] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            Texts << box->text();
            if (QAbstractButton* button = box->button(Answer))
                button->click();
            else
                box->done(QMessageBox::Ok);
        }
    });
    Poll->start();
}
