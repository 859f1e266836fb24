// Language files: the profile reader in every code page a file can name, and the texts,
// captions and lists the language manager puts into a window.

#include "fuzz/FuzzSupport.h"
#include "i18n/LngMgr.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString LanguageFile() { return QmFuzzDir() + QStringLiteral("/Fuzz.lng"); }

// One component of every kind the language manager translates; its section is "QWidget".
QWidget* MakeWindow()
{
    auto* window = new QWidget;
    // Returns a plain QObject, so each caller casts back to the class it has just created; the two
    // must stay the same.
    auto named = [](QObject* object, const char* name) {
        object->setObjectName(QLatin1String(name));
        return object;
    };
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(static_cast<QWidget*>(named(new QLabel, "Label")));
    layout->addWidget(static_cast<QWidget*>(named(new QPushButton, "Button")));
    auto* combo = static_cast<QComboBox*>(named(new QComboBox, "Combo"));
    combo->addItems({ QStringLiteral("a"), QStringLiteral("b") });
    // The last of two entries is current, so a list that came back shorter would no longer have
    // this index.
    combo->setCurrentIndex(1);
    layout->addWidget(combo);
    auto* list = static_cast<QListWidget*>(named(new QListWidget, "List"));
    list->addItems({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    list->setCurrentRow(2);
    layout->addWidget(list);
    auto* group = static_cast<QGroupBox*>(named(new QGroupBox, "Group"));
    // These have no name and no layout; they are reachable only as children of the group.
    new QRadioButton(group);
    new QRadioButton(group);
    layout->addWidget(group);
    layout->addWidget(static_cast<QWidget*>(named(new QPlainTextEdit, "Memo")));
    auto* tree = static_cast<QTreeWidget*>(named(new QTreeWidget, "Tree"));
    tree->setColumnCount(3);
    layout->addWidget(tree);
    auto* tabs = new QTabWidget;
    tabs->addTab(static_cast<QWidget*>(named(new QWidget, "Page")), QStringLiteral("page"));
    layout->addWidget(tabs);
    auto* dock = static_cast<QDockWidget*>(named(new QDockWidget, "Dock"));
    // Outside the layout, so the parent is set by hand for the window to own it.
    dock->setParent(window);
    auto* menu = static_cast<QMenu*>(named(new QMenu(window), "Menu"));
    menu->addAction(static_cast<QAction*>(named(new QAction(window), "Action")));
    return window;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Widgets need the QApplication, which is why the window is built on the first input and not
    // as a global.
    QmFuzzInit(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once and reused, so each input is translated over what the earlier ones left.
    static QWidget* window = MakeWindow();
    QmFuzzWriteFile(LanguageFile(), data, size);
    // Made anew for each input, after the file has been written.
    const TLanguageManager manager(LanguageFile());
    manager.GetCharset();
    // The length counts UTF-16 units: 2047 passes, 2048 stops the run.
    QmFuzzCheck(manager.Translate(QStringLiteral("S_FUZZ"), QStringLiteral("x")).size() <= 2047,
        "a text is at most 2047 characters");
    QStringList list;
    manager.ReadPropertyList(QStringLiteral("Strings"), QStringLiteral("List"), list);
    manager.TranslateForm(window);
    // Without an event loop the widgets' posted work and deferred deletes would pile up.
    QCoreApplication::sendPostedEvents();
    // The plain call above leaves deferred deletes waiting when no event loop runs; they are sent
    // only when their type is named.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
