#pragma once

#include "KRContentPreviewHolderController.h"

#include "platform/ui/Button.h"

#include <QtCore/QPointer>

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
// the preview and the print render from it. Each idiom places the Done button in a bar of its own.
class KRTabSelectionViewController : public KRContentPreviewHolderController
{
    Q_OBJECT

public:
    explicit KRTabSelectionViewController(const QList<KRDocumentInfoPtr> &documentInfos);
    ~KRTabSelectionViewController() override;

    KRTabSelectionViewControllerDelegate *tabSelectionDelegate() const;
    KRDocumentInfoPtr documentInfo() const;
    std::shared_ptr<KRPreviewHolderDocumentController> previewHolderDocumentController() const;

    bool doneButtonEnabled() const;
    void setDoneButtonEnabled(bool enabled);
    // Null until the form's view is loaded.
    platform::ui::Button *doneButton() const { return m_doneButton; }
    // The Done button's action.
    void done();

    KRPreviewHolderControllerPtr resetPreviewHolderForDocumentInfo(const KRDocumentInfoPtr &documentInfo) override;
    void showPreviewHolder(KRPreviewHolderControllerPtr holder) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void previewHolderControllerDidLoadContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerDidFailLoadContent(KRPreviewHolderController *, const platform::ErrorPtr &) override;

protected:
    // The blue Done button in the given bar, in the state set so far.
    platform::ui::Button *addDoneButton(platform::ui::View *bar);

private:
    bool m_doneButtonEnabled = false;
    QPointer<platform::ui::Button> m_doneButton;
};
