/*
 * Shows one storage item as a table screen and takes the callbacks of the table, the storage item,
 * the preview and the alert in a single object. Browsers come from the two static controllerFor
 * functions, which hand them out through shared pointers. The rows are held as an optional list
 * that can be thrown away separately from the item itself. Choosing has its own state: a mode
 * flag, one remembered row and an optional list of remembered rows. Backends change the behaviour
 * either through a registered factory or by overriding the virtual hooks.
 */
#pragma once

#include "KRDocumentStorageTableViewItem.h"
#include "KRStorageViewControllerPresentation.h"
#include "MPCloudStorageItem.h"

#include "Sources/preview/KRContentPreviewController.h"
#include "Sources/ui/KRPullToRefreshTableViewController.h"
#include "Sources/ui/KRPullToRefreshView.h"

#include "platform/ui/AlertView.h"

#include <QtCore/QPointer>

#include <functional>

// Forward declarations are enough here because the header only passes pointers to these two
// classes.
class KRStorageTableViewCell;
class MPCloudStorage;

// The contents of one folder of a cloud storage: folders open further browsers, files open the
// preview, several files can be chosen and printed at once; rows follow the storage's changes.
class KRDocumentStorageController : public KRPullToRefreshTableViewController,
                                    public MPStorageItemDelegate,
                                    public KRContentPreviewControllerDelegate,
                                    public KRStorageItemViewController,
                                    public platform::ui::AlertViewDelegate
{
    Q_OBJECT

public:
    // As a static inline member this is one object for the whole program, so sources including the
    // header share the same string.
    static inline const QString CellIdentifier = QStringLiteral("kKRStorageItemCellIdentifier");

    static std::shared_ptr<KRDocumentStorageController> controllerForCloudStorageRoot(MPCloudStorage *storage);
    // The browser for the item: the first registered factory that answers one, else this class.
    static std::shared_ptr<KRDocumentStorageController> controllerForCloudStorageItem(
        const MPCloudStorageItemPtr &item);
    // A backend's own browser for its items: answers null for items it does not take. Asked in
    // registration order before the plain browser is made.
    using ControllerFactory = std::function<std::shared_ptr<KRDocumentStorageController>(const MPCloudStorageItemPtr &)>;
    // The order of calls matters: when two factories would take the same item, the one registered
    // earlier wins.
    static void registerControllerFactory(ControllerFactory factory);

    explicit KRDocumentStorageController(const MPCloudStorageItemPtr &rootItem);
    ~KRDocumentStorageController() override;

    // Registers the builder of the browser class for the device: the popover list builder on
    // tablets, the default builder on phones.
    static void setUIBuilder();

    const QString &cloudProviderName() const { return m_cloudProviderName; }
    // Only stores the name and redraws nothing. The account picker calls it right after making a
    // browser, with the account's name(), while the title gets its displayName().
    void setCloudProviderName(const QString &name) { m_cloudProviderName = name; }
    // Returns a copy of the shared pointer, so a caller can keep the item alive longer than the
    // browser.
    MPCloudStorageItemPtr rootItem() const override { return m_rootItem; }
    KRStorageViewControllerPresentation *presentation() const override { return m_presentation; }
    void setPresentation(KRStorageViewControllerPresentation *presentation) override { m_presentation = presentation; }
    // Tells whether the screen can offer choosing several files at all; whether it is doing so now
    // is the separate flag behind multipleSelectionMode().
    virtual bool isMultipleSelectionSupported() const { return true; }
    bool multipleSelectionMode() const { return m_multipleSelectionMode; }
    // Hands out a reference to the member, so copy the pointer if the row must survive a later
    // setSelectedTableViewItem().
    const KRDocumentStorageTableViewItemPtr &selectedTableViewItem() const { return m_selectedTableViewItem; }
    const std::shared_ptr<KRContentPreviewController> &previewController() const { return m_previewController; }
    const std::shared_ptr<platform::ui::ViewController> &viewControllerToPresent() const
    {
        return m_viewControllerToPresent;
    }

    void startLoadingRootItemAnimated(bool animated, bool force);
    unsigned numberOfSelectedDocuments();
    const QList<KRDocumentStorageTableViewItemPtr> &documentStorageTableViewItems();
    // Leaves the list absent, which is a different state from an empty list. A reference into the
    // dropped list must not be used after this call.
    void discardDocumentStorageTableViewItems() { m_documentStorageTableViewItems.reset(); }
    KRDocumentStorageTableViewItemPtr tableViewItemForRow(int row);

    // Screens that show more while choosing (a top bar, a rebuilt grid) extend these.
    virtual void selectDocuments();
    virtual void cancelMultipleSelection();
    void print();
    void showLoadingControllerAnimated(bool animated);
    void hideLoadingControllerAnimated(bool animated);
    void saveSelection();
    void restoreSelection();
    void presentViewController(const std::shared_ptr<platform::ui::ViewController> &controller);
    void presentContentViewController(const std::shared_ptr<platform::ui::ViewController> &controller);
    void cancelPresentationForViewController(const std::shared_ptr<platform::ui::ViewController> &controller);

    // Class hooks.
    virtual KRDocumentStorageTableViewItemPtr makeTableViewItem(const MPCloudStorageItemPtr &item);
    virtual KRStorageTableViewCell *makeCell();
    virtual void updateCell(KRStorageTableViewCell *cell, const KRDocumentStorageTableViewItem &item);
    // The preview of the items' documents; a backend may answer a screen of its own instead.
    virtual std::shared_ptr<platform::ui::ViewController> contentViewControllerForTableViewItems(
        const QList<KRDocumentStorageTableViewItemPtr> &items);
    virtual void setupNavigationItemButtons();
    // The document a chosen file is previewed as.
    virtual KRDocumentInfoPtr contentPreviewDocumentInfoForFile(const MPCloudStorageFilePtr &file);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willMoveToParentViewController(platform::ui::ViewController *parent) override;
    void pullToRefreshAction() override;

    int numberOfRowsInSection(platform::ui::TableView *, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<bool> canEditRowAtIndexPath(platform::ui::TableView *, const platform::ui::IndexPath &) override;
    std::optional<platform::ui::TableViewCell::EditingStyle> editingStyleForRowAtIndexPath(
        platform::ui::TableView *, const platform::ui::IndexPath &) override;
    void commitEditingStyle(platform::ui::TableView *tableView, platform::ui::TableViewCell::EditingStyle style,
        const platform::ui::IndexPath &indexPath) override;

    void storageItemDidFinishPreparingForPresentation(MPCloudStorageItem *item) override;
    void storageItemDidFailPreparingForPresentationWithError(
        MPCloudStorageItem *item, const platform::ErrorPtr &error) override;
    void storageItemDidUpdate(MPCloudStorageItem *item) override;
    void contentPreviewControllerShouldClose(KRContentPreviewController *preview) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int buttonIndex) override;

protected:
    // Replaces the remembered row only. The row's own isSelected() flag is not touched, so the two
    // have to be kept in step by the caller where that matters.
    void setSelectedTableViewItem(const KRDocumentStorageTableViewItemPtr &item) { m_selectedTableViewItem = item; }

private:
    static QList<ControllerFactory> &controllerFactories();
    void reloadTable();
    void trackLoadedScreen();
    void presentLater(const std::shared_ptr<platform::ui::ViewController> &controller, bool preview);

    QString m_cloudProviderName;
    MPCloudStorageItemPtr m_rootItem;
    bool m_multipleSelectionMode = false;
    // Having no value means there is no list at the moment; an engaged but empty list means there
    // are no rows.
    std::optional<QList<KRDocumentStorageTableViewItemPtr>> m_documentStorageTableViewItems;
    KRDocumentStorageTableViewItemPtr m_selectedTableViewItem;
    // Optional for the same reason as the row list: nothing remembered can be told apart from a
    // remembered empty choice.
    std::optional<QList<KRDocumentStorageTableViewItemPtr>> m_selectedTableViewItems;
    // A shared pointer, so the preview stays alive at least as long as it is held here.
    std::shared_ptr<KRContentPreviewController> m_previewController;
    std::shared_ptr<platform::ui::ViewController> m_viewControllerToPresent;
    // A bare pointer that does not keep its target alive, so the target must stay valid for as
    // long as it is set here.
    KRStorageViewControllerPresentation *m_presentation = nullptr;
    platform::Scheduler::TimerId m_pendingPresentation = 0;
    // QPointer turns null by itself when the alert is destroyed, so test it before each use.
    QPointer<platform::ui::AlertView> m_retryAlert;
    bool m_cleanedUp = false;
};
