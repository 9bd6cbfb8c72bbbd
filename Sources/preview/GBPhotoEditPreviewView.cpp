/*
 * Registers a factory during static initialisation, so code that knows just the abstract editor
 * preview can create this one, and passes the base view's loading-complete call on to the editor's
 * delegate.
 */
#include "GBPhotoEditPreviewView.h"

namespace {

const bool gbPhotoEditPreviewRegistered = [] {
    KRPhotoEditPreviewView::maker()
        = [](const QImage &previewImage, const QSizeF &originalImageSize, const std::shared_ptr<GBPrintInfo> &printInfo,
              const QSizeF &DPI) -> KRPhotoEditPreviewView * {
        return new GBPhotoEditPreviewView(previewImage, originalImageSize, printInfo, DPI);
    };
    return true;
}();

} // namespace

void GBPhotoEditPreviewView::setDelegate(KRPhotoEditPreviewViewDelegate *delegate)
{
    m_editDelegate = delegate;
    // The view acts as its own base's delegate; clearing the editor's delegate unhooks both
    // levels.
    GBImagePreviewView::setDelegate(delegate ? this : nullptr);
}

void GBPhotoEditPreviewView::imageLoadingDidComplete(GBImagePreviewView *)
{
    if (m_editDelegate)
        m_editDelegate->imageLoadingDidComplete(this);
}
