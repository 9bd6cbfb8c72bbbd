/*
 * Gives a job its identity, its document lists and its reporting to listeners. The contents list
 * is built from jobDocuments(), which by default wraps the single jobDocument(). The notify
 * methods pass the job itself through the delegate holder.
 */
#include "GBPrintJobBase.h"

#include "GBDocument.h"

#include "platform/Bundle.h"

#include <QtCore/QUuid>

GBPrintJobBase::GBPrintJobBase()
    : m_jobID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{ }

GBPrintJobBase::GBPrintJobBase(std::shared_ptr<GBPrintInfo> printInfo)
    : GBPrintJobBase()
{
    m_printInfo = std::move(printInfo);
}

QList<std::shared_ptr<GBPrintableContentProtocol>> GBPrintJob::jobDocumentsContents() const
{
    QList<std::shared_ptr<GBPrintableContentProtocol>> contents;
    // A null document adds a null entry, so positions and count still match jobDocuments().
    for (const auto &document : jobDocuments())
        contents << (document ? document->printableContent() : nullptr);
    return contents;
}

QList<std::shared_ptr<GBDocument>> GBPrintJobBase::jobDocuments() const
{
    if (auto document = jobDocument())
        return { document };
    return {};
}

void GBPrintJobBase::notifyJobStarted()
{
    m_delegateHolder.makeDelegatesPerform(&GBPrintJobDelegate::jobDidStart, this);
}

void GBPrintJobBase::notifyJobStateChanged(const QVariantMap &state)
{
    m_delegateHolder.makeDelegatesPerform(&GBPrintJobDelegate::jobStateDidChange, this, state);
}

void GBPrintJobBase::notifyJobCompleted()
{
    m_delegateHolder.makeDelegatesPerform(&GBPrintJobDelegate::jobDidComplete, this);
}

platform::ErrorPtr GBPrintJobBase::formatJobError()
{
    // GBPrintJobState::isConnectionLostError recognises this error by its domain and code 32, so
    // change both places together.
    return std::make_shared<platform::Error>(platform::Error::POSIXDomain, 32,
        QVariantMap { { platform::Error::LocalizedDescriptionKey,
            platform::localizedString(QStringLiteral("cCommunicationWithPrinterLostTryAgain")) } });
}
