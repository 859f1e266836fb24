#pragma once

#include "i18n/QmError.h"

#include <QString>

#include <exception>
#include <utility>

// Shows message in the standard error box: a critical message box titled with the
// application title.
void QmShowError(const QString& message);

// Runs body and gives report the message of any exception it raises; EQmAbort (already
// reported) is dropped.
template <typename F, typename R> void QmGuard(F&& body, R&& report) noexcept
{
    try {
        body();
    } catch (const EQmAbort&) {
    } catch (const EQmError& e) {
        report(e.Message);
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QStringLiteral("Unknown error"));
    }
}

// The one boundary that keeps exceptions from crossing Qt's event loop: every slot and event
// handler that can throw runs its body through here, and what it raises is shown.
template <typename F> void QmGuard(F&& body) noexcept
{
    QmGuard(std::forward<F>(body), QmShowError);
}

// Wraps a slot body for connect(): connect(a, &QAction::triggered, this, QmGuarded([this] {...}));
template <typename F> auto QmGuarded(F body)
{
    return [body = std::move(body)](auto&&...) { QmGuard(body); };
}
