#pragma once

#include "documents/Processors/KRProcessorsContext.h"
#include "documents/Types/KRUTIGroup.h"

#include <functional>

class GBPrintInfo;
class KRDocumentInfo;

// The context of the processors that make spools: the print settings and which rendering paths
// are open (the system web view on the device, or the cloud print service).
class KRPrintProcessorsContext : public KRProcessorsContext
{
public:
    KRPrintProcessorsContext() = default;

    // The cloud account's sign-in state, installed by the cloud print service at start-up;
    // signed out until then.
    static void setAuthorizationCheck(std::function<bool()> isAuthorized);

    bool isLocalWebViewRenderingEnabled() const { return m_localWebViewRenderingEnabled; }
    void setLocalWebViewRenderingEnabled(bool enabled) { m_localWebViewRenderingEnabled = enabled; }
    bool isExternalRenderingEnabled() const { return m_externalRenderingEnabled; }
    void setExternalRenderingEnabled(bool enabled) { m_externalRenderingEnabled = enabled; }
    bool isPreviewJobAvailable() const { return m_previewJobAvailable; }
    void setPreviewJobAvailable(bool available) { m_previewJobAvailable = available; }
    const std::shared_ptr<GBPrintInfo> &printInfo() const { return m_printInfo; }
    void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) { m_printInfo = printInfo; }
    const KRUTIGroupPtr &UTIsExternalRenderingIsEnabledFor() const { return m_externalUTIs; }
    void setUTIsExternalRenderingIsEnabledFor(const KRUTIGroupPtr &group) { m_externalUTIs = group; }

    bool isExternalRenderingAvailable() const;
    bool externalRenderingAvailableForDocumentInfo(const KRDocumentInfo &documentInfo) const;
    bool localWebViewRenderingAvailableForDocumentInfo(const KRDocumentInfo &documentInfo) const;
    static KRUTIGroupPtr externalRenderingUTIs();
    static KRUTIGroupPtr localWebViewRenderingUTIs();

    // Copies the print info and the group too.
    KRProcessorsContextPtr copy() const override;

private:
    bool m_localWebViewRenderingEnabled = false;
    bool m_externalRenderingEnabled = false;
    bool m_previewJobAvailable = false;
    std::shared_ptr<GBPrintInfo> m_printInfo;
    KRUTIGroupPtr m_externalUTIs;
};
