/*
 * Joins the full photo preview to the abstract interface the photo editor works with. Calls from
 * the editor go straight down to the base view, while the loading notification comes back up
 * through the view itself, which is also the base's delegate.
 */
#pragma once

#include "GBImagePreviewView.h"

#include "Sources/printconfig/KRPhotoEditPreviewView.h"

// The photo preview as the phone photo editor of the print settings hosts it.
class GBPhotoEditPreviewView : public GBImagePreviewView,
                               public KRPhotoEditPreviewView,
                               public GBImagePreviewViewDelegate
{
    Q_OBJECT

public:
    using GBImagePreviewView::GBImagePreviewView;

    platform::ui::View *view() override { return this; }
    // Takes the editor's delegate type and hides the base's setter of the same name, whose slot
    // this view fills with itself.
    void setDelegate(KRPhotoEditPreviewViewDelegate *delegate) override;
    void setAnimationEnabled(bool enabled) override { GBImagePreviewView::setAnimationEnabled(enabled); }
    QImage previewImage() const override { return GBImagePreviewView::previewImage(); }
    int editMode() const override { return GBImagePreviewView::editMode(); }
    // The base must be named in these forwarders; an unqualified call would pick this override
    // again and recurse without end.
    void setEditMode(int mode) override { GBImagePreviewView::setEditMode(mode); }
    QTransform viewTransform() const override { return GBImagePreviewView::viewTransform(); }
    double viewScaleFactor() const override { return GBImagePreviewView::viewScaleFactor(); }
    void updateWithPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) override
    {
        GBImagePreviewView::updateWithPrintInfo(printInfo);
    }
    void updateWithPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo, double viewScaleFactor) override
    {
        GBImagePreviewView::updateWithPrintInfo(printInfo, viewScaleFactor);
    }

    void imageLoadingDidComplete(GBImagePreviewView *) override;

private:
    // Not owned: the host must clear it before the delegate goes away.
    KRPhotoEditPreviewViewDelegate *m_editDelegate = nullptr;
};
