#pragma once

#include <QString>

namespace QmTestEnvironment {
// Points XDG_CONFIG_HOME, XDG_RUNTIME_DIR, XDG_DATA_HOME and the system's XDG_DATA_DIRS and
// XDG_CONFIG_DIRS into root; the data folders there hold only the shared MIME database and the
// settings schemas.
void Prepare(const QString& root);
// The folder that test fixtures (media clips, DVD folders) are made in and kept across runs.
QString DataDir();
// The folder the built program and its language files are in.
QString ProgramDir();
// The path of the settings file the store writes, for tests that look at the file itself.
QString SettingsFile();
} // namespace QmTestEnvironment

#include <QMessageBox>
#include <QObject>
#include <QStringList>

class QTimer;

// Closes every modal message box shown while it lives and keeps the texts they showed, so tests
// can check error boxes without a person to press OK: with the button Answer where the box
// has it, OK otherwise.
class QmMessageBoxCatcher : public QObject {
public:
    QmMessageBoxCatcher();
    QStringList Texts;
    QMessageBox::StandardButton Answer = QMessageBox::Ok;

private:
    QTimer* Poll;
};
