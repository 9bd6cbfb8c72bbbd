#pragma once

#include "KRPreviewHolderWebViewController.h"

// Shows the document's own file in a web view (the spreadsheet screen, where the user picks the
// sheet from the tabs the view shows).
class KRPreviewHolderDocumentController : public KRPreviewHolderWebViewController
{
    Q_OBJECT

public:
    using KRPreviewHolderWebViewController::KRPreviewHolderWebViewController;

    bool isContentLoading() const { return m_contentLoading; }
    // The view has a document, or the error view is up.
    bool isContentLoaded() const;
    void loadDocument();

    void viewWillAppear(bool animated) override;
    void onDidFinishLoadingWithError(const platform::ErrorPtr &error) override;

    bool canBeOverlapped() const override { return false; }
    bool canZoom() const override { return !isErrorViewInstalled(); }

private:
    bool m_contentLoading = false;
};
