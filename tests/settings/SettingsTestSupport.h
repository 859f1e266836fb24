#pragma once

#include "i18n/QmError.h"
#include "settings/Settings.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

// Each test starts with no settings file and the seven objects freshly created.
class SettingsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(QmTestEnvironment::SettingsFile());
        CreateSettingsObjects();
    }
    void TearDown() override { FreeSettingsObjects(); }

    // Writes the settings file by hand, as an earlier run or a user's editor left it.
    static void WriteStore(const QByteArray& text)
    {
        const QString path = QmTestEnvironment::SettingsFile();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    static QByteArray StoreBytes()
    {
        QFile file(QmTestEnvironment::SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The stored text of a value, as another reader of the file sees it.
    static QVariant Stored(const QString& section, const QString& name)
    {
        QSettings store(QStringLiteral("Tarnwick"), QStringLiteral("QmPlayer"));
        return store.value(section + u'/' + name);
    }

    static QStringList StoredNames(const QString& section)
    {
        QSettings store(QStringLiteral("Tarnwick"), QStringLiteral("QmPlayer"));
        store.beginGroup(section);
        QStringList names = store.childKeys();
        names.sort();
        return names;
    }
};

// Runs body and returns the message of the EQmError it raises (empty when it raises none).
template <typename Body> QString ErrorOf(Body body)
{
    try {
        body();
    } catch (const EQmError& e) {
        return e.Message;
    }
    return QString();
}
