#include "dialogs/QmWebLinks.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDialogs, "qm.dialogs")

bool OpenWebPage(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        if (!address.trimmed().isEmpty())
            qCWarning(lcDialogs) << "not a web page:" << address;
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool OpenMailMessage(const QString& address)
{
    const QString mail = address.trimmed();
    // One address, nothing else: no further recipients, headers or body.
    const int at = mail.indexOf(u'@');
    if (at <= 0 || at != mail.lastIndexOf(u'@') || at == mail.size() - 1
        || mail.contains(QRegularExpression(QStringLiteral("[\\s,;?&<>\"]")))) {
        if (!mail.isEmpty())
            qCWarning(lcDialogs) << "not a mail address:" << address;
        return false;
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mail);
    return QDesktopServices::openUrl(url);
}
