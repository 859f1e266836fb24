/*
 * Looks up texts in a language file and writes them over the designed texts of windows. Translate
 * serves single strings from [Strings], while TranslateForm takes the window's class name as
 * section and hands the window and its named descendants to TranslateComponent, which builds a key
 * such as "BtnPlay.Caption" and picks the setter by the object's Qt class. A missing or empty
 * entry leaves the designed text in place. The file is read when the manager is constructed; the
 * constructor may also install a Qt translator, which the destructor takes out again.
 */
#include "i18n/LngMgr.h"

#include "i18n/QmCharset.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTranslator>
#include <QTreeWidget>

TLanguageManager* LanguageManager = nullptr;

QString Translate(const QString& key, const QString& defaultText)
{
    return LanguageManager ? LanguageManager->Translate(key, defaultText) : defaultText;
}

namespace {

bool IsWindow(const QObject* component)
{
    const auto* widget = qobject_cast<const QWidget*>(component);
    if (!widget)
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// The text between a leading double quote and the next one that is not doubled, with doubled
// quotes reduced to one; anything after the closing quote is dropped. Without a closing quote
// the rest of the text is taken.
QString ExtractQuoted(const QString& text)
{
    QString result;
    for (qsizetype i = 1; i < text.size(); ++i) {
        // A doubled quote moves i to its second half, which is then added below: "a""b" c gives
        // a"b, as the single quote after b ends the loop and the rest is dropped.
        if (text[i] == u'"') {
            if (i + 1 < text.size() && text[i + 1] == u'"')
                ++i;
            else
                break;
        }
        result += text[i];
    }
    return result;
}

// QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
// grandparent. The result is null unless indexOf finds the page, so a caller can use the index
// unchecked.
QTabWidget* TabWidgetOfPage(QWidget* page)
{
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// Components without a caption are left alone.
void SetCaption(QObject* component, const QString& text)
{
    // The first matching class decides, so a group box that is itself a tab page gets its own
    // title, and its tab keeps the designed text.
    if (auto* action = qobject_cast<QAction*>(component)) {
        action->setText(text);
    } else if (auto* menu = qobject_cast<QMenu*>(component)) {
        menu->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(component)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(component)) {
        group->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(component)) {
        label->setText(text);
    } else if (auto* dock = qobject_cast<QDockWidget*>(component)) {
        dock->setWindowTitle(text);
    } else if (IsWindow(component)) {
        static_cast<QWidget*>(component)->setWindowTitle(text);
    } else if (auto* widget = qobject_cast<QWidget*>(component)) {
        if (QTabWidget* tabs = TabWidgetOfPage(widget))
            tabs->setTabText(tabs->indexOf(widget), text);
    }
}

// Components without a hint are left alone.
void SetHint(QObject* component, const QString& text)
{
    if (auto* action = qobject_cast<QAction*>(component)) {
        action->setToolTip(text);
        action->setStatusTip(text);
    } else if (auto* widget = qobject_cast<QWidget*>(component)) {
        widget->setToolTip(text);
    }
}

QList<QRadioButton*> RadioButtons(QGroupBox* group)
{
    return group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

void ReplaceItems(QComboBox* combo, const QStringList& items)
{
    // Filling an empty combo box can select its first item by itself, so an index of -1 is put
    // back as well. With index 4 and only three new items nothing is put back. Signals are not
    // blocked, so connected slots may run in between.
    const int current = combo->currentIndex();
    combo->clear();
    combo->addItems(items);
    if (current < combo->count())
        combo->setCurrentIndex(current);
}

void ReplaceItems(QListWidget* list, const QStringList& items)
{
    const int current = list->currentRow();
    list->clear();
    list->addItems(items);
    if (current < list->count())
        list->setCurrentRow(current);
}

} // namespace

QLocale LanguageFileLocale(const QString& fileName)
{
    // Folded language name → the first language of that name, made once.
    static const QHash<QString, QLocale::Language> languages = [] {
        QHash<QString, QLocale::Language> names;
        for (int language = QLocale::C + 1; language <= QLocale::LastLanguage; ++language) {
            const auto candidate = static_cast<QLocale::Language>(language);
            const QString folded = QLocale::languageToString(candidate).toCaseFolded();
            if (!names.contains(folded))
                names.insert(folded, candidate);
        }
        return names;
    }();
    // Only the part before the first dot counts: "German.v2.lng" is looked up as "german".
    const QString name = QFileInfo(fileName).fileName().section(u'.', 0, 0);
    const auto it = languages.constFind(name.toCaseFolded());
    return it != languages.cend() ? QLocale(*it) : QLocale::c();
}

TLanguageManager::TLanguageManager(const QString& fileName)
    : IniFile(fileName)
{
    const QLocale locale = LanguageFileLocale(fileName);
    if (locale.language() == QLocale::C || !QFileInfo(fileName).isFile())
        return;
    auto translator = std::make_unique<QTranslator>();
    // FQtTranslator is set only after both loading and installing succeed, so a non-null pointer
    // means an installed translator; on failure the local pointer deletes it.
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator.get()))
        FQtTranslator = std::move(translator);
}

TLanguageManager::~TLanguageManager()
{
    if (FQtTranslator)
        QCoreApplication::removeTranslator(FQtTranslator.get());
}

QString TLanguageManager::Translate(const QString& key, const QString& defaultText) const
{
    return IniFile.ReadString(QStringLiteral("Strings"), key, defaultText);
}

void TLanguageManager::TranslateForm(QWidget* window) const
{
    const QString section = QString::fromLatin1(window->metaObject()->className());
    TranslateComponent(section, window);
    // findChildren walks depth first, each parent's children in the order they were added.
    // Changing a widget may delete some of its internal children, hence the guarded pointers.
    const QList<QObject*> found = window->findChildren<QObject*>();
    const QList<QPointer<QObject>> components(found.cbegin(), found.cend());
    for (const QPointer<QObject>& component : components) {
        // An unnamed object would have an empty key prefix, like the window itself, and so would
        // be given the window's own Caption and Hint.
        if (component && !component->objectName().isEmpty())
            TranslateComponent(section, component);
    }
}

void TLanguageManager::TranslateComponent(const QString& section, QObject* component) const
{
    QString prefix = ComponentPath(component);
    // A window has no prefix and reads plain "Caption"; a button named BtnPlay reads
    // "BtnPlay.Caption".
    if (!prefix.isEmpty() && !prefix.endsWith(u'.'))
        prefix += u'.';
    auto key = [&prefix](const char* property) { return prefix + QLatin1String(property); };

    const QString caption = ReadPropertyText(section, key("Caption"));
    if (!caption.isEmpty())
        SetCaption(component, caption);
    const QString hint = ReadPropertyText(section, key("Hint"));
    if (!hint.isEmpty())
        SetHint(component, hint);

    QStringList list;
    // list is emptied on each read, and an empty result counts as no entry, so the branches below
    // never replace designed items with nothing.
    auto readList = [&](const char* property) {
        ReadPropertyList(section, key(property), list);
        return !list.isEmpty();
    };
    if (auto* combo = qobject_cast<QComboBox*>(component)) {
        if (readList("Items"))
            ReplaceItems(combo, list);
    } else if (auto* listWidget = qobject_cast<QListWidget*>(component)) {
        if (readList("Items"))
            ReplaceItems(listWidget, list);
    } else if (auto* group = qobject_cast<QGroupBox*>(component)) {
        // Buttons pair with items in the order they were added to the group; with three items and
        // two buttons the third item is not used.
        const QList<QRadioButton*> buttons = RadioButtons(group);
        if (!buttons.isEmpty() && readList("Items")) {
            for (qsizetype i = 0; i < qMin(list.size(), buttons.size()); ++i)
                buttons[i]->setText(list[i]);
        }
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(component)) {
        if (readList("Lines"))
            memo->setPlainText(list.join(u'\n'));
    } else if (auto* tree = qobject_cast<QTreeWidget*>(component)) {
        if (readList("Columns")) {
            for (int i = 0; i < qMin(static_cast<int>(list.size()), tree->columnCount()); ++i)
                tree->headerItem()->setText(i, list[i]);
        }
    }
}

quint8 TLanguageManager::GetCharset() const
{
    return CharsetFromName(IniFile.ReadString(
        QStringLiteral("General"), QStringLiteral("CHARSET"), QStringLiteral("DEFAULT_CHARSET")));
}

QString TLanguageManager::ComponentPath(const QObject* component)
{
    return IsWindow(component) ? QString() : component->objectName();
}

QString TLanguageManager::ReadPropertyText(const QString& section, const QString& key) const
{
    const QString value = IniFile.ReadString(section, key, QString());
    // The reader takes off quotes only when they enclose the whole value. An entry "Play" ; note
    // thus still starts with a quote and gives Play here, while for "" x the quoted part is empty
    // and the raw value is returned.
    if (value.startsWith(u'"')) {
        const QString unquoted = ExtractQuoted(value);
        if (!unquoted.isEmpty())
            return unquoted;
    }
    return value;
}

void TLanguageManager::ReadPropertyList(
    const QString& section, const QString& key, QStringList& list) const
{
    list.clear();
    // The reader has already taken off one enclosing pair of quotes.
    QString value = IniFile.ReadString(section, key, QString());
    // The entry "One","Two" arrives as One","Two. The replacement puts a line break in place of
    // the comma, and the outer pair added again below gives the lines "One" and "Two", each ready
    // for ExtractQuoted.
    value.replace(QStringLiteral("\",\""), QStringLiteral("\"\n\""));
    // Without this return the quotes added below would make one empty item, which would count as a
    // list and replace the designed items.
    if (value.isEmpty())
        return;
    const QStringList lines = (u'"' + value + u'"').split(u'\n');
    for (const QString& line : lines)
        list += line.startsWith(u'"') ? ExtractQuoted(line) : line;
}
