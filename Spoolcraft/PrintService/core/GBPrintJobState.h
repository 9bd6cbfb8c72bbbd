#pragma once

#include "platform/Error.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// The job state dictionary: the one record through which every job reports progress, warnings,
// errors and its end. A state carries only the keys that changed or matter now; a missing key
// is unknown.
namespace GBPrintJobState {

inline const QString IsCompletedKey = QStringLiteral("isCompleted"); // bool: final state
inline const QString IsCancelledKey = QStringLiteral("isCancelled"); // bool, with isCompleted
inline const QString IsInCancellingKey = QStringLiteral("isInCancelling"); // bool, always true
inline const QString ErrorInfoKey = QStringLiteral("errorInfo"); // platform::ErrorPtr
inline const QString ProgressMessageKey = QStringLiteral("progressMessage"); // localised text
inline const QString ProgressLevelKey = QStringLiteral("progressLevel"); // percent, 0 to 100
inline const QString PrintedPagesCountKey = QStringLiteral("printedPagesCount"); // unsigned
inline const QString WarningTitleKey = QStringLiteral("warningTitle");
inline const QString WarningMessageKey = QStringLiteral("warningMessage"); // makes a state a warning
inline const QString WarningTypeKey = QStringLiteral("warningType"); // GBPrintJobWarningType
inline const QString NameKey = QStringLiteral("name"); // string, or a null marker for no name

enum WarningType : int {
    // The settings do not match the paper the printer reports; found before sending.
    SettingsMismatchWarning = 1,
    // A printer problem found before the data began to go out.
    ProblemBeforeSendingWarning = 2,
    // A printer problem found while sending, other than a clearable one.
    ProblemWhileSendingWarning = 3,
    // Cover open or out of paper while sending: the user can clear it.
    ClearableProblemWhileSendingWarning = 4,
};

enum class Outcome {
    NotFinal,
    Succeeded,
    Cancelled,
    Failed,
};

// How a reader sees a state: final when "isCompleted" is true; then cancelled, else failed when
// it carries an error, else succeeded.
Outcome outcome(const QVariantMap &state);
platform::ErrorPtr errorInfo(const QVariantMap &state);
// A state that is not final and carries "warningMessage"; any other state takes a shown warning away.
bool isWarning(const QVariantMap &state);
int warningType(const QVariantMap &state);
// "warningTitle", else the localised "cWeFoundAnErrorTitle".
QString warningTitle(const QVariantMap &state);
// Whether the error means that the connection to the printer was lost.
bool isConnectionLostError(const platform::ErrorPtr &error);

} // namespace GBPrintJobState
