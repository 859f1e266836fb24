#include "app/QmDialogOwner.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

class TQmDialogOwner : public QObject {
public:
    explicit TQmDialogOwner(QWidget* window)
        : QObject(window)
        , Window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A widget's Show comes after its native window is made and before it is mapped,
        // which is when the window manager reads whose dialog it is.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* dialog = static_cast<QWidget*>(watched);
        QWindow* native = dialog->windowHandle();
        if (!dialog->isWindow() || dialog->windowType() != Qt::Dialog || !native
            || native->transientParent())
            return false;
        // Without one, Qt names the application's group, whose windows the window manager
        // may keep above the dialog: a window that stays on top does so.
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner || owner == dialog)
            owner = QApplication::activeWindow();
        if (!owner || owner == dialog)
            owner = Window;
        if (owner && owner != dialog && owner->isVisible() && owner->windowHandle())
            native->setTransientParent(owner->windowHandle());
        return false;
    }

private:
    QPointer<QWidget> Window;
};

} // namespace

void KeepDialogsAbove(QWidget* window) { new TQmDialogOwner(window); }
