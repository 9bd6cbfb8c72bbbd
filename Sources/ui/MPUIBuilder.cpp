/*
 * Supplies neutral styling defaults: setup hooks that change nothing, row and section heights read
 * from the table itself, and fonts and colours that are either plain values or explicitly absent.
 * Callers have to handle the absent ones, which come as an empty optional, an invalid colour or a
 * null pointer.
 */
#include "MPUIBuilder.h"

#include "platform/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

// Within this code it decides just the list fonts; the default fonts are the same on each device.
bool MPUIBuilder::isTablet()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}

// These hooks ignore their argument, so a control keeps the look it was created with.
void MPUIBuilder::setupButton(Button *) {}
void MPUIBuilder::setupLabel(Label *) {}
void MPUIBuilder::setupDescriptionLabel(Label *) {}
void MPUIBuilder::setupToolbar(Toolbar *) {}
void MPUIBuilder::setupNavigationBar(NavigationBar *) {}
void MPUIBuilder::setupHolderView(View *) {}
void MPUIBuilder::setupTextField(TextField *) {}
void MPUIBuilder::setupProgressView(ProgressView *) {}

std::shared_ptr<BarButtonItem> MPUIBuilder::setupNavigationBarButtonItem(std::shared_ptr<BarButtonItem> item, int)
{
    // Hands back the same shared item, so a null one stays null and the number has no effect.
    return item;
}

void MPUIBuilder::setupTableView(TableView *) {}
void MPUIBuilder::setupCell(TableViewCell *, TableView *, const IndexPath &) {}

// Each row gets the table's common height, whatever its index path; without a table the answer is
// 0.
qreal MPUIBuilder::heightForRowAtIndexPath(const IndexPath &, TableView *tableView)
{
    return tableView ? tableView->rowHeight() : 0;
}

// Null means no custom view, yet footerHeightForSection() still reports the table's footer height.
// Headers work the same way.
View *MPUIBuilder::footerForSection(int, TableView *)
{
    return nullptr;
}

View *MPUIBuilder::headerForSection(int, TableView *)
{
    return nullptr;
}

qreal MPUIBuilder::footerHeightForSection(int, TableView *tableView)
{
    return tableView ? tableView->sectionFooterHeight() : 0;
}

qreal MPUIBuilder::headerHeightForSection(int, TableView *tableView)
{
    return tableView ? tableView->sectionHeaderHeight() : 0;
}

qreal MPUIBuilder::headerViewTextInset()
{
    return 0;
}

qreal MPUIBuilder::footerViewTextInset()
{
    return 0;
}

// An empty optional says that no font is prescribed, which a default QFont could not express;
// check it before reading the value.
std::optional<QFont> MPUIBuilder::footerDefaultFont()
{
    return std::nullopt;
}

std::optional<QFont> MPUIBuilder::headerDefaultFont()
{
    return std::nullopt;
}

EdgeInsets MPUIBuilder::separatorInsetsForRowAtIndexPath(const IndexPath &, TableView *)
{
    return {};
}

void MPUIBuilder::setupCollectionView(CollectionView *) {}

// Both default fonts are made here, so a change affects regular and bold alike. The list fonts do
// not pass through it.
QFont MPUIBuilder::simplifiedFontOfSize(const QString &name, qreal size)
{
    return Font::fontWithName(name, size);
}

QFont MPUIBuilder::defaultFontOfSize(qreal size)
{
    return simplifiedFontOfSize(QStringLiteral("REDaruraveza-Regular"), size);
}

QFont MPUIBuilder::boldDefaultFontOfSize(qreal size)
{
    return simplifiedFontOfSize(QStringLiteral("REDaruraveza-Bold"), size);
}

std::optional<QFont> MPUIBuilder::linkDefaultFont()
{
    return std::nullopt;
}

// Tablets get a font by name, other devices the system font; boldListFontOfSize() splits the same
// way, so the two weights stay in one family.
QFont MPUIBuilder::listFontOfSize(qreal size)
{
    return isTablet() ? Font::fontWithName(QStringLiteral("HelveticaNeue"), size) : Font::systemFont(size);
}

QFont MPUIBuilder::boldListFontOfSize(qreal size)
{
    return isTablet() ? Font::fontWithName(QStringLiteral("HelveticaNeue-Bold"), size) : Font::boldSystemFont(size);
}

bool MPUIBuilder::linkIsUnderlined()
{
    return true;
}

// The system's own named colours.
QColor MPUIBuilder::blueTextColor()
{
    return QColor(0, 0, 255);
}

QColor MPUIBuilder::lightBlueTextColor()
{
    return QColor(0, 0, 255);
}

QColor MPUIBuilder::greyTextColor()
{
    return QColor(128, 128, 128);
}

QColor MPUIBuilder::redTextColor()
{
    return QColor(255, 0, 0);
}

QColor MPUIBuilder::lightGreyTextColor()
{
    return QColor(170, 170, 170);
}

QColor MPUIBuilder::lightGreyBackgroundColor()
{
    return QColor(170, 170, 170);
}

// A default QColor is invalid, not black. Test isValid() before using it; the label and link
// colours below follow the same rule.
QColor MPUIBuilder::greyBackgroundColor()
{
    return {};
}

QColor MPUIBuilder::labelTextDefaultColor()
{
    return {};
}

QColor MPUIBuilder::linkTextColor()
{
    return {};
}

// The callback is dropped and no item is made, so a caller must check for null before placing the
// result in a bar.
std::shared_ptr<BarButtonItem> MPUIBuilder::backNavigationBarButtonItemWithTarget(std::function<void(BarButtonItem *)>)
{
    return nullptr;
}

void MPUIBuilder::setupLabelForNavigationItem(NavigationItem *) {}

int MPUIBuilder::barMetrics()
{
    return BarMetricsDefault;
}
