/*
 * Runs the tablet printers sheet: a fixed header over one of two printer lists. viewDidLoad builds
 * the header, shows the list of segment 0 and starts listening to the printers manager. From then
 * on a segment change goes through changeListViewController, which hides one list, shows the other
 * and lays out again. The lists are made on first use, kept by the sheet and given it as their
 * owner. A pick of another printer comes back through the manager's delegate call and closes the
 * sheet.
 */
#include "KRiPadPrintersViewController.h"

#include "KRAllPrintersListGuidanceViewController.h"
#include "KRAllPrintersListViewController.h"
#include "KRGuidanceAdviceViewController.h"
#include "KRGuidanceFinalAdviceViewController.h"
#include "KRPrintersListScreenFactories.h"
#include "KRPrintersListSearchViewController.h"
#include "KRiPadPrintersListUIBuilder.h"

#include "Sources/ui/KRIPadPseudoModalViewController.h"
#include "Sources/ui/KRSegmentedControl.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cmath>

using platform::ui::View;

namespace {

// The constant exists for the side effect of its initialiser, which registers the builders during
// static initialisation.
const bool iPadPrintersBuildersRegistered = [] {
    KRiPadPrintersViewController::registerUIBuilders();
    return true;
}();

// The header's grey.
QColor iPadPrintersHeaderColor()
{
    return QColor::fromRgbF(240.0 / 255, 240.0 / 255, 240.0 / 255);
}

} // namespace

void KRiPadPrintersViewController::registerUIBuilders()
{
    // The phone screen registers its own builder for the shared list and search classes, so on a
    // phone this one must leave them alone.
    if (!MPUIBuilder::isTablet())
        return;
    auto &manager = MPUIManager::sharedManager();
    const auto builder = std::make_shared<KRiPadPrintersListUIBuilder>();
    // One builder instance serves all these classes, so state added to it would be shared between
    // the screens. The print-locations class comes from the factories and is read anew on each
    // call.
    for (const QMetaObject *cls :
        { &KRiPadPrintersViewController::staticMetaObject, &KRPrintersListViewController::staticMetaObject,
            &KRPrintersListSearchViewController::staticMetaObject,
            KRPrintersListScreenFactories::shared().printLocationsSuggestionClass,
            &KRAllPrintersListGuidanceViewController::staticMetaObject,
            &KRGuidanceAdviceViewController::staticMetaObject, &KRGuidanceFinalAdviceViewController::staticMetaObject })
        manager.setUIBuilder(builder, cls);
}

KRiPadPrintersViewController::KRiPadPrintersViewController(GBPrintersManager *printersManager)
    : KRPrintersViewController(printersManager)
{
    // Repeats the static registration, this time with the suggestion class the factories hold when
    // the sheet is made.
    registerUIBuilders();
}

KRiPadPrintersViewController::~KRiPadPrintersViewController()
{
    // The manager and the lists were given this object as a plain pointer and may outlive it, so
    // each link is cut here.
    printersManager()->removeDelegate(this);
    if (m_allPrintersListController)
        m_allPrintersListController->setOwner(nullptr);
    if (m_MSRPrintersListController)
        m_MSRPrintersListController->setOwner(nullptr);
}

KRAllPrintersListViewController *KRiPadPrintersViewController::allPrintersListController()
{
    if (!m_allPrintersListController) {
        m_allPrintersListController = std::make_shared<KRiPadAllPrintersListViewController>(printersManager());
        m_allPrintersListController->setOwner(this);
    }
    return m_allPrintersListController.get();
}

KRPrintersListViewController *KRiPadPrintersViewController::MSRPrintersListController()
{
    // The flag, not the pointer, records the attempt: the factory may be absent or return null,
    // and without the flag it would be asked again on every call. A factory set after the first
    // call is therefore not picked up.
    if (!m_MSRPrintersListMade) {
        m_MSRPrintersListMade = true;
        if (const auto &make = KRPrintersListScreenFactories::shared().makeiPadPrintLocationsList)
            m_MSRPrintersListController = make(printersManager());
        if (m_MSRPrintersListController)
            m_MSRPrintersListController->setOwner(this);
    }
    return m_MSRPrintersListController.get();
}

void KRiPadPrintersViewController::viewDidLoad()
{
    KRPrintersViewController::viewDidLoad();
    view()->setCornerRadius(8);
    // The order matters: the header's label copies the title, and changeListViewController needs
    // the segments and the add button that setupHeaderView makes.
    setTitle(platform::localizedString(QStringLiteral("cPrinters")));
    setupHeaderView();
    changeListViewController(m_segmentedControl);
    printersManager()->addDelegate(this);
}

void KRiPadPrintersViewController::viewDidAppear(bool animated)
{
    KRPrintersViewController::viewDidAppear(animated);
    startSearchCriteria();
}

void KRiPadPrintersViewController::setupHeaderView()
{
    const auto builder = UIBuilderOrPlain(this);
    m_headerView = new View(QRectF(0, 0, view()->bounds().width(), HeaderHeight));
    m_headerView->setClipsToBounds(true);
    m_headerView->setBackgroundColor(iPadPrintersHeaderColor());
    m_headerView->setAutoresizingMask(platform::ui::FlexibleWidth);
    view()->addSubview(m_headerView);

    // Added first, so the image lies beneath the title, the button and the segments.
    m_backroundView = new platform::ui::ImageView(KRUIBuilder::stretchableImage(QStringLiteral("Nav_toolbar")));
    m_backroundView->setContentMode(platform::ui::ContentMode::ScaleToFill);
    m_backroundView->setFrame(m_headerView->bounds());
    m_headerView->addSubview(m_backroundView);

    m_titleLabel = new platform::ui::Label(m_headerView->bounds());
    m_titleLabel->setText(title());
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setFont(builder->boldDefaultFontOfSize(18));
    m_headerView->addSubview(m_titleLabel);

    m_addPrinterButton = new platform::ui::Button(platform::ui::Button::Type::Custom);
    const QImage add = platform::NamedImageCache::imageNamed(QStringLiteral("add-icon"));
    m_addPrinterButton->setImage(add, platform::ui::Control::Normal);
    m_addPrinterButton->setFrame(QRectF(QPointF(), add.deviceIndependentSize()));
    m_addPrinterButton->addTarget(
        [this](platform::ui::Control *) { addPrinter(); }, platform::ui::Control::TouchUpInside);
    m_addPrinterButton->setEnabled(true);
    m_headerView->addSubview(m_addPrinterButton);

    m_segmentedControl = new KRSegmentedControl({ platform::localizedString(QStringLiteral("cPrinters")),
        platform::localizedString(QStringLiteral("cLocations")) });
    m_segmentedControl->setBackgroundColor(iPadPrintersHeaderColor());
    m_segmentedControl->setTextColor(QColor::fromRgbF(139.0 / 255, 139.0 / 255, 139.0 / 255), 0);
    m_segmentedControl->setTextFont(builder->listFontOfSize(16));
    m_segmentedControl->setAutoresizingMask(platform::ui::FlexibleLeftMargin | platform::ui::FlexibleRightMargin);
    m_segmentedControl->setSelectedSegmentIndex(0);
    // Attached after the first index is set, so setting it cannot reach changeListViewController
    // while the header is half built. viewDidLoad makes the first call itself.
    m_segmentedControl->addTarget([this](platform::ui::Control *) { changeListViewController(m_segmentedControl); },
        platform::ui::Control::ValueChanged);
    m_headerView->addSubview(m_segmentedControl);
}

void KRiPadPrintersViewController::layoutViews()
{
    KRPrintersViewController::layoutViews();
    // Layout can be asked for before setupHeaderView has run, when none of the header's parts
    // exist.
    if (!m_headerView)
        return;
    const QRectF header = m_headerView->frame();
    const QRectF inner = header.adjusted(HeaderInset, HeaderInset, -HeaderInset, -HeaderInset);

    m_titleLabel->sizeToFit();
    QRectF title = m_titleLabel->frame();
    // Centres the title on whole points. In a header 540 wide, inner starts at 13 and is 514 wide,
    // so a title 80 wide goes to 13 + (257 - 40) = 230 and ends at 310, around the middle at 270.
    title.moveTo(inner.left() + std::round(inner.width() / 2 - title.width() / 2), 11);
    m_titleLabel->setFrame(title);

    m_addPrinterButton->sizeToFit();
    QRectF add = m_addPrinterButton->frame();
    add.moveTo(header.right() - add.width() - HeaderInset, HeaderInset);
    m_addPrinterButton->setFrame(add);

    // Placed from the title's bottom, so a taller title font pushes the segments down. A title 22
    // high ends at 33 and the segments run from 55 to 82, inside the header's 89.
    m_segmentedControl->setFrame(
        QRectF(std::round(header.width() / 2 - inner.width() / 2), title.bottom() + 22, inner.width(), 27));

    // setTop keeps the bottom edge, so the height shrinks with it: bounds 620 high give lists from
    // 89 down, 531 high.
    QRectF lists = view()->bounds();
    lists.setTop(lists.top() + header.height());
    // Reads the members rather than the getters, and skips views not yet loaded, so that a layout
    // pass never creates a list or loads its view.
    for (KRPrintersListViewController *list :
        { static_cast<KRPrintersListViewController *>(m_allPrintersListController.get()),
            m_MSRPrintersListController.get() })
        if (list && list->isViewLoaded())
            list->view()->setFrame(lists);
}

void KRiPadPrintersViewController::changeListViewController(KRSegmentedControl *sender)
{
    if (!sender)
        return;
    // The chosen list comes from its getter, which may create it; the other comes from its member,
    // since a list that was never made needs no hiding.
    KRPrintersListViewController *chosen = nullptr;
    KRPrintersListViewController *other = nullptr;
    switch (sender->selectedSegmentIndex()) {
    case 0:
        chosen = allPrintersListController();
        other = m_MSRPrintersListController.get();
        break;
    case 1:
        chosen = MSRPrintersListController();
        other = m_allPrintersListController.get();
        break;
    default:
        return;
    }
    // The old list goes through its whole disappearance before the new one appears, so the two are
    // not in the sheet together. When there is no print-locations list, showList does nothing and
    // the area below the header stays empty.
    hideList(other);
    showList(chosen);
    // Adding belongs to the all-printers list, so the button goes away with it.
    m_addPrinterButton->setHidden(sender->selectedSegmentIndex() == 1);
    layoutViews();
}

void KRiPadPrintersViewController::showList(KRPrintersListViewController *list)
{
    if (!list)
        return;
    View *listView = list->view();
    // A list already in the sheet gets no second pair of appearance calls; it is only made active
    // again.
    if (listView->superview() != view()) {
        QRectF below = view()->bounds();
        below.setTop(below.top() + HeaderHeight);
        // The frame is set before viewWillAppear, so the list already has its final size when it
        // prepares its content.
        listView->setFrame(below);
        list->viewWillAppear(false);
        view()->addSubview(listView);
        list->viewDidAppear(false);
    }
    list->setActive(true);
}

void KRiPadPrintersViewController::hideList(KRPrintersListViewController *list)
{
    // Checking isViewLoaded first keeps view() from loading a view just to find it is not shown. A
    // list outside any view also gets no disappearance calls.
    if (!list || !list->isViewLoaded() || !list->view()->superview())
        return;
    list->viewWillDisappear(false);
    list->view()->removeFromSuperview();
    list->viewDidDisappear(false);
    list->setActive(false);
}

void KRiPadPrintersViewController::addPrinter()
{
    allPrintersListController()->addPrinter();
}

void KRiPadPrintersViewController::printersManagerCurrentPrinterDidChange(
    GBPrintersManager *, const GBPrinter::Ptr &printer, const GBPrinter::Ptr &oldPrinter, qint32 reason)
{
    // Only a user's choice of a different printer closes the sheet. Going from no printer to A
    // counts as a change; picking A again, or a change with any other reason, leaves the sheet
    // open.
    if (reason != GBPrintersManager::ReasonUser || !printer || (oldPrinter && printer->isEqual(*oldPrinter)))
        return;
    KRPseudoModalViewControllerAdditions::dismissPseudoModalViewControllerAnimated(true);
}
