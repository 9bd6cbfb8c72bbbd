/*
 * Installs, during static initialization, the factory through which the printing core gets its
 * document manager. Calls go down to the wrapped KRDocumentManager with document infos cast to the
 * type it needs, and its callbacks go up to the binding delegate with the adapter as the sender.
 */
#include "KRDocumentManagerAdapter.h"

namespace {

const bool managerAdapterInstalled = [] {
    KRDocumentManagerBinding::setFactory(
        [](const QList<KRDocumentInfoBindingPtr> &infos,
            const std::shared_ptr<GBPrintInfo> &printInfo) -> std::shared_ptr<KRDocumentManagerBinding> {
            QList<KRDocumentInfoPtr> documents;
            for (const auto &info : infos) {
                // Only document infos of this subsystem can be loaded and spooled.
                auto document = std::dynamic_pointer_cast<KRDocumentInfo>(info);
                // One info of another type, or a null one, refuses the whole request, so no
                // document is silently left out of the print.
                if (!document)
                    return nullptr;
                documents.append(document);
            }
            return std::make_shared<KRDocumentManagerAdapter>(documents, printInfo);
        });
    return true;
}();

} // namespace

KRDocumentManagerAdapter::KRDocumentManagerAdapter(
    const QList<KRDocumentInfoPtr> &documentInfos, const std::shared_ptr<GBPrintInfo> &printInfo)
    : m_manager(documentInfos, printInfo)
{
    m_manager.setDelegate(this);
}

QList<KRDocumentInfoBindingPtr> KRDocumentManagerAdapter::documentInfos() const
{
    QList<KRDocumentInfoBindingPtr> infos;
    for (const auto &info : m_manager.documentInfos())
        infos.append(info);
    return infos;
}

void KRDocumentManagerAdapter::setCurrentDocumentInfo(const KRDocumentInfoBindingPtr &info)
{
    // An info of another type becomes null here, which clears the current document; a load after
    // that queues nothing.
    m_manager.setCurrentDocumentInfo(std::dynamic_pointer_cast<KRDocumentInfo>(info));
}

void KRDocumentManagerAdapter::documentManagerDidChangeState(KRDocumentManager *, const QString &state)
{
    if (m_delegate)
        m_delegate->documentManagerDidChangeState(this, state);
}

void KRDocumentManagerAdapter::documentManagerDidLoadDocument(
    KRDocumentManager *, const KRDocumentInfoPtr &spool, const KRDocumentInfoPtr &source)
{
    if (m_delegate)
        m_delegate->documentManagerDidLoadDocument(this, spool, source);
}

void KRDocumentManagerAdapter::documentManagerDidFailWithError(KRDocumentManager *, const platform::ErrorPtr &error)
{
    if (m_delegate)
        m_delegate->documentManagerDidFailWithError(this, error);
}
