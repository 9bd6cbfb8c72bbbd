/*
 * Fits the photo grid into a column that sits inside a holder with its own top bar. A column
 * container gets the controller wrapped in such a holder, and starting or ending selection then
 * shows or hides that bar. Two navigation items share the buttons: the column's own carries select
 * or cancel, and a second one, owned here, carries print. The base class keeps the selection mode
 * and count, from which setupNavigationItemButtons builds the buttons.
 */
#include "KRiPadFacebookPhotosStorageController.h"

#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"

#include <QtCore/QPointer>

std::optional<qreal> KRiPadFacebookPhotosStorageController::heightForRowAtIndexPath(
    platform::ui::TableView *, const platform::ui::IndexPath &indexPath)
{
    // The first row is taller by exactly the extra inset cellContentInsets gives it: 122 - 7 =
    // 115, the height of the other rows.
    return indexPath.row == 0 ? 122.0 : 115.0;
}

platform::ui::EdgeInsets KRiPadFacebookPhotosStorageController::cellContentInsets(int row) const
{
    return platform::ui::EdgeInsets(12.0, row == 0 ? 7.0 : 0.0, 12.0, 0.0);
}

KRNavigationItem *KRiPadFacebookPhotosStorageController::customTopNavigationItem()
{
    // Made on first use and then kept, so later calls hand out the same item; this controller owns
    // it.
    if (!m_customTopNavigationItem)
        m_customTopNavigationItem = std::make_unique<KRNavigationItem>();
    return m_customTopNavigationItem.get();
}

std::shared_ptr<platform::ui::ViewController> KRiPadFacebookPhotosStorageController::controllerToBePresentedInParentController(
    platform::ui::ViewController *container)
{
    // The holder takes a strong reference, so this controller must already be owned by a
    // shared_ptr. A null or other container falls through to the base.
    if (dynamic_cast<KRColumnViewController *>(container))
        return std::make_shared<KRColumnHolderViewController>(shared_from_this());
    return KRFacebookPhotosStorageController::controllerToBePresentedInParentController(container);
}

void KRiPadFacebookPhotosStorageController::setTopBarHidden(bool hidden)
{
    // Without a holder around the controller there is no bar to move, and the call does nothing.
    if (KRColumnHolderViewController *holder = ViewControllerColumnHolderAdditions::columnHolderViewController(this))
        holder->setTopBarHidden(hidden, true);
}

void KRiPadFacebookPhotosStorageController::selectDocuments()
{
    KRFacebookPhotosStorageController::selectDocuments();
    setTopBarHidden(false);
}

void KRiPadFacebookPhotosStorageController::cancelMultipleSelection()
{
    KRFacebookPhotosStorageController::cancelMultipleSelection();
    setTopBarHidden(true);
}

void KRiPadFacebookPhotosStorageController::setupNavigationItemButtons()
{
    const auto builder = ViewControllerUIAdditions::UIBuilder(this);
    // The handlers hold a guarded pointer: it turns null with the controller, and it does not keep
    // the controller alive through buttons that its own items hold.
    QPointer<KRiPadFacebookPhotosStorageController> guard(this);
    KRNavigationItem *item = customNavigationItem();
    if (multipleSelectionMode()) {
        auto print = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cPrint")),
            platform::ui::BarButtonItem::Style::Done, [guard](platform::ui::BarButtonItem *) {
                if (guard)
                    guard->print();
            });
        if (builder)
            print = builder->setupNavigationBarButtonItem(print, MPUIBuilder::PositionRight);
        // Set after the builder, whose result replaces the button. The count is read just once, so
        // a changed selection shows only when this method runs again.
        print->setEnabled(numberOfSelectedDocuments() > 0);
        customTopNavigationItem()->setRightBarButtonItem(print);
        auto cancel = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cCancel")),
            platform::ui::BarButtonItem::Style::Bordered, [guard](platform::ui::BarButtonItem *) {
                if (guard)
                    guard->cancelMultipleSelection();
            });
        if (builder)
            cancel = builder->setupNavigationBarButtonItem(cancel, MPUIBuilder::PositionRight);
        if (item)
            item->setRightBarButtonItem(cancel);
        return;
    }
    auto select = std::make_shared<platform::ui::BarButtonItem>(KRUIBuilder::image(QStringLiteral("multi-select")),
        platform::ui::BarButtonItem::Style::Plain, [guard](platform::ui::BarButtonItem *) {
            if (guard)
                guard->selectDocuments();
        });
    if (builder)
        select = builder->setupNavigationBarButtonItem(select, MPUIBuilder::PositionRight);
    if (item)
        item->setRightBarButtonItem(select);
}
