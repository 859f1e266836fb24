#include "tests/support/TestSupport.h"

#include <QDir>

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
