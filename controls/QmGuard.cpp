/*
 * Shows an error modally, over the active application window if there is one.
 */
#include "controls/QmGuard.h"

#include <QApplication>
#include <QMessageBox>

void QmShowError(const QString& message)
{
    QMessageBox::critical(
        QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
}
