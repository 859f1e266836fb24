#pragma once

#include "i18n/QmError.h"

#include <QString>

#include <exception>

// Shows message in the standard error box: a critical message box titled with the
// application title.
void QmShowError(const QString& message);

// The one boundary that keeps exceptions from crossing Qt's event loop: every slot and event
// handler that can throw runs its body through here. EQmError and other exceptions are shown,
// EQmAbort (already reported) is dropped.
template <typename F> void QmGuard(F&& body) noexcept
{
    try {
        body();
    } catch (const EQmAbort&) {
    } catch (const EQmError& e) {
        QmShowError(e.Message);
    } catch (const std::exception& e) {
        QmShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        QmShowError(QStringLiteral("Unknown error"));
    }
}

// Wraps a slot body for connect(): connect(a, &QAction::triggered, this, QmGuarded([this] {...}));
template <typename F> auto QmGuarded(F body)
{
    return [body = std::move(body)](auto&&...) { QmGuard(body); };
}
