#pragma once

#include "i18n/QmProfileFile.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class QTranslator;
class QWidget;

// Reads one language file and puts its texts into the program: Translate for the texts the
// code produces, TranslateForm for the captions, hints and lists a window is built with.
//
// Qt has no font character sets: the file is decoded to Unicode with the code page its
// CHARSET names (TQmProfileFile), so there is no ApplyCharset step; GetCharset still reports
// the number for anyone who asks.
class TLanguageManager {
public:
    // No check that the file exists: a missing file gives the built-in texts everywhere.
    // An existing file also brings Qt's own translations for its language (key names in menus,
    // standard dialogs) into the application while the manager lives.
    explicit TLanguageManager(const QString& fileName);
    ~TLanguageManager();
    TLanguageManager(const TLanguageManager&) = delete;
    TLanguageManager& operator=(const TLanguageManager&) = delete;

    // The value of key in [Strings] as read, or defaultText without its trailing blanks.
    QString Translate(const QString& key, const QString& defaultText) const;

    // Translates window and every named descendant (QObjects, so actions too) from the section
    // named after the window's class (metaObject()->className(), e.g. "TFMMain"):
    //   Caption  window title; action, button, label text; group box and menu title; dock
    //            widget title; tab text of a tab widget's page
    //   Hint     tool tip (and status tip of an action)
    //   Items    combo box and list widget items; the texts of a group box's radio buttons
    //   Lines    lines of a plain text edit
    //   Columns  header labels of a tree widget
    // A radio group and a tree widget keep their number of buttons and columns: surplus items
    // are ignored and surplus buttons or columns keep their designed texts.
    void TranslateForm(QWidget* window) const;
    void TranslateComponent(const QString& section, QObject* component) const;

    // CHARSET of [General] as a Windows character-set number; 1 (DEFAULT_CHARSET) when the
    // file names none or an unknown one.
    quint8 GetCharset() const;

    // The key prefix of a component: its objectName, and the empty text for a window (a
    // widget of type Qt::Window, Qt::Dialog or Qt::Tool). Qt's parent chain is visual nesting, not
    // ownership; everything a window is built with belongs to that window, as design-time
    // components belong to their form, so no container names are added to the prefix.
    static QString ComponentPath(const QObject* component);

    // A text property: the value (default empty); when it begins with a double quote, the
    // quoted text within it, unless that is empty.
    QString ReadPropertyText(const QString& section, const QString& key) const;
    // A list property: items each in double quotes, separated by commas with nothing between,
    // doubled quotes inside an item. list is emptied first.
    void ReadPropertyList(const QString& section, const QString& key, QStringList& list) const;

    TQmProfileFile IniFile;

private:
    std::unique_ptr<QTranslator> FQtTranslator;
};

// The language a language file is written in, named by its file name ("German.lng"); the C
// locale when the name is no language.
QLocale LanguageFileLocale(const QString& fileName);

// The program's language manager; null before the main window creates it and after it is gone.
extern TLanguageManager* LanguageManager;

// LanguageManager->Translate(key, defaultText), or defaultText itself when there is no manager.
QString Translate(const QString& key, const QString& defaultText);
