#pragma once

#include "KRPreviewHolderControllerBase.h"

#include "platform/ui/TableView.h"

// Two or more documents that are not all photos: a table with one row per document. A tap opens
// that document alone; a swipe removes it from what will be printed.
class KRPreviewHolderListController : public KRPreviewHolderControllerBase,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate
{
    Q_OBJECT

public:
    // Photo settings for photos only, everyday settings for no photo, mixed settings otherwise
    // (also for no documents).
    static GBPrintInfo::Ptr defaultPrintInfoForDocuments(const KRDocumentInfoList &documentInfos);

    // A null print info means the default for the documents.
    KRPreviewHolderListController(const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo);
    KRPreviewHolderListController(const KRDocumentInfoList &documentInfos,
        const KRDocumentInfoList &presentingDocumentInfos, const GBPrintInfo::Ptr &printInfo);

    KRDocumentInfoList mutableDocumentInfos() const { return documentInfos(); }
    platform::ui::TableView *tableView();

    bool canBeOverlapped() const override { return false; }
    bool canGoToFullScreen() const override { return false; }
    bool canAutoRotate() const override { return false; }
    QString coachMarkID() const override { return QStringLiteral("KRContentPreviewCoachMarkID_list"); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resetData() override;

    int numberOfRowsInSection(platform::ui::TableView *, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<bool> canEditRowAtIndexPath(platform::ui::TableView *, const platform::ui::IndexPath &) override;
    void commitEditingStyle(platform::ui::TableView *tableView, platform::ui::TableViewCell::EditingStyle style,
        const platform::ui::IndexPath &indexPath) override;
    std::optional<platform::ui::TableViewCell::EditingStyle> editingStyleForRowAtIndexPath(
        platform::ui::TableView *, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    bool isRowInList(const platform::ui::IndexPath &indexPath) const;
};
