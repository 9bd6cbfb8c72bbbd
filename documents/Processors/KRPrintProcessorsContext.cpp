/*
 * Chooses between cloud rendering and the local web view for a document, from the context's
 * switches, its type and the sign-in state. The cloud path takes precedence: the local one is
 * offered only when the cloud one is not. The sign-in check is shared by all contexts, while the
 * switches and groups belong to each.
 */
#include "documents/Processors/KRPrintProcessorsContext.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/DocumentInfos/KRDocumentInfo.h"

namespace {
std::function<bool()> &authorizationCheck()
{
    static std::function<bool()> check;
    return check;
}
} // namespace

void KRPrintProcessorsContext::setAuthorizationCheck(std::function<bool()> isAuthorized)
{
    authorizationCheck() = std::move(isAuthorized);
}

bool KRPrintProcessorsContext::isExternalRenderingAvailable() const
{
    // The function is tested before it is called, because calling an empty std::function throws.
    return m_externalRenderingEnabled && authorizationCheck() && authorizationCheck()();
}

bool KRPrintProcessorsContext::externalRenderingAvailableForDocumentInfo(const KRDocumentInfo &documentInfo) const
{
    if (!isExternalRenderingAvailable())
        return false;
    const KRUTIPtr uti = documentInfo.UTI();
    if (!externalRenderingUTIs()->containsUTIEqualToUTI(uti))
        return false;
    // A null group adds no restriction; a set one can narrow the fixed list but never widen it.
    return !m_externalUTIs || m_externalUTIs->containsUTIEqualToUTI(uti);
}

bool KRPrintProcessorsContext::localWebViewRenderingAvailableForDocumentInfo(const KRDocumentInfo &documentInfo) const
{
    // HTML is in both lists: with both switches on and no narrowing group, it goes to the cloud
    // when signed in and to the local web view when signed out.
    return m_localWebViewRenderingEnabled && localWebViewRenderingUTIs()->containsUTIEqualToUTI(documentInfo.UTI())
        && !externalRenderingAvailableForDocumentInfo(documentInfo);
}

KRUTIGroupPtr KRPrintProcessorsContext::externalRenderingUTIs()
{
    auto group = KRUTIGroup::MSOfficeUTIGroup();
    group->addUTI(KRUTI::directoryHTMLUTI());
    group->addUTI(KRUTI::UTIWithMIMEType(QStringLiteral("application/maff")));
    group->addUTI(KRUTI::HTMLUTI());
    return group;
}

KRUTIGroupPtr KRPrintProcessorsContext::localWebViewRenderingUTIs()
{
    auto group = KRUTIGroup::MSOfficeUTIGroup();
    group->addUTI(KRUTI::HTMLUTI());
    group->addUTI(KRUTI::RTFUTI());
    group->addUTI(KRUTI::directoryHTMLUTI());
    group->addUTI(KRUTI::UTIWithMIMEType(QStringLiteral("text/evernote")));
    return group;
}

KRProcessorsContextPtr KRPrintProcessorsContext::copy() const
{
    // The copy constructor shares both pointers, so they are replaced below to keep later changes
    // in one context out of the other.
    auto context = std::make_shared<KRPrintProcessorsContext>(*this);
    if (m_printInfo)
        context->m_printInfo = m_printInfo->copyPrintInfo();
    if (m_externalUTIs)
        context->m_externalUTIs = m_externalUTIs->copy();
    return context;
}
