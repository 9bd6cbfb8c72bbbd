#pragma once

#include "KRPreviewHolderWebViewController.h"
#include "KRWorkbookPageConverter.h"

#include <memory>

// Shows the document's own file in a web view (the spreadsheet screen, where the user picks the
// sheet from the tabs the view shows).
class KRPreviewHolderDocumentController : public KRPreviewHolderWebViewController
{
    Q_OBJECT

public:
    using KRPreviewHolderWebViewController::KRPreviewHolderWebViewController;
    ~KRPreviewHolderDocumentController() override;

    bool isContentLoading() const { return m_contentLoading; }
    // The view has a document, or the error view is up.
    bool isContentLoaded() const;
    void loadDocument();

    void viewWillAppear(bool animated) override;
    void onDidFinishLoadingWithError(const platform::ErrorPtr &error) override;

    bool canBeOverlapped() const override { return false; }
    bool canZoom() const override { return !isErrorViewInstalled(); }

private:
    // A workbook shows as a page with its sheets as tabs, which the office suite makes first.
    void loadWorkbook(const KRDocumentInfoPtr &document);

    bool m_contentLoading = false;
    std::unique_ptr<KRWorkbookPageConverter> m_workbookConverter;
    QString m_workbookPagePath;
};
