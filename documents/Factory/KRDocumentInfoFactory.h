#pragma once

#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "documents/Processors/KRPrintProcessorsContext.h"

class GBPrintInfo;

// Decides which document a spool starts from and which kind of document it must produce for the
// chosen printer. An output that is the input itself means nothing is to be produced.
class KRDocumentInfoFactory
{
public:
    virtual ~KRDocumentInfoFactory() = default;

    // The factory in use.
    static std::shared_ptr<KRDocumentInfoFactory> documentInfoFactory();

    // A fresh context with external and local web-view rendering enabled.
    virtual std::shared_ptr<KRPrintProcessorsContext> printProcessorsContext() const;
    bool isExternalRenderingAvailable() const;

    virtual KRDocumentInfoPtr printInputDocumentInfoForDocumentInfo(
        const KRDocumentInfoPtr &documentInfo, const std::shared_ptr<GBPrintInfo> &printInfo) const = 0;
    virtual KRDocumentInfoPtr previewInputDocumentInfoForDocumentInfo(
        const KRDocumentInfoPtr &documentInfo, const std::shared_ptr<GBPrintInfo> &printInfo) const = 0;
    virtual KRDocumentInfoPtr previewOutputDocumentInfoForInputDocumentInfo(
        const KRDocumentInfoPtr &input, const std::shared_ptr<GBPrintInfo> &printInfo) const = 0;
    virtual KRDocumentInfoPtr printOutputDocumentInfoForInputDocumentInfo(
        const KRDocumentInfoPtr &input, const std::shared_ptr<GBPrintInfo> &printInfo) const = 0;
};

class KRDocumentInfoFactoryProduction : public KRDocumentInfoFactory
{
public:
    // External rendering only for Word and PowerPoint documents.
    std::shared_ptr<KRPrintProcessorsContext> printProcessorsContext() const override;

    KRDocumentInfoPtr printInputDocumentInfoForDocumentInfo(
        const KRDocumentInfoPtr &documentInfo, const std::shared_ptr<GBPrintInfo> &) const override
    {
        return documentInfo;
    }
    KRDocumentInfoPtr previewInputDocumentInfoForDocumentInfo(
        const KRDocumentInfoPtr &documentInfo, const std::shared_ptr<GBPrintInfo> &) const override
    {
        return documentInfo;
    }
    KRDocumentInfoPtr previewOutputDocumentInfoForInputDocumentInfo(
        const KRDocumentInfoPtr &input, const std::shared_ptr<GBPrintInfo> &printInfo) const override;
    KRDocumentInfoPtr printOutputDocumentInfoForInputDocumentInfo(
        const KRDocumentInfoPtr &input, const std::shared_ptr<GBPrintInfo> &printInfo) const override;
};
