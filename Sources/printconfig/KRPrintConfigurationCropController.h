#pragma once

#include "KRPrintConfigurationDetailsController.h"

#include <QtCore/QMarginsF>

class KRPhotoCropViewController;

// One crop-mode sub-tab: it shows a new crop screen each time it opens and, when it closes, writes
// the crop into its print info as the selected photo area.
class KRPrintConfigurationCropController : public KRPrintConfigurationDetailsController
{
public:
    KRPrintConfigurationCropController(const std::shared_ptr<GBPrintInfo> &printInfo, int cropMode);
    static std::shared_ptr<KRPrintConfigurationCropController> create(
        const std::shared_ptr<GBPrintInfo> &printInfo, int cropMode);

    int cropMode() const { return m_cropMode; }
    // The crop taken when the sub-tab last closed, on the stored photo.
    QMarginsF savedCropArea() const { return m_savedCropArea; }

    void setup() override;
    void appearAnimated(bool animated) override;
    void disapearAnimated(bool animated) override;
    // The screen's crop mapped back to the stored photo; the saved crop while no screen is shown.
    QMarginsF adjusteCropEdge() const;
    QRectF selectedPhotoArea() const;
    KRPhotoCropViewController *photoCropViewController() const;

private:
    int m_cropMode = 0;
    QMarginsF m_savedCropArea;
};
