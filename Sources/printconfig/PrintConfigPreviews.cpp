/*
 * Builds sample print-settings and photo screens in a preview window, each picked by a name. The
 * registration function at the end hands the names and two show functions to the preview registry.
 * A show function returns false for a name it does not know; otherwise it installs the default UI
 * builder, sets up a sample printer, print info or photo as needed, and shows the screen. The
 * tablet demos share a base class that creates the settings in viewDidLoad, while their tabs are
 * selected only in viewDidAppear.
 */
#include "PrintConfigPreviews.h"
#include "Sources/printconfig/GBSettingTableViewController.h"
#include "Sources/printconfig/KRCropView.h"
#include "Sources/printconfig/KRPhotoCropViewController.h"
#include "Sources/printconfig/KRPrintConfigurationButtonTabBarItem.h"
#include "Sources/printconfig/KRPrintConfigurationPageRangeController.h"
#include "Sources/printconfig/KRPrintConfigurationPopoverController.h"
#include "Sources/printconfig/KRPrintConfigurationSettingGroups.h"
#include "Sources/printconfig/KRPrintConfigurationTabBar.h"
#include "Sources/printconfig/KRPrintSettingPageRangeTableViewController.h"
#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "Sources/printconfig/KRPrintSettingsTableViewSection.h"
#include "Sources/printconfig/KRiPadPrintConfigurationViewController.h"
#include "Sources/printconfig/KRiPhonePhotoEditViewController.h"
#include "Sources/printconfig/KRiPhonePrintConfigurationViewController.h"
#include "Sources/printers/KRAddPrinterController.h"
#include "Sources/printers/KRAllPrintersListGuidanceViewController.h"
#include "Sources/printers/KRAllPrintersListViewController.h"
#include "Sources/printers/KRHomePrinterCell.h"
#include "Sources/printers/KRPrinterCellFactory.h"
#include "Sources/printers/KRPrinterSelectionButton.h"
#include "Sources/printers/KRPrintersListSearchBar.h"
#include "Sources/printers/KRPrintersListSearchViewController.h"
#include "Sources/printers/KRRefreshCell.h"
#include "Sources/printers/KRiPadHomePrinterSelectionButton.h"
#include "Sources/printers/PrintersPreviewSupport.h"
#include "Sources/settings/KRCrossPromoViewController.h"
#include "Sources/settings/KRDiagnosticViewController.h"
#include "Sources/settings/KRMSVCrossPromoMonitor.h"
#include "Sources/settings/KRRestrictionsViewController.h"
#include "Sources/settings/KRTonebridgeCrossPromoMonitor.h"
#include "Sources/settings/KRTuneYourAppController.h"
#include "Sources/settings/KRVendloCrossPromoMonitor.h"
#include "Sources/settings/KRWhatsNewPagesViewController.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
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
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Loaders/KRDocumentLoader.h"
#include "documents/Types/KRUTI.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace demo {

using namespace platform::ui;

// A printer on the local network offering the usual papers, on which every setting may change.
class SettingsDemoPrintService : public PreviewPrintService<SettingsDemoPrintService>
{
public:
    QString name() const override { return QStringLiteral("Model S"); }
    QString serialNumber() const override { return QStringLiteral("SETTINGS-1"); }
    QString humanReadableName() const override { return QObject::tr("Office Inkjet"); }
    bool isAvailable() const override { return true; }
    bool isReady() const override { return true; }
    bool isAddedManually() const override { return true; }
    std::optional<QStringList> namesOfChangeableSettings() const override
    {
        return QStringList { "numberOfCopies", "colorMode", "paper-option", "media", "quality", "selectedPageRange",
            "duplex-mode", "paperSource", "orientation" };
    }

protected:
    // A name the manager has no paper for is skipped, so the list may hold fewer than the four
    // papers asked for, in the order of the names.
    std::optional<QList<GBPaper>> buildAvailablePapers() override
    {
        QList<GBPaper> papers;
        const auto &descriptions = GBPaperDescriptionManager::defaultManager();
        for (const char *name : { "na-letter", "iso-a4", "photo-4x6-10x15", "photo-5x7-13x18" })
            if (const auto paper = descriptions.genericPaperNamed(QString::fromLatin1(name)))
                papers << *paper;
        return papers;
    }
};

// The phone print-settings screen over a sample document print info, with its optional rows shown; or the value
// screen of its colour row pushed over it.
bool showPrintSettingsScreen(Window &window, const QString &name)
{
    // A false result leaves the window untouched and lets showPrintConfigurationScreen try the
    // next function.
    if (name != QLatin1String("print-settings") && name != QLatin1String("print-settings-value"))
        return false;
    installDefaultBuilder();
    // The controller receives the manager's bare address and is still on screen after this
    // function returns, so the manager is static. It is shared by later showings, which replace
    // its current printer.
    static GBPrintersManager settingsDemoManager;
    const auto printer = GBPrinter::printerWithPrintService(std::make_shared<SettingsDemoPrintService>());
    settingsDemoManager.setCurrentPrinter(printer);
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    // The print info and the manager are given the same printer object, so the settings screen
    // sees one printer whichever of the two it asks.
    info->setPrinter(printer);
    info->setDocumentPageCount(12);
    // The pair is a zero-based start and a length, as in the tablet page-range demo where { 2, 5 }
    // is pages 3 to 7. Here { 1, 4 } selects pages 2 to 5 of the 12.
    info->selectPagesInRange({ 1, 4 });
    info->setNumberOfCopies(2);
    auto settings = std::make_shared<KRiPhonePrintConfigurationViewController>(info, &settingsDemoManager);
    settings->setConfigurationOptions(15);
    auto navigation = std::make_shared<KRNavigationController>(settings);
    showRoot(window, navigation);
    // The section is opened without animation once the screen is shown, and the reload below then
    // makes the table read its rows again with the section open.
    settings->printSettingsTableViewSection()->setDisclosed(true, false);
    settings->tableView()->reloadData();
    if (name == QLatin1String("print-settings-value")) {
        // The titles are optional. Without them the value screen gets an empty map, just as it
        // gets an empty list when the colour setting has no available values.
        const auto titles = info->localizedSettingValues();
        auto colours = std::make_shared<GBSettingTableViewController>(info, QStringLiteral("colorMode"),
            info->availableValuesForPrintSetting(QStringLiteral("colorMode")).value_or(QVariantList()),
            titles ? titles->value(QStringLiteral("colorMode")).toMap() : QVariantMap());
        colours->setTitle(info->localizedSettingNames()->value(QStringLiteral("colorMode")).toString());
        // The settings screen is told of the value screen before the push, as it is the one that
        // passes a new print info on to it.
        settings->setSettingViewController(colours);
        navigation->pushViewController(colours, false);
    }
    return true;
}

// A simple line icon for a setting of the print-settings bar, drawn in the colour given.
QImage printConfigDemoIcon(int kind, const QColor &ink)
{
    // The image is 60 by 60 pixels with a ratio of 2, so the painter works in a 30 by 30 square.
    // The coordinates below are in that square: the copies icon, for example, reaches from 5 to 23
    // across and 5 to 27 down.
    QImage image(QSize(60, 60), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage has undefined pixels, so it must be cleared before line art is drawn on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case 0: // copies
        p.drawRect(QRectF(9, 5, 14, 18));
        p.drawRect(QRectF(5, 9, 14, 18));
        break;
    case 1: // paper size
        p.drawRect(QRectF(8, 4, 14, 20));
        p.drawLine(QPointF(11, 9), QPointF(19, 9));
        p.drawLine(QPointF(11, 13), QPointF(19, 13));
        break;
    case 2: // orientation
        p.drawRect(QRectF(4, 9, 22, 14));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
        // arc starts at 30 degrees and spans 120, ending at 150, so it bends over the top of the
        // page.
        p.drawArc(QRectF(10, 3, 12, 12), 30 * 16, 120 * 16);
        break;
    // Any number other than 0, 1 and 2 ends up here, so a new icon needs its own case.
    default: // pages
        p.drawRect(QRectF(5, 6, 9, 12));
        p.drawRect(QRectF(16, 6, 9, 12));
        p.drawLine(QPointF(8, 24), QPointF(22, 24));
        break;
    }
    return image;
}

// Returns the item it was given, so that calls can be nested in a list of items. The icon is drawn
// twice, in grey for the normal state and in blue for the highlighted one.
KRPrintSettingTabBarItemBase *printConfigDemoItem(KRPrintSettingTabBarItemBase *item, int kind, const QString &title)
{
    item->titleLabel()->setText(title);
    item->imageView()->setImage(printConfigDemoIcon(kind, QColor(77, 77, 77)));
    item->imageView()->setHighlightedImage(printConfigDemoIcon(kind, QColor(54, 148, 212)));
    return item;
}

// The tablet print-settings bar along the bottom of a blank preview, with a settings group open in its popover.
class PrintConfigBarDemo : public ViewController
{
public:
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        view()->setBackgroundColor(QColor(214, 216, 220));
        const QRectF b = view()->bounds();
        // Half the width less 170 centres the 340-wide sheet: in a view 1024 wide it runs from 342
        // to 682.
        auto *sheet = new View(QRectF(b.width() / 2 - 170, 80, 340, 440));
        sheet->setBackgroundColor(Qt::white);
        view()->addSubview(sheet);
        m_bar = new KRPrintConfigurationTabBar(QRectF(0, b.height() - 60, b.width(), 60));
        m_bar->setBackgroundColor(QColor(247, 247, 247));
        // The flexible top margin keeps the bar at the bottom edge when the view changes height,
        // and the flexible width keeps it as wide as the view.
        m_bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
        auto *copies = KRPrintConfigurationTabBarItem::tabBarItem<KRNumberOfCopiesPrintSettingTabBarItem>();
        // The returned pointer is of the base type, so it is dropped here: the number of copies is
        // set through the derived pointer.
        printConfigDemoItem(copies, 0, QObject::tr("Copies"));
        copies->setNumberOfCopies(2);
        auto *paper = printConfigDemoItem(
            KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>(), 1, QObject::tr("Paper"));
        // The Done item with the margins the settings' root controller gives it.
        auto *done = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintConfigurationDoneTabBarItem>();
        done->setContentInsets(QMarginsF(14, 0, 14, 0));
        auto *fixed = KRPrintConfigurationTabBarItem::fixedSpaceTabBarItem();
        fixed->setWidth(90);
        // Positions matter, since spaces and separators count as items too: 0 fixed space, 1
        // flexible space, 2 copies, 3 separator, 4 paper, 5 separator, 6 orientation, 7 flexible
        // space, 8 Done. Inserting an item before the paper one means changing the index 4 both in
        // the selection below and in viewDidAppear.
        m_bar->setItems({ fixed, KRPrintConfigurationTabBarItem::flexibleSpaceTabBarItem(), copies,
            KRPrintConfigurationTabBarItem::separatorTabBarItem(), paper,
            KRPrintConfigurationTabBarItem::separatorTabBarItem(),
            printConfigDemoItem(KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>(), 2,
                QObject::tr("Orientation")),
            KRPrintConfigurationTabBarItem::flexibleSpaceTabBarItem(), done });
        view()->addSubview(m_bar);
        // The widths the first pass worked out apply on the second.
        m_bar->setNeedsLayout();
        m_bar->layoutIfNeeded();
        // Item 4 is the paper item, the one the popover is later attached to.
        m_bar->selectItemAtIndex(4);
    }
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        // The view can appear more than once; the popover is built and presented only the first
        // time.
        if (m_popover)
            return;
        auto *group = new KRPrintConfigurationTabBar();
        group->setShouldConstrainMaxItemWidth(false);
        group->setItems(
            { printConfigDemoItem(
                  KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>(), 1, QObject::tr("Letter")),
                printConfigDemoItem(
                    KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>(), 1, QObject::tr("A4")),
                printConfigDemoItem(KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>(), 1,
                    QObject::tr("4x6 in")),
                printConfigDemoItem(KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>(), 1,
                    QObject::tr("5x7 in")) });
        // Item 1 is A4. This bar has no spaces or separators, so its indexes simply follow the
        // papers.
        group->selectItemAtIndex(1);
        // The member keeps the popover controller alive after this method returns; a local pointer
        // would release it at once.
        m_popover = std::make_shared<KRPrintConfigurationTabBarPopoverController>(group);
        KRTabBarItem *paper = m_bar->items()[4];
        // The item's bounds are in its own coordinates, while the popover is placed in the
        // controller's view, so the rectangle is converted first.
        m_popover->presentHintFromRect(paper->convertRectToView(paper->bounds(), view()), view(), false);
    }

private:
    KRPrintConfigurationTabBar *m_bar = nullptr;
    std::shared_ptr<KRPrintConfigurationTabBarPopoverController> m_popover;
};

bool showPrintConfigScreen(Window &window, const QString &name)
{
    if (name == QLatin1String("page-range")) {
        installDefaultBuilder();
        // As the settings screen registers it.
        MPUIManager::sharedManager().setUIBuilder(
            KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(KRUIBuilder::currentDeviceIdiom()),
            &KRPrintSettingPageRangeTableViewController::staticMetaObject);
        // Being static, the print info outlives this call. Each showing replaces it with a fresh
        // default one, so page choices made in an earlier showing do not carry over.
        static std::shared_ptr<GBPrintInfo> info;
        info = GBPrintInfo::defaultEverydayProfilePrintInfo();
        info->setDocumentPageCount(12);
        // Start 2 and length 5, counted from zero: pages 3 to 7 of the 12.
        info->selectPagesInRange({ 2, 5 });
        // An empty table screen lies at the bottom of the stack, so the page-range screen is
        // pushed over something and can go back to it.
        auto settings = std::make_shared<KRTableViewController>(1);
        settings->setTitle(QObject::tr("Settings"));
        auto navigation = std::make_shared<KRNavigationController>(settings);
        showRoot(window, navigation);
        auto screen = std::make_shared<KRPrintSettingPageRangeTableViewController>(info);
        navigation->pushViewController(screen, false);
        // The layout is forced now, because the range cell is asked for straight away and not on a
        // later pass of the event loop.
        window.layoutIfNeeded();
        // Rows count from zero, so this is the fourth row of the first section. If the screen
        // returns another kind of cell there, the cast gives null and no field takes the focus.
        if (auto *range = dynamic_cast<KREditRangeCell *>(
                screen->cellForRowAtIndexPath(screen->tableView(), IndexPath::forRow(3, 0))))
            range->becomeFirstResponder();
        return true;
    }
    if (name == QLatin1String("print-settings-bar")) {
        installDefaultBuilder();
        showRoot(window, std::make_shared<PrintConfigBarDemo>());
        return true;
    }
    return false;
}

// The tablet print settings over the sample printer filling the screen, as the tablet preview holds them.
class TabletSettingsDemo : public ViewController, public KRPrintConfigurationViewControllerDataSource
{
public:
    std::optional<bool> isContentValid() override { return true; }

protected:
    // The settings over the manager, the sample printer current; the print info set up further by configure.
    void loadSettings(GBPrintersManager &manager, const std::function<void(GBPrintInfo &)> &configure)
    {
        const auto printer = GBPrinter::printerWithPrintService(std::make_shared<SettingsDemoPrintService>());
        manager.setCurrentPrinter(printer);
        m_info = GBPrintInfo::defaultEverydayProfilePrintInfo();
        m_info->setPrinter(printer);
        configure(*m_info);
        m_settings = std::make_shared<KRiPadPrintConfigurationViewController>(m_info, &manager);
        // The data source is set before view() is first called below, as that call is what loads
        // the settings' view.
        m_settings->setDataSource(this);
        m_settings->setConfigurationOptions(1);
        View *settingsView = m_settings->view();
        settingsView->setFrame(view()->bounds());
        settingsView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(settingsView);
    }
    // The settings told they are shown; their root.
    KRPrintConfigurationRootController *showSettings()
    {
        m_settings->viewWillAppear(false);
        m_settings->viewDidAppear(false);
        return m_settings->rootController();
    }
    // The root's tab of the item selected.
    template <class Item> static void selectTab(KRPrintConfigurationRootController *root, const Item &item)
    {
        KRPrintConfigurationTabBar *bar = root->toolbar();
        const auto &items = bar->items();
        // The bar selects by position, so the item is looked up in the bar's full list, spaces and
        // separators included: an item found third gives index 2. If it is not in the list, the
        // selection stays as it was.
        const auto it = std::find(items.begin(), items.end(), item);
        if (it != items.end())
            bar->selectItemAtIndex(quint64(it - items.begin()));
    }

    std::shared_ptr<GBPrintInfo> m_info;
    std::shared_ptr<KRiPadPrintConfigurationViewController> m_settings;
};

// The tablet print settings over a sample preview area: the paper group open with its size grid over
// the preview, or the copies list open.
class TabletPrintSettingsDemo : public TabletSettingsDemo
{
public:
    explicit TabletPrintSettingsDemo(bool copies)
        : m_copies(copies)
    { }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        // Each tablet demo has a static manager of its own, so setting the current printer in one
        // does not disturb another.
        static GBPrintersManager tabletDemoManager;
        // This creates m_settings, so it has to come before the holder view is used.
        loadSettings(tabletDemoManager, [](GBPrintInfo &info) { info.setNumberOfCopies(3); });
        // The preview's page in the holder.
        View *holder = m_settings->holderView();
        // The page is 400 wide and starts 200 left of the holder's middle. The flexible side
        // margins share any later change of width, which keeps it centred.
        auto *page = new View(QRectF(holder->bounds().width() / 2 - 200, 40, 400, 520));
        page->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
        page->setBackgroundColor(Qt::white);
        holder->addSubview(page);
    }

    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        KRPrintConfigurationRootController *root = showSettings();
        const auto available = root->availableConfiqurationControllers();
        for (qsizetype i = 0; i < available.size(); ++i) {
            // The copies controller is recognised by identity, as the root hands out that very
            // object, and the paper controller by its type. The order and number of available
            // controllers therefore do not matter here.
            const bool copies = available[i].get() == root->numberOfCopiesController();
            const bool paper = dynamic_cast<KRPrintConfigurationPaperController *>(available[i].get()) != nullptr;
            // The flag decides which of the two controllers is opened; the rest are passed over.
            if ((m_copies && copies) || (!m_copies && paper)) {
                selectTab(root, available[i]->tabBarItem());
                // The paper group has a bar of its own, and its first sub-tab is opened after the
                // group's tab. The copies controller needs no such second step.
                if (paper)
                    if (auto *group = dynamic_cast<KRPrintConfigurationGroupController *>(available[i].get()))
                        group->toolbar()->selectItemAtIndex(0);
            }
        }
    }

private:
    bool m_copies;
};

bool showTabletPrintSettingsScreen(Window &window, const QString &name)
{
    if (name != QLatin1String("tablet-print-settings") && name != QLatin1String("tablet-print-settings-copies"))
        return false;
    installDefaultBuilder();
    // Both names share one demo class; the comparison yields true for the copies name and false
    // for the other.
    showRoot(window, std::make_shared<TabletPrintSettingsDemo>(name == QLatin1String("tablet-print-settings-copies")));
    return true;
}

bool showPrintSettingsEmailScreen(platform::ui::Window &window, const QString &name)
{
    if (name != QLatin1String("print-settings-email"))
        return false;
    installDefaultBuilder();
    static GBPrintersManager emailDemoManager;
    const auto printer = GBPrinter::printerWithPrintService(std::make_shared<SettingsDemoPrintService>());
    emailDemoManager.setCurrentPrinter(printer);
    // The sample printer stands for a cloud printer with its own address.
    const QString identifier = printer->identifier();
    // The hooks are reached by reference and stay set after this function returns, so the lambdas
    // hold the identifier by value. They match on it: every other printer is reported as not being
    // a cloud printer and gets an empty address. They are set before the settings screen is built,
    // so that it finds them in place.
    auto &hooks = GBPrinterKinds::hooks();
    hooks.isCloudPrintPrinter = [identifier](const GBPrinter &p) { return p.identifier() == identifier; };
    hooks.email = [identifier](const GBPrinter &p) {
        return p.identifier() == identifier ? QStringLiteral("office.inkjet@print.example") : QString();
    };
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    info->setPrinter(printer);
    auto settings = std::make_shared<KRiPhonePrintConfigurationViewController>(info, &emailDemoManager);
    settings->setConfigurationOptions(15);
    showRoot(window, std::make_shared<KRNavigationController>(settings));
    settings->tableView()->reloadData();
    return true;
}

// The tablet print settings of a ten-page document with pages 3 to 7 chosen, the page-range group open on its
// multiple sub-tab over the preview area.
class TabletPageRangeDemo : public TabletSettingsDemo
{
public:
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        static GBPrintersManager pageRangeDemoManager;
        loadSettings(pageRangeDemoManager, [](GBPrintInfo &info) {
            // The page count is given before the range, and the range fits inside it: start 2 and
            // length 5 take the zero-based pages 2 to 6 out of 0 to 9.
            info.setDocumentPageCount(10);
            info.selectPagesInRange({ 2, 5 });
        });
    }

    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        KRPrintConfigurationRootController *root = showSettings();
        for (const auto &child : root->availableConfiqurationControllers()) {
            // The cast picks out the page-range controller and yields null for the others, which
            // are skipped.
            auto *group = dynamic_cast<KRPrintConfigurationPageRangeController *>(child.get());
            if (!group)
                continue;
            selectTab(root, group->tabBarItem());
            // The sub-tab is chosen after the group's own tab, so the group is already open; index
            // 1 is its second sub-tab.
            group->toolbar()->selectItemAtIndex(1);
        }
    }
};

bool showTabletPageRangeScreen(platform::ui::Window &window, const QString &name)
{
    if (name != QLatin1String("tablet-page-range"))
        return false;
    installDefaultBuilder();
    showRoot(window, std::make_shared<TabletPageRangeDemo>());
    return true;
}

namespace {

// A landscape to crop: sky, sun, hills and a lake.
QImage photoToolsSamplePhoto()
{
    // The pixels start out undefined, but the sky fill below covers the whole image, so no
    // separate clearing is needed.
    QImage photo(1200, 800, QImage::Format_RGB32);
    QPainter p(&photo);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient ends at a height of 500; below that Qt goes on with the last colour, down to
    // the bottom at 800.
    QLinearGradient sky(0, 0, 0, 500);
    sky.setColorAt(0, QColor(90, 150, 215));
    sky.setColorAt(1, QColor(200, 225, 245));
    p.fillRect(photo.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 90));
    p.drawEllipse(QPointF(860, 190), 80, 80);
    p.setBrush(QColor(95, 140, 80));
    // Both hills reach past the edges of the photo, and the painter clips them. This one spans
    // heights 420 to 1020, so only its upper part shows.
    p.drawEllipse(QRectF(-200, 420, 900, 600));
    p.setBrush(QColor(70, 120, 65));
    p.drawEllipse(QRectF(450, 470, 1000, 600));
    p.setBrush(QColor(70, 130, 180));
    // The lake is painted last to cover the feet of the hills. It starts at 660 and is 140 high,
    // which ends it exactly at the bottom edge of 800.
    p.drawRect(QRectF(0, 660, 1200, 140));
    return photo;
}

} // namespace

// This list both registers the names and guards showPhotoToolsScreen. A name added here without a
// branch of its own there opens the photo editor.
QStringList photoToolsScreenNames()
{
    return { QStringLiteral("tablet-photo-crop"), QStringLiteral("photo-edit") };
}

bool showPhotoToolsScreen(platform::ui::Window &window, const QString &name)
{
    if (!photoToolsScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    auto info = GBPrintInfo::defaultPrintInfoForPresetCategory(QStringLiteral("photo"));
    if (name == QLatin1String("tablet-photo-crop")) {
        // The free crop, with a crop a little inside the photo.
        auto crop = std::make_shared<KRPhotoCropViewController>(photoToolsSamplePhoto(), 0);
        showRoot(window, crop);
        // QMarginsF takes left, top, right and bottom. Read as fractions of the 1200 by 800 photo,
        // these leave 65 percent of the width and 70 percent of the height, a crop of 780 by 560.
        crop->cropView()->setCropEdge(QMarginsF(0.2, 0.12, 0.15, 0.18));
        // The frames are worked out again after the crop edge has changed, so the subviews follow
        // the new crop.
        crop->setupSubviewsFrames();
        return true;
    }
    auto start = std::make_shared<ViewController>();
    auto navigation = std::make_shared<NavigationController>(start);
    showRoot(window, navigation);
    const QImage photo = photoToolsSamplePhoto();
    // The editor gets a reduced copy as well as the full photo. Both 1200 by 800 and 600 by 400
    // have the ratio 3 to 2, so the copy fills the target size exactly.
    auto editor = std::make_shared<KRiPhonePhotoEditViewController>(
        photo.scaled(600, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation), photo, info, QSizeF(300, 300));
    editor->setOriginalViewScaleFactor(1);
    navigation->pushViewController(editor, false);
    // The photo is set up on the main loop and reported loaded a moment later; then the tools show.
    processEventsUntil([&] { return editor->didLoadImage(); }, 2000);
    // The outcome of the wait is not looked at: true means that the name was known and its screen
    // was put up.
    return true;
}

namespace {

bool showPrintConfigurationScreen(Window &window, const QString &name)
{
    // The chain stops at the first function that knows the name, so just one screen is built. If
    // none knows it, the result is false.
    return showPrintSettingsScreen(window, name) || showPrintConfigScreen(window, name)
        || showTabletPrintSettingsScreen(window, name) || showPrintSettingsEmailScreen(window, name)
        || showTabletPageRangeScreen(window, name);
}

} // namespace

} // namespace demo

// The names must match the strings compared in the show functions letter for letter, since those
// comparisons alone decide what is built. A new settings screen needs its name in this list and a
// branch in one of the functions behind showPrintConfigurationScreen.
void registerPrintConfigPreviews()
{
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("printconfig"),
        { QStringLiteral("print-settings"), QStringLiteral("print-settings-value"), QStringLiteral("page-range"),
            QStringLiteral("print-settings-bar"), QStringLiteral("tablet-print-settings"),
            QStringLiteral("tablet-print-settings-copies"), QStringLiteral("print-settings-email"),
            QStringLiteral("tablet-page-range") },
        &demo::showPrintConfigurationScreen);
    // The photo screens go under the same group name as the settings screens but have a show
    // function of their own.
    registry.add(QStringLiteral("printconfig"), demo::photoToolsScreenNames(), &demo::showPhotoToolsScreen);
    // The crop screen is on phones too; the settings' tablet form is not.
    registry.setTabletOnly({ QStringLiteral("tablet-print-settings"), QStringLiteral("tablet-print-settings-copies"),
        QStringLiteral("tablet-page-range") });
}
