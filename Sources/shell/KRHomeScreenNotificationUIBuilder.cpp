/*
 * Gives holder views and tables of the embedded screens one background colour, and registers a
 * single shared builder for three screen classes with the shared MPUIManager.
 */
#include "KRHomeScreenNotificationUIBuilder.h"

#include "Sources/settings/KRTuneYourAppController.h"
#include "Sources/settings/KRWhatsNewPagesViewController.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/TableView.h"

void KRHomeScreenNotificationUIBuilder::setupHolderView(platform::ui::View *view)
{
    if (view)
        view->setBackgroundColor(backgroundColor());
}

void KRHomeScreenNotificationUIBuilder::setupTableView(platform::ui::TableView *tableView)
{
    KRiPadColumnUIBuilder::setupTableView(tableView);
    // Comes after the base class's setup, so that a background set there can't replace this one.
    if (tableView)
        tableView->setBackgroundColor(backgroundColor());
}

void KRHomeScreenNotificationUIBuilder::registerForEmbeddedScreens()
{
    MPUIManager &manager = MPUIManager::sharedManager();
    const auto builder = std::make_shared<KRHomeScreenNotificationUIBuilder>();
    // Checked against the manager rather than a flag: the manager may have been reset since.
    for (const QMetaObject *cls : { &KRTuneYourAppController::staticMetaObject,
             &KRWhatsNewPagesViewController::staticMetaObject })
        if (!qobject_cast<KRHomeScreenNotificationUIBuilder *>(manager.UIBuilderForClass(cls).get()))
            manager.setUIBuilder(builder, cls);
    // Unlike the two classes above, this name is set without a check, so each call hands the
    // manager the newly made builder.
    manager.setUIBuilder(builder, QStringLiteral("KRHomeScreenPrintJobHistoryViewController"));
}
