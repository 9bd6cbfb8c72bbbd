#pragma once

#include "KRContentPreviewHolderController.h"

class KRPreviewHolderDocumentController;
class KRTabSelectionViewController;

class KRTabSelectionViewControllerDelegate : public KRContentPreviewHolderControllerDelegate
{
public:
    // The user finished choosing the sheet (Done).
    virtual void tabSelectionViewControllerDidFinish(KRTabSelectionViewController *) { }
};

// Shows one workbook in a web view with its sheet tabs, so that the user picks the sheet to print
// before the print preview. The view left on the chosen sheet is kept on the document info, and
// the preview and the print render from it. Each idiom keeps its own Done button.
class KRTabSelectionViewController : public KRContentPreviewHolderController
{
    Q_OBJECT

public:
    explicit KRTabSelectionViewController(const QList<KRDocumentInfoPtr> &documentInfos);
    ~KRTabSelectionViewController() override;

    KRTabSelectionViewControllerDelegate *tabSelectionDelegate() const;
    KRDocumentInfoPtr documentInfo() const;
    std::shared_ptr<KRPreviewHolderDocumentController> previewHolderDocumentController() const;

    virtual bool doneButtonEnabled() const { return m_doneButtonEnabled; }
    virtual void setDoneButtonEnabled(bool enabled) { m_doneButtonEnabled = enabled; }
    // The Done button's action.
    void done();

    KRPreviewHolderControllerPtr resetPreviewHolderForDocumentInfo(const KRDocumentInfoPtr &documentInfo) override;
    void showPreviewHolder(KRPreviewHolderControllerPtr holder) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void previewHolderControllerDidLoadContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerDidFailLoadContent(KRPreviewHolderController *, const platform::ErrorPtr &) override;

private:
    bool m_doneButtonEnabled = false;
};
