/*
 * Reads job state dictionaries for their outcome, warning and error. A missing key reads as false,
 * zero or null, so a partial state is accepted.
 */
#include "GBPrintJobState.h"

#include "platform/Bundle.h"

namespace GBPrintJobState {

Outcome outcome(const QVariantMap &state)
{
    if (!state.value(IsCompletedKey).toBool())
        return Outcome::NotFinal;
    // Cancellation is tested before the error: a completed state with both isCancelled true and
    // errorInfo is Cancelled, not Failed.
    if (state.value(IsCancelledKey).toBool())
        return Outcome::Cancelled;
    return state.contains(ErrorInfoKey) ? Outcome::Failed : Outcome::Succeeded;
}

platform::ErrorPtr errorInfo(const QVariantMap &state)
{
    return state.value(ErrorInfoKey).value<platform::ErrorPtr>();
}

bool isWarning(const QVariantMap &state)
{
    return outcome(state) == Outcome::NotFinal && state.contains(WarningMessageKey);
}

int warningType(const QVariantMap &state)
{
    // Zero when the key is missing, which matches no WarningType.
    return state.value(WarningTypeKey).toInt();
}

QString warningTitle(const QVariantMap &state)
{
    const QString title = state.value(WarningTitleKey).toString();
    return title.isNull() ? platform::localizedString(QStringLiteral("cWeFoundAnErrorTitle")) : title;
}

bool isConnectionLostError(const platform::ErrorPtr &error)
{
    return error && error->domain() == platform::Error::POSIXDomain && error->code() == 32;
}

} // namespace GBPrintJobState
