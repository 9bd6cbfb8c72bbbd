#pragma once

#include <QtCore/QString>

#include <functional>

// The job history as the cloud print jobs reach it: the history installs its remover at
// start-up; until then a removal does nothing.
namespace KRCloudPrintJobHistoryBinding {
using Remover = std::function<void(const QString &jobID)>;
void setRemover(Remover remover);
// Hides the record of that job in the history.
void removeJobWithID(const QString &jobID);
} // namespace KRCloudPrintJobHistoryBinding
