/*
 * Checks an address and passes it to the desktop. OpenWebPage and OpenMailMessage trim and test
 * their text, log a non-empty misfit and return false; what passes goes to Open, which shows a
 * message box when QDesktopServices::openUrl fails.
 */
#include "dialogs/QmWebLinks.h"

#include "i18n/LngMgr.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDialogs, "qm.dialogs")

namespace {

// Qt finds no browser or launcher (no xdg-open, no BROWSER) and tells only its log.
bool Open(QWidget* parent, const QUrl& url, const QString& address)
{
    if (QDesktopServices::openUrl(url))
        return true;
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
        Translate(QStringLiteral("S_ERR_NO_LINK_PROGRAM"),
            QStringLiteral("No program could be started to open this address:"))
            + QStringLiteral("\n\n") + address,
        QMessageBox::Ok, parent);
    // Shows the address literally; automatic detection could take it for rich text.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
    return false;
}

} // namespace

bool OpenWebPage(QWidget* parent, const QString& address)
{
    // Strict mode rejects malformed text, where the tolerant default would try to repair it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        if (!address.trimmed().isEmpty())
            qCWarning(lcDialogs) << "not a web page:" << address;
        return false;
    }
    return Open(parent, url, address.trimmed());
}

bool OpenMailMessage(QWidget* parent, const QString& address)
{
    const QString mail = address.trimmed();
    // One address, nothing else: no further recipients, headers or body.
    const int at = mail.indexOf(u'@');
    // Needs exactly one @ with text on both sides: "a@b" passes with at = 1 and size 3, while
    // "@b", "a@" and "a@b@c" fail.
    if (at <= 0 || at != mail.lastIndexOf(u'@') || at == mail.size() - 1
        || mail.contains(QRegularExpression(QStringLiteral("[\\s,;?&<>\"]")))) {
        if (!mail.isEmpty())
            qCWarning(lcDialogs) << "not a mail address:" << address;
        return false;
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mail);
    return Open(parent, url, mail);
}
