/*
 * Drives a preview job from its start to the delegate's notices, while a subclass supplies the
 * generation itself.
 */
#include "MPPreviewJobBase.h"

void MPPreviewJobBase::startWithPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    // The settings are stored before the first notice, so a delegate can already read printInfo()
    // in previewJobDidStart.
    m_printInfo = printInfo;
    notifyDelegateDidStart();
    setState(1);
    m_previewFilePath.clear();
    performPreviewGeneration();
}

void MPPreviewJobBase::setState(int state)
{
    if (m_state == state)
        return;
    // Stored before the notice, so a delegate that asks for state() sees the new value.
    m_state = state;
    notifyDelegateStateChanged();
}

QByteArray MPPreviewJobBase::obtainData()
{
    return m_dataSource ? m_dataSource->previewJobRequiresData(this) : QByteArray();
}

void MPPreviewJobBase::notifyDelegateDidStart()
{
    if (m_delegate)
        m_delegate->previewJobDidStart(this);
}

void MPPreviewJobBase::notifyDelegateStateChanged()
{
    if (m_delegate)
        m_delegate->previewJobStateChanged(this);
}

void MPPreviewJobBase::notifyDelegateDidComplete()
{
    if (m_delegate)
        m_delegate->previewJobDidComplete(this);
}

void MPPreviewJobBase::notifyDelegateDidFailedWithError(const platform::ErrorPtr &error)
{
    if (m_delegate)
        m_delegate->previewJobFailedWithError(this, error);
}
