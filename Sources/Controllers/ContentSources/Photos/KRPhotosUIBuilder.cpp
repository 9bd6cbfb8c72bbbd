/*
 * Styles the tables of the photo screens and binds that style to the album list and the grid
 * through their meta-objects. One builder, chosen by device idiom, serves both screens. The tablet
 * builder takes its other looks from its tablet base class but forwards table setup to a phone
 * builder, so row height and colours are set in one place.
 */
#include "KRPhotosUIBuilder.h"

#include "KRAssetsGroupViewController.h"
#include "KRAssetsLibraryViewController.h"

#include "Sources/ui/MPUIManager.h"

#include "platform/ui/TableView.h"

void KRPhotosUIBuilder::setupTableView(platform::ui::TableView *tableView)
{
    KRUIBuilder::setupTableView(tableView);
    if (!tableView)
        return;
    tableView->setRowHeight(RowHeight);
    tableView->setBackgroundColor(Qt::white);
    tableView->setSeparatorColor(QColor::fromRgbF(0.88f, 0.88f, 0.88f, 1.0f));
}

void KRPhotosUIBuilder::installForPhotoScreens()
{
    const auto builder = KRUIBuilder::initForDeviceIdiom<KRPhotosUIBuilder>(KRUIBuilder::currentDeviceIdiom());
    MPUIManager::sharedManager().setUIBuilder(builder, &KRAssetsGroupViewController::staticMetaObject);
    MPUIManager::sharedManager().setUIBuilder(builder, &KRAssetsLibraryViewController::staticMetaObject);
}

KRPhotosUIBuilder *KRiPadPhotosUIBuilder::defaultImplementor()
{
    // Created on first use and then kept; the returned raw pointer stays owned by this builder.
    if (!m_defaultImplementor)
        m_defaultImplementor = std::make_shared<KRPhotosUIBuilder>();
    return m_defaultImplementor.get();
}

void KRiPadPhotosUIBuilder::setupTableView(platform::ui::TableView *tableView)
{
    defaultImplementor()->setupTableView(tableView);
}

namespace {

const bool kiPadPhotosUIBuilderRegistered = [] {
    KRUIBuilder::registerBuilderClass(
        QStringLiteral("KRiPadPhotosUIBuilder"), [] { return std::make_shared<KRiPadPhotosUIBuilder>(); });
    return true;
}();

} // namespace
