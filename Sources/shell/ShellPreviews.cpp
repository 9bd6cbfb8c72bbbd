/*
 * Registers previews of the tablet's home screen and builds them on demand.
 * registerShellPreviews() gives the registry sets of names, each with the function that shows
 * them; such a function takes a window and a name and answers false when the name is not one of
 * its own. The home previews go through KRApplicationMain::showHomeScreen() and then drive the
 * resulting controller to the wanted page and orientation. The tiles preview assembles two gadget
 * holders by hand under a bare root controller, so it also has to keep them alive and make their
 * appearance calls itself.
 */
#include "ShellPreviews.h"
#include "Sources/settings/KRCrossPromoViewController.h"
#include "Sources/settings/KRDiagnosticViewController.h"
#include "Sources/settings/KRMSVCrossPromoMonitor.h"
#include "Sources/settings/KRRestrictionsViewController.h"
#include "Sources/settings/KRTonebridgeCrossPromoMonitor.h"
#include "Sources/settings/KRTuneYourAppController.h"
#include "Sources/settings/KRVendloCrossPromoMonitor.h"
#include "Sources/settings/KRWhatsNewPagesViewController.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRContentSourceBase.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
#include "Sources/shell/KRPrinterSelectionGadgetsHolder.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/ui/GBInformationViewController.h"
#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRButton.h"
#include "Sources/ui/KRCellBackgroundView.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRFormattedButton.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRLabelWithCopy.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRProgressBar.h"
#include "Sources/ui/KRProgressCell.h"
#include "Sources/ui/KRProgressView.h"
#include "Sources/ui/KRResizableTableViewCell.h"
#include "Sources/ui/KRSearchViewController.h"
#include "Sources/ui/KRTableViewController.h"
#include "Sources/ui/KRTextSizableTableViewCell.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "Sources/ui/KRViewWithTextAndLabel.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/NavigationBarCustomHeight.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"
#include "Spoolcraft/PrintService/core/GBPaperDescriptionManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintJobState.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Loaders/KRDocumentLoader.h"
#include "documents/Types/KRUTI.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace demo {

using namespace platform::ui;

// The tablet home screen held upright (768 x 1024), on its home page or with the first source open
// on the content page; the landscape variants turn the device after it is shown.
static bool showTabletHomeScreen(Window &window, const QString &name)
{
    if (!name.startsWith(QLatin1String("tablet-home")))
        return false;
    // Idiom, screen size and orientation are set before showHomeScreen() runs, so whatever the
    // home screen reads of them while it is being built is already the upright tablet's.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    platform::Device::current().setMainScreen(QSizeF(768, 1024), 2);
    platform::ui::Application::shared().setDeviceOrientation(1);
    window.setFrame(QRectF(0, 0, 768, 1024));
    KRApplicationMain::showHomeScreen(window);
    // Laid out now, because the content page's frame is read below as a scroll target.
    window.layoutIfNeeded();
    // With another kind of root controller there is nothing to drive further, but the name was
    // still this function's, so the answer stays true.
    auto *home = dynamic_cast<KRiPadHomeScreenController *>(window.rootViewController());
    if (!home)
        return true;
    if (name.startsWith(QLatin1String("tablet-home-content"))) {
        const auto holder = home->homeScreenGadgetsHolder()->homeScreenHolder();
        const auto sources = holder ? holder->contentSourcesHolder() : nullptr;
        // The first source that has a screen to show (one may need what the run lacks).
        if (sources)
            for (const auto &gadget : sources->visibleGadgets()) {
                // A gadget of another kind is not selected, though the check below still runs for
                // it. When no gadget brings up a content controller the loop simply runs out and
                // the home page stays on show.
                if (auto *source = dynamic_cast<KRContentSourceGadget *>(gadget.get()))
                    source->selectSource();
                // Opening a source may leave animations under way; they are brought to their end
                // before the result is looked at.
                platform::ui::Animation::finishAll();
                if (home->gadgetsHolder()->contentController()) {
                    // The page scroll runs on the clock: land on the content page at once.
                    platform::ui::ScrollView *scroll = home->scrollView();
                    // The target is the left edge of the content holder's view. The jump is not
                    // animated, so the call that normally follows the end of a scroll animation is
                    // made by hand on the next line, for the controller to settle on the page.
                    scroll->setContentOffset(QPointF(home->gadgetsHolder()->view()->frame().x(), 0), false);
                    home->scrollViewDidEndScrollingAnimation(scroll);
                    break;
                }
            }
    }
    // Turning comes last and applies to either page: "tablet-home-content-landscape" passes both
    // this test and the one for the content page, so its source is opened upright and the device
    // is turned afterwards.
    if (name.endsWith(QLatin1String("-landscape"))) {
        platform::ui::Application::shared().setDeviceOrientation(3);
        platform::ui::Animation::finishAll();
    }
    window.layoutIfNeeded();
    return true;
}

namespace {

// A source with a tile of its own, for the tiles screen.
class DemoTileContentSource : public KRContentSourceBase
{
public:
    // The image argument is only the middle of a resource name: "photo" gives
    // "Homescreen-button-photo-normal" for the icon and "Homescreen-button-photo-pressed" for the
    // highlighted one.
    DemoTileContentSource(QString title, QString image)
        : m_title(std::move(title))
        , m_image(std::move(image))
    { }
    QString title() const override { return m_title; }
    QImage homeScreenIcon() const override
    {
        return platform::NamedImageCache::imageNamed(QStringLiteral("Homescreen-button-%1-normal").arg(m_image));
    }
    QImage homeScreenIconHighlighted() const override
    {
        return platform::NamedImageCache::imageNamed(QStringLiteral("Homescreen-button-%1-pressed").arg(m_image));
    }

private:
    QString m_title;
    QString m_image;
};

} // namespace

// The same list serves the registration and the test in showGadgetScreen(), so a name added here
// is both offered and accepted.
QStringList gadgetScreenNames()
{
    return { QStringLiteral("tablet-gadgets-sources") };
}

// The grid of four source tiles (the second held selected) over the printer band, as the home
// page places them across the window's width in the current orientation.
bool showGadgetScreen(Window &window, const QString &name)
{
    if (!gadgetScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    auto root = std::make_shared<KRViewController>();
    showRoot(window, root);
    root->view()->setBackgroundColor(Qt::white);
    KRGadgetsHolder::GadgetList tiles;
    const QList<QPair<QString, QString>> sources { { QObject::tr("Photos"), QStringLiteral("photo") },
        { QObject::tr("E-mail"), QStringLiteral("email") }, { QObject::tr("Web"), QStringLiteral("web") },
        { QObject::tr("Cloud"), QStringLiteral("cloud") } };
    // The tiles keep the order of the sources, which is why tiles[1], selected at the end, is the
    // E-mail one.
    for (const auto &source : sources)
        tiles << KRContentSourceGadget::gadgetWithContentSource(
            std::make_shared<DemoTileContentSource>(source.first, source.second));
    // Only the holders' views are added to the root view, so these statics own the holders
    // themselves after the function returns. A later call replaces the pair.
    static std::shared_ptr<KRContentSourcesGadgetsHolder> grid;
    static std::shared_ptr<KRPrinterSelectionGadgetsHolder> band;
    // Qt runs post routines while the application object is being destroyed. Dropping the holders
    // there keeps their views from being destroyed with the other statics, after the application
    // has gone. The routine is added on each call; resetting an empty pointer again does nothing.
    qAddPostRoutine([] {
        grid.reset();
        band.reset();
    });
    grid = KRContentSourcesGadgetsHolder::gadgetsHolderWithGadgets(tiles);
    band = KRPrinterSelectionGadgetsHolder::gadgetsHolder();
    const qreal width = root->view()->bounds().width();
    // The grid ends at 70 + 539 = 609, exactly where the band starts; the band ends at 609 + 170 =
    // 779. A change to one frame has to be carried over to the other.
    grid->view()->setFrame(QRectF(0, 70, width, 539));
    band->view()->setFrame(QRectF(0, 609, width, 170));
    // Both are cast to the common base so that the braced list has a single element type.
    for (const auto &holder :
        { std::static_pointer_cast<KRGadgetsHolder>(grid), std::static_pointer_cast<KRGadgetsHolder>(band) }) {
        root->view()->addSubview(holder->view());
        // No controller passes appearance events on to these holders here, so each one is updated
        // and told that it appears, in the usual order, once its view is in the hierarchy.
        holder->update();
        holder->viewWillAppear(false);
        holder->viewDidAppear(false);
    }
    // As a tap leaves it: pressed, then held while its screen shows.
    const auto selected = std::static_pointer_cast<KRContentSourceGadget>(tiles[1]);
    selected->button()->setHighlighted(true);
    selected->setSelected(true);
    window.layoutIfNeeded();
    return true;
}

} // namespace demo

// The home names are written out twice, once for add() and once for setTabletOnly(), so a new home
// preview has to be entered in both lists. The tiles preview takes its names from
// gadgetScreenNames() both times.
void registerShellPreviews()
{
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("shell"),
        { QStringLiteral("tablet-home"), QStringLiteral("tablet-home-content"), QStringLiteral("tablet-home-landscape"),
            QStringLiteral("tablet-home-content-landscape") },
        &demo::showTabletHomeScreen);
    registry.add(QStringLiteral("shell"), demo::gadgetScreenNames(), &demo::showGadgetScreen);
    registry.setTabletOnly({ QStringLiteral("tablet-home"), QStringLiteral("tablet-home-content"),
        QStringLiteral("tablet-home-landscape"), QStringLiteral("tablet-home-content-landscape") });
    registry.setTabletOnly(demo::gadgetScreenNames());
}
