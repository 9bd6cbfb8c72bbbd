/*
 * Builds the callout of one print location: a two-row table with the printer and its address, a
 * link to legal information when there is some, and two buttons. The factory registers the UI
 * builder and picks the tablet or phone class. viewDidLoad then creates the views, layoutViews
 * places them, and the builder styles the table and its cells. The actions open maps, report the
 * selection or push the disclaimers, for which the two classes use different navigation
 * controllers.
 */
#include "KRiPhoneMSVPrinterCalloutViewController.h"
#include "GBPrinterMSVServiceAdditions.h"
#include "KRMSVAnnotationPrinterCell.h"
#include "KRMSVPrinterInfoTableViewSection.h"
#include "KRMSVPrinterLegalInfoTableViewSection.h"
#include "OVSectionTagSortingAdditions.h"

#include "Sources/printers/KRPrinterCell.h"
#include "Sources/ui/KRHomeScreenNavigationController.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <limits>

using platform::ui::Button;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {

// The factory and deviceContentSize both rely on this test, so the size given belongs to the class
// that is made.
bool calloutIsTablet()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}

Button *newCalloutButton(const QString &titleKey, int style, KRMSVPrinterCalloutViewController *owner)
{
    auto *button = new Button(Button::Type::Custom);
    button->setTitle(platform::localizedString(titleKey));
    // The builder found for the owner may be missing or of another type; the button then keeps its
    // plain look.
    if (auto builder = std::dynamic_pointer_cast<KRUIBuilder>(UIBuilder(owner)))
        builder->setupButton(button, style);
    // The two buttons share one row, so a long translated title may shrink to half its font size
    // to fit.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(0.5);
    return button;
}

} // namespace

std::shared_ptr<KRMSVPrinterCalloutViewController> KRiPhoneMSVPrinterCalloutViewController::
    calloutViewControllerWithMSVPrinter(const GBPrinter::Ptr &printer)
{
    // Callers have to check the result: a null printer or one that is not a print location gets no
    // callout.
    if (!printer || !GBPrinterMSVAdditions::isMSVPrinter(*printer))
        return nullptr;
    // Done before a controller exists, so that its views find this builder when they load.
    KRMSVPrinterCalloutUIBuilder::registerForCalloutClasses();
    if (calloutIsTablet())
        return std::make_shared<KRiPadMSVPrinterCalloutViewController>(printer);
    return std::make_shared<KRiPhoneMSVPrinterCalloutViewController>(printer);
}

QSizeF KRiPhoneMSVPrinterCalloutViewController::deviceContentSize()
{
    return calloutIsTablet() ? KRiPadMSVPrinterCalloutViewController::contentSize() : contentSize();
}

KRiPhoneMSVPrinterCalloutViewController::KRiPhoneMSVPrinterCalloutViewController(GBPrinter::Ptr printer)
    : KRMSVPrinterCalloutViewController(std::move(printer))
{ }

KRiPhoneMSVPrinterCalloutViewController::~KRiPhoneMSVPrinterCalloutViewController()
{
    // The table points back at this object as data source and delegate. Both are cleared so that
    // it cannot call into a destroyed controller; the table is null if the view was never loaded.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

OVSectionPtr KRiPhoneMSVPrinterCalloutViewController::addressSection() const
{
    // The printer, its print service and the SDK service may each be missing. All three cases give
    // null, which leaves the title and the address empty.
    const auto location = MSVPrinter() ? GBPrinterMSVAdditions::MSVPrintService(*MSVPrinter()) : nullptr;
    if (!location || !location->service())
        return nullptr;
    // The first section of this type wins, and later ones are ignored.
    for (const OVSectionPtr &section : location->service()->sections())
        if (section && section->type() == QLatin1String("ADDRESS"))
            return section;
    return nullptr;
}

QString KRiPhoneMSVPrinterCalloutViewController::addressTitle() const
{
    const OVSectionPtr section = addressSection();
    return section ? section->title() : QString();
}

QString KRiPhoneMSVPrinterCalloutViewController::address() const
{
    const OVSectionPtr section = addressSection();
    if (!section)
        return {};
    QStringList texts;
    // Empty tags are skipped so that no separator stands without text: "Floor 2", "" and "Room 5"
    // become "Floor 2 - Room 5".
    for (const auto &tag : OVSectionTagSortingAdditions::sortedSectionTags(*section))
        if (tag && !tag->text().isEmpty())
            texts << tag->text();
    return texts.join(QStringLiteral(" - "));
}

void KRiPhoneMSVPrinterCalloutViewController::viewDidLoad()
{
    KRMSVPrinterCalloutViewController::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);
    platform::ui::View *root = view();

    m_tableView = new TableView(root->bounds(), TableView::Style::Plain);
    m_tableView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    builder->setupTableView(m_tableView);
    // Rows are for reading only, since the buttons carry the actions. Scrolling is off because
    // layoutViews gives the table the height of both rows.
    m_tableView->setAllowsSelection(false);
    m_tableView->setScrollEnabled(false);
    root->addSubview(m_tableView);

    // Without disclaimers no label is made, and layoutViews tests the pointer before placing it.
    if (KRMSVPrinterLegalInfoTableViewSection::hasDisclaimers(MSVPrinter())) {
        m_legalInfoLabel = new KRLinkLabel();
        m_legalInfoLabel->setLinkText(platform::localizedString(QStringLiteral("cSeeLegalInfo")));
        m_legalInfoLabel->setTarget(this);
        m_legalInfoLabel->setAction([this](KRClickableAttributedLabel *) { seeLegalInfo(); });
        m_legalInfoLabel->setFont(builder->defaultFontOfSize(13));
        root->addSubview(m_legalInfoLabel);
    }

    m_openInMapsButton = newCalloutButton(QStringLiteral("cOpenMaps"), KRUIBuilder::ButtonStyleGrey, this);
    m_openInMapsButton->addTarget([this](platform::ui::Control *) { openInMaps(); }, Button::TouchUpInside);
    root->addSubview(m_openInMapsButton);
    m_selectButton = newCalloutButton(QStringLiteral("cSelectToPrint"), KRUIBuilder::ButtonStyleBlue, this);
    m_selectButton->addTarget([this](platform::ui::Control *) { selectToPrint(); }, Button::TouchUpInside);
    root->addSubview(m_selectButton);

    root->setBackgroundColor(Qt::transparent);
}

void KRiPhoneMSVPrinterCalloutViewController::viewWillAppear(bool animated)
{
    KRMSVPrinterCalloutViewController::viewWillAppear(animated);
    // Done at each appearance because the tablet class shows the bar when it pushes the
    // disclaimers; coming back hides it again.
    if (platform::ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

void KRiPhoneMSVPrinterCalloutViewController::layoutViews()
{
    // viewDidLoad creates the table first, so without it the buttons used below do not exist
    // either.
    if (!m_tableView)
        return;
    const qreal W = view()->bounds().width();
    const qreal H = view()->bounds().height();
    const QMarginsF I = contentInsets();
    // heightForRowAtIndexPath takes the first row's height from
    // KRMSVAnnotationPrinterCell::cellHeight(), so PrinterRowHeight has to agree with it for the
    // rows to fit this frame.
    m_tableView->setFrame(QRectF(0, 0, W, PrinterRowHeight + AddressRowHeight));
    if (m_legalInfoLabel) {
        // Sized first, because the frame set next keeps the label's own size and only moves it
        // below the table.
        m_legalInfoLabel->sizeToFit();
        m_legalInfoLabel->setFrame(
            QRectF(QPointF(I.left() + 7, I.top() + m_tableView->frame().bottom()), m_legalInfoLabel->frame().size()));
    }
    // With no limit on the width, sizeThatFits gives the room each title needs at full size.
    const QSizeF unlimited(std::numeric_limits<qreal>::max(), ButtonHeight);
    const qreal w1 = m_openInMapsButton->sizeThatFits(unlimited).width();
    const qreal w2 = m_selectButton->sizeThatFits(unlimited).width();
    // The width left over is split evenly, so the buttons fill the row and the longer title keeps
    // the wider one. With W 300, spacing 10, side insets of 10 and needs of 100 and 80, spare is
    // 45 and the widths are 145 and 125. When the titles need more than there is, spare is
    // negative and both buttons narrow by the same amount.
    const qreal spare = (W - ButtonSpacing - I.left() - I.right() - w1 - w2) / 2;
    // Measured up from the bottom edge, so the buttons stay there whatever the table and the link
    // take up.
    const qreal y = H - ButtonHeight - I.bottom();
    m_openInMapsButton->setFrame(QRectF(I.left(), y, w1 + spare, ButtonHeight));
    // For a QRectF, right() is exactly left plus width, so the gap equals ButtonSpacing.
    m_selectButton->setFrame(
        QRectF(m_openInMapsButton->frame().right() + ButtonSpacing, y, w2 + spare, ButtonHeight));
}

void KRiPhoneMSVPrinterCalloutViewController::openInMaps()
{
    if (MSVPrinter())
        KRMSVPrinterInfoDistanceSectionElement::openInMaps(*MSVPrinter());
}

void KRiPhoneMSVPrinterCalloutViewController::selectToPrint()
{
    notifyDidSelectPrinter();
}

void KRiPhoneMSVPrinterCalloutViewController::seeLegalInfo()
{
    // Tested again so that the screen is not tracked for a printer without disclaimers.
    if (!KRMSVPrinterLegalInfoTableViewSection::hasDisclaimers(MSVPrinter()))
        return;
    KRGATracker::trackScreen(QStringLiteral("/printers/locations/map/detail/legal"));
    auto disclaimers = KRMSVPrinterLegalInfoTableViewSection::newDisclaimersViewController(MSVPrinter());
    if (!disclaimers)
        return;
    disclaimers->setTitle(MSVPrinter()->humanReadableName());
    showLegalInfoController(disclaimers);
}

// The phone callout pushes onto the key window's root controller, not onto a stack of its own.
// With no key window, or a root of neither type, nothing is shown.
void KRiPhoneMSVPrinterCalloutViewController::showLegalInfoController(
    const std::shared_ptr<platform::ui::ViewController> &controller)
{
    platform::ui::Window *window = platform::ui::Application::shared().keyWindow();
    platform::ui::ViewController *root = window ? window->rootViewController() : nullptr;
    // Tried before the general type, so that a home screen root is pushed to through its own
    // class.
    if (auto *home = qobject_cast<KRHomeScreenNavigationController *>(root))
        home->pushViewController(controller, true);
    else if (auto *navigation = qobject_cast<platform::ui::NavigationController *>(root))
        navigation->pushViewController(controller, true);
}

// The tablet callout shows the disclaimers inside its own navigation stack. The bar that
// viewWillAppear hid is brought back first, to give the pushed screen its title and a way back.
void KRiPadMSVPrinterCalloutViewController::showLegalInfoController(
    const std::shared_ptr<platform::ui::ViewController> &controller)
{
    if (platform::ui::NavigationController *navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, true);
        navigation->pushViewController(controller, true);
    }
}

int KRiPhoneMSVPrinterCalloutViewController::numberOfRowsInSection(TableView *, int section)
{
    // Row 0 is the printer and row 1 the address. The cell, height and styling methods test for
    // row 0 and treat any other row as the address, so a third row means changing all of them.
    return section == 0 ? 2 : 0;
}

TableViewCell *KRiPhoneMSVPrinterCalloutViewController::cellForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = nullptr;
    if (indexPath.row == 0) {
        // Cells are made anew at each request; with two fixed rows of different kinds there is
        // nothing to gain from reuse.
        auto *printerCell = new KRMSVAnnotationPrinterCell();
        printerCell->updateForPrinter(MSVPrinter(), false);
        cell = printerCell;
    } else {
        cell = new TableViewCell(TableViewCell::Style::Subtitle);
        const auto builder = UIBuilderOrPlain(this);
        cell->textLabel()->setText(addressTitle());
        cell->textLabel()->setFont(builder->boldDefaultFontOfSize(14));
        cell->textLabel()->setTextColor(QColor(76, 76, 76));
        cell->detailTextLabel()->setText(address());
        cell->detailTextLabel()->setFont(builder->defaultFontOfSize(12));
        cell->detailTextLabel()->setTextColor(QColor(76, 76, 76));
        // Cutting in the middle keeps both the start and the end of a long address readable.
        cell->detailTextLabel()->setLineBreakMode(platform::ui::LineBreakMode::TruncateMiddle);
        cell->setIndentationLevel(1);
        cell->setIndentationWidth(10);
    }
    // Called once the cell is filled, so the builder has the last word on backgrounds and
    // selection style.
    UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    return cell;
}

std::optional<qreal> KRiPhoneMSVPrinterCalloutViewController::heightForRowAtIndexPath(
    TableView *, const IndexPath &indexPath)
{
    return indexPath.row == 0 ? KRMSVAnnotationPrinterCell::cellHeight() : AddressRowHeight;
}

// UI builder.

void KRMSVPrinterCalloutUIBuilder::registerForCalloutClasses()
{
    // The local static runs its lambda once, so repeated calls from the factory register a single
    // builder, which both callout classes share.
    static const bool registered = [] {
        auto builder = std::make_shared<KRMSVPrinterCalloutUIBuilder>();
        MPUIManager::sharedManager().setUIBuilder(builder, &KRiPhoneMSVPrinterCalloutViewController::staticMetaObject);
        MPUIManager::sharedManager().setUIBuilder(builder, &KRiPadMSVPrinterCalloutViewController::staticMetaObject);
        return true;
    }();
    (void)registered;
}

void KRMSVPrinterCalloutUIBuilder::setupHolderView(platform::ui::View *view)
{
    view->setBackgroundColor(Qt::transparent);
}

void KRMSVPrinterCalloutUIBuilder::setupTableView(TableView *tableView)
{
    tableView->setBackgroundColor(Qt::transparent);
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
}

void KRMSVPrinterCalloutUIBuilder::setupCell(TableViewCell *cell, TableView *, const IndexPath &indexPath)
{
    // The table has one section, so the row alone tells the printer cell from the address cell.
    if (indexPath.row == 0) {
        // The margins keep a one-point border unstretched while the middle of the image grows with
        // the cell.
        const platform::ResizableImage plain {
            platform::NamedImageCache::imageNamed(QStringLiteral("plain-cell-background")), QMarginsF(1, 1, 1, 1) };
        // A view can have only one parent, so the normal and the selected background each get
        // their own holder and image.
        for (bool selected : { false, true }) {
            auto *holder = new platform::ui::View(cell->bounds());
            auto *image = new platform::ui::ImageView(plain);
            // Starts one point above the holder and keeps its bottom edge: a holder 60 high gets
            // an image at y -1 that is 61 high.
            image->setFrame(holder->bounds().adjusted(0, -1, 0, 0));
            image->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
            holder->addSubview(image);
            if (selected)
                cell->setSelectedBackgroundView(holder);
            else
                cell->setBackgroundView(holder);
        }
    } else {
        // The address row carries no image, so it shows whatever lies behind the transparent cell.
        cell->setBackgroundView(nullptr);
        cell->setSelectedBackgroundView(nullptr);
    }
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
}
