/*
 * Gives concrete preview holders their common state and the helpers to call while they load and
 * show documents. The live and the saved print info work as a pair: the saved one belongs to an
 * edit, and update(), setPrinter() and the set-up methods keep the two in step, whereas the
 * protected setPrintInfo() replaces the live one alone. The error view and the progress overlay
 * are independent of each other, so both can be up at once.
 */
#pragma once

#include "KRPreviewHolderController.h"

#include "foundation/KRResetAppDataHandler.h"

#include <QtCore/QPointer>

// Forward declarations are enough for the shared pointers below; the source file includes the full
// types, where the controllers are made.
class KRSuggestionViewController;
class MPProgressViewController;

// The common holder: keeps the documents and their print info bound to the printer, runs the
// edit transaction of the print settings, and shows an error view or a progress overlay.
class KRPreviewHolderControllerBase : public KRPreviewHolderController, public KRResetAppDataConsumer
{
    Q_OBJECT

public:
    // A null print info means the default everyday print info.
    KRPreviewHolderControllerBase(const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo);
    // The presenting documents are not used here.
    KRPreviewHolderControllerBase(const KRDocumentInfoList &documentInfos,
        const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRPreviewHolderControllerBase() override;

    KRPreviewHolderControllerDelegate *delegate() const override { return m_delegate; }
    // The pointer is not owned, so it has to be set to null before the delegate is destroyed.
    void setDelegate(KRPreviewHolderControllerDelegate *delegate) override { m_delegate = delegate; }
    KRDocumentInfoList documentInfos() const override { return m_documentInfos; }
    KRDocumentInfoPtr documentInfo() const override;
    int numberOfDocuments() const override { return int(m_documentInfos.size()); }
    // The live object, not a copy; ask again after a revert or an apply, which may put another
    // object in its place.
    GBPrintInfo::Ptr printInfo() const override { return m_printInfo; }
    GBPrintInfo::Ptr savedPrintInfo() const { return m_savedPrintInfo; }
    std::shared_ptr<GBPrinter> printer() const override;
    void setPrinter(const std::shared_ptr<GBPrinter> &printer) override;

    bool isEditing() const override { return m_editing; }
    bool isErrorViewInstalled() const override { return m_errorStatusController != nullptr; }
    QString coachMarkID() const override;

    void viewWillAppear(bool animated) override;

    void update() override;
    void applyPrintInfo(const GBPrintInfo::Ptr &printInfo) override;
    void revertPrintInfo() override;
    void willStartEditing() override;
    void didFinishEditingSuccessfully(bool success) override;
    void resetData() override;

    // Asked by installProgressFullScreen(), so a subclass can change the colour without replacing
    // the whole overlay.
    virtual QColor progressBackgroundColorForFullScreen(bool fullScreen) const;

    // Delegate callbacks.
    void notifyWillLoadContent();
    void notifyDidLoadContent();
    void notifyDidChangeContent();
    void notifyDidFailLoadContentWithError(const platform::ErrorPtr &error);
    void notifyShouldClose();
    void notifyWantToShowController(const std::shared_ptr<platform::ui::ViewController> &controller);
    void notifyDidChangeAttributes();
    void notifyDocumentTypeDidChange(const KRDocumentInfoPtr &documentInfo);
    void notifyShouldUpdateCoachMark();

    // Print info set-up for a rendered document.
    void setupPrintOrientation();
    void setupDocumentPageCount(quint64 count);

    // Both ready-made error views go through this, so an override changes them too.
    virtual void installErrorViewWithHeader(const QString &header, const QString &text);
    void installEncryptedContentErrorView();
    void installNoPreviewAvailableErrorView();
    void uninstallErrorView();
    KRSuggestionViewController *errorStatusController() const { return m_errorStatusController.get(); }

    virtual void installProgressFullScreen(bool fullScreen);
    void uninstallProgress();
    bool isProgressInstalled() const { return m_progressController != nullptr; }
    QString progressMessage() const { return m_progressMessage; }
    void setProgressMessage(const QString &message);
    MPProgressViewController *progressController() const { return m_progressController.get(); }

protected:
    // Documents change only through subclasses (a list row deleted).
    void setDocumentInfos(const KRDocumentInfoList &documentInfos) { m_documentInfos = documentInfos; }
    // Replaces the print info without the transaction's bookkeeping.
    void setPrintInfo(const GBPrintInfo::Ptr &printInfo) { m_printInfo = printInfo; }
    void storeSavedPrintInfoWhileEditing();

private:
    KRDocumentInfoList m_documentInfos;
    // Must not be null: the constructors replace a null with the default, and update() and
    // setPrinter() use it without a check.
    GBPrintInfo::Ptr m_printInfo;
    // Null outside an edit, and also during one after applyPrintInfo(), until
    // storeSavedPrintInfoWhileEditing() takes a new copy.
    GBPrintInfo::Ptr m_savedPrintInfo;
    bool m_editing = false;
    KRPreviewHolderControllerDelegate *m_delegate = nullptr;
    std::shared_ptr<KRSuggestionViewController> m_errorStatusController;
    std::shared_ptr<MPProgressViewController> m_progressController;
    // Outlives the overlay, so a message set for an earlier one appears in the next unless it is
    // changed.
    QString m_progressMessage;
};
