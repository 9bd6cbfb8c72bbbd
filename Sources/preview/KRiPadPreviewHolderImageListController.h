#pragma once

#include "KRPreviewHolderImageListController.h"

// The photo row on tablets: pages apart from each other, the row inset from the sides and lowered.
class KRiPadPreviewHolderImageListController : public KRPreviewHolderImageListController
{
    Q_OBJECT

public:
    KRiPadPreviewHolderImageListController(const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo);
    KRiPadPreviewHolderImageListController(const KRDocumentInfoList &documentInfos,
        const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo);

    void viewDidLoad() override;

protected:
    void placeScrollView() override;
};
