/*
 * Remembers the latest status and progress for subclasses to show.
 */
#include "KRPrintProgressHolderController.h"

KRPrintProgressHolderController::KRPrintProgressHolderController() = default;

KRPrintProgressHolderController::~KRPrintProgressHolderController() = default;

// Progress keeps its earlier value here, 0.0 until one is given.
void KRPrintProgressHolderController::updateWithStatus(const QString &status)
{
    m_status = status;
}

void KRPrintProgressHolderController::updateWithStatus(const QString &status, double progress)
{
    m_status = status;
    m_progress = progress;
}
