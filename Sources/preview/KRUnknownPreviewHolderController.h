#pragma once

#include "KRPreviewHolderControllerBase.h"

// The holder of last resort: an empty-state message instead of content.
class KRUnknownPreviewHolderController : public KRPreviewHolderControllerBase
{
    Q_OBJECT

public:
    using KRPreviewHolderControllerBase::KRPreviewHolderControllerBase;

    void viewWillAppear(bool animated) override;
    bool canBeOverlapped() const override { return false; }
};
