/*
 * Puts one named screen of the application into a window, filled with made-up data, so that it can
 * be shown without real printers, accounts or services. showScreen checks the name against
 * screenNames and then offers it to the blocks in turn; a block answers true once it has shown the
 * screen. The ORVIO_HAS switches choose the blocks, for the list and the dispatch alike. Many
 * screens set process-wide state first, such as factories, hooks, default managers and the look,
 * and then serve the event loop until background work has settled or a time limit has passed.
 */
#include "DemoScreen.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRButton.h"
#include "Sources/ui/KRCellBackgroundView.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRFormattedButton.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRLabelWithCopy.h"
#include "Sources/ui/KRLinkLabel.h"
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
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/NavigationBarCustomHeight.h"

#ifdef ORVIO_HAS_SHELL
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/ui/KRNavigationController.h"
#endif

#ifdef ORVIO_HAS_SHELL
#include "Sources/settings/KRDiagnosticViewController.h"
#include "Sources/settings/KRRestrictionsViewController.h"
#include "Sources/settings/KRTuneYourAppController.h"
#include "Sources/settings/KRWhatsNewPagesViewController.h"
#include "Sources/ui/GBInformationViewController.h"
#endif

#ifdef ORVIO_HAS_JOBS
#include "Sources/jobs/KRiPhonePrintProgressBars.h"
#include "Sources/jobs/KRiPhonePrintProgressController.h"
#include "Spoolcraft/PrintService/core/GBPrintJobState.h"
#endif

#ifdef ORVIO_HAS_PREVIEW
#include "Sources/preview/GBImagePreviewView.h"
#include "Sources/preview/KRComplexContentPreviewController.h"
#include "Sources/preview/KRPreviewHolderListController.h"
#include "Sources/preview/KRPreviewHolderPDFController.h"
#include "Sources/preview/KRPreviewHolderRemoteDocumentController.h"
#include "Sources/preview/KRPreviewHolderSpooledDocumentController.h"
#include "Sources/preview/KRContentPreviewHolderController.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Loaders/KRDocumentLoader.h"
#include "documents/Types/KRUTI.h"
#include "foundation/KRFile.h"
#include <QtCore/QElapsedTimer>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#endif
#ifdef ORVIO_HAS_PRINTERS
#include "Sources/printers/KRHomePrinterCell.h"
#include "Sources/printers/KRPrinterCellFactory.h"
#include "Sources/printers/KRPrinterSelectionButton.h"
#include "Sources/printers/KRPrintersListSearchBar.h"
#include "Sources/printers/KRRefreshCell.h"
#include "Sources/printers/KRiPadHomePrinterSelectionButton.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "platform/ui/ScrollView.h"
#endif
#ifdef ORVIO_HAS_PRINTERS
#include "Sources/printers/KRAllPrintersListViewController.h"
#include "Sources/printers/KRPrintersListSearchViewController.h"
#endif
#ifdef ORVIO_HAS_SHELL
#include "Sources/settings/KRCrossPromoViewController.h"
#include "Sources/settings/KRMSVCrossPromoMonitor.h"
#include "Sources/settings/KRTonebridgeCrossPromoMonitor.h"
#include "Sources/settings/KRVendloCrossPromoMonitor.h"
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
#include "Sources/printconfig/GBSettingTableViewController.h"
#include "Sources/printconfig/KRPrintSettingsTableViewSection.h"
#include "Sources/printconfig/KRiPhonePrintConfigurationViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Spoolcraft/PrintService/core/GBPaperDescriptionManager.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#endif

#ifdef ORVIO_HAS_PRINTCONFIG
#include "Sources/printconfig/KRPrintConfigurationSettingGroups.h"
#include "Sources/printconfig/KRiPadPrintConfigurationViewController.h"
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
#include "Sources/printconfig/KRPrintConfigurationButtonTabBarItem.h"
#include "Sources/printconfig/KRPrintConfigurationPopoverController.h"
#include "Sources/printconfig/KRPrintConfigurationTabBar.h"
#include "Sources/printconfig/KRPrintSettingPageRangeTableViewController.h"
#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "Sources/ui/KRNavigationController.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include <QtGui/QPainter>
#endif
#ifdef ORVIO_HAS_PRINTERS
#include "Sources/printers/KRAddPrinterController.h"
#include "Sources/printers/KRAllPrintersListGuidanceViewController.h"
#include "Sources/ui/KRNavigationController.h"
#endif

#include "platform/NamedImageCache.h"
#ifdef ORVIO_HAS_SHELL
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/ui/KRButton.h"
#include "platform/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ScrollView.h"
#endif
#ifdef ORVIO_HAS_WEB
namespace demo {
// The browser on a page of the run's own (the block at the end of the file).
QStringList webScreenNames();
// The block functions share one contract: the name is compared with the block's own list first,
// and a name that is not on it gives false with the window and the shared state untouched.
// showScreen relies on this when it offers a name to one block after the other.
bool showWebScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_PHOTOS
namespace demo {
// The photos source over a picture folder made for the run (the block at the end of the file).
QStringList photosScreenNames();
bool showPhotosScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_EMAIL
namespace demo {
// The add-account list and the account settings screen (the block at the end of the file).
QStringList emailScreenNames();
bool showEmailScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_EMAIL
namespace demo {
// The accounts list and the mailboxes screen over a demonstration client (the block at the end of the file).
QStringList emailAccountsScreenNames();
bool showEmailAccountsScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
namespace demo {
// The phone print settings of a cloud printer with its e-mail section (the block at the end of the file).
bool showPrintSettingsEmailScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_MESSAGES
namespace demo {
// A message of fixture files on the shared message screen (the block at the end of the file).
QStringList messageScreenNames();
bool showMessageScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
namespace demo {
// The tablet page-range details of a ten-page document (the block at the end of the file).
bool showTabletPageRangeScreen(platform::ui::Window &window, const QString &name);

// The photo crop screen (tablet) and the phone photo editor (the block at the end of the file).
QStringList photoToolsScreenNames();
bool showPhotoToolsScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_PRINTERS
namespace demo {
// The print-locations list and its map (the block at the end of the file).
QStringList printLocationsScreenNames();
bool showPrintLocationsScreen(platform::ui::Window &window, const QString &name);

// The printers screens and the printer info button (the block at the end of the file).
QStringList printerSelectionScreenNames();
bool showPrinterSelectionScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_SHELL
namespace demo {
// The tablet home page's source tiles and printer band alone (the block at the end of the file).
QStringList gadgetScreenNames();
bool showGadgetScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_CLOUDPRINT
namespace demo {
// The sign-in steps and the settings' account section (the block at the end of the file).
QStringList activationScreenNames();
bool showActivationScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
namespace demo {
// The cloud provider picker, accounts list and folder browser on made-up storages (the block at
// the end of the file).
QStringList cloudScreenNames();
bool showCloudScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
namespace demo {
// The Box folder browser on a Box storage that answers from made-up listings (the block at the
// end of the file).
QStringList boxCloudScreenNames();
bool showBoxCloudScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
namespace demo {
// The notes storage's notebooks on a storage that answers from made-up listings (the block at the
// end of the file).
QStringList evernoteCloudScreenNames();
bool showEvernoteCloudScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
namespace demo {
// One note on the note screen, rendered from made-up content (the block at the end of the file).
QStringList evernoteScreenNames();
bool showEvernoteScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
namespace demo {
// The social network's album list and photo grid on made-up albums (the block at the end of
// the file).
QStringList facebookScreenNames();
bool showFacebookScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_PREVIEW
namespace demo {
// One photo in the preview screen's photo holder (the block at the end of the file).
QStringList photoHolderScreenNames();
bool showPhotoHolderScreen(platform::ui::Window &window, const QString &name);
// Waits until the factory's photo holder shows its photo; nothing for other holders.
void waitForPhotoHolder(const std::shared_ptr<KRPreviewHolderController> &holder);
// The phone preview of a photo, in full screen and with the sign-in alert (the block at the end of the file).
QStringList phonePreviewScreenNames();
// False can also mean that the phone preview could not be made for a listed name; showScreen then
// goes on to the screens after it.
bool showPhonePreviewScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_PRINTLOCATIONS
namespace demo {
// A print location's map callout and its info sections (the block at the end of the file).
QStringList printLocationCalloutScreenNames();
bool showPrintLocationCalloutScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_JOBS
namespace demo {
// A running job's details (the block at the end of the file).
QStringList jobDetailScreenNames();
// False also when no details screen exists for the made-up record; the window keeps its root in
// that case, because the root is set after the screen has been obtained.
bool showJobDetailScreen(platform::ui::Window &window, const QString &name);
// The job history list, the pending-jobs badges and the running-job strip (the block at the end
// of the file).
QStringList jobNotificationsScreenNames();
bool showJobNotificationsScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_PREVIEW
// photo row and PDF pages
namespace demo {
// Several photos in a swipeable row and a PDF's pages with their badge (the block at the end of
// the file).
QStringList photoRowScreenNames();
bool showPhotoRowScreen(platform::ui::Window &window, const QString &name);
// A four-page report PDF in the private temporary folder; its path.
QString writePhotoRowDemoPDF();
} // namespace demo
#endif
#ifdef ORVIO_HAS_PREVIEW
namespace demo {
// web-rendered documents: a text file in the web view, the preview-required screen and the
// no-preview view (the block at the end of the file).
QStringList webDocumentScreenNames();
bool showWebDocumentScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_JOBS
namespace demo {
// The tablet progress screen, its ends and its job-details panel, and the phone print-location
// job screen (the block at the end of the file).
QStringList tabletProgressScreenNames();
bool showTabletProgressScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_EMAIL
namespace demo {
// The messages list, its search and the message screen over a client in memory (the block at the
// end of the file).
QStringList emailMessagesScreenNames();
bool showEmailMessagesScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
namespace demo {
// The Dropbox folder browser on a Dropbox storage that answers from made-up listings (the block
// at the end of the file).
QStringList dropboxCloudScreenNames();
bool showDropboxCloudScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
namespace demo {
// The Google Drive folder browser on a Drive storage that answers from made-up listings (the
// block at the end of the file).
QStringList googleDriveScreenNames();
bool showGoogleDriveScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_PREVIEW
namespace demo {
// sheet choice: a workbook on the tab-selection screen of the idiom (the block at the end of the
// file).
QStringList tabSelectionScreenNames();
bool showTabSelectionScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_PREVIEW
namespace demo {
// The tablet preview with a photo and with PDF pages, and its printers sheet (the block at the end
// of the file).
QStringList tabletPreviewScreenNames();
bool showTabletPreviewScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_SETTINGSAPP
namespace demo {
// A document another program handed over: its preview on phones, its column beside the preview on
// tablets (the block at the end of the file).
QStringList openInScreenNames();
// False also when the content-source registry makes no source for the class name; by then the
// window already has an empty root screen.
bool showOpenInScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#ifdef ORVIO_HAS_SETTINGSAPP
namespace demo {
// The application settings, signed out and signed in (the block at the end of the file).
QStringList applicationSettingsScreenNames();
bool showApplicationSettingsScreen(platform::ui::Window &window, const QString &name);
} // namespace demo
#endif
#include "platform/ui/ImageView.h"

#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace demo {

using namespace platform::ui;

namespace {

// One row's detail: a label, a text field, a switch and a button.
class DetailController : public ViewController
{
public:
    // The name is kept besides becoming the title, because the label that shows it is made later,
    // in viewDidLoad.
    explicit DetailController(const QString &name)
        : m_name(name)
    {
        setTitle(name);
    }

    // Builds the widgets and hands each one to the root view; the plain pointers are kept so that
    // viewWillLayoutSubviews can place them. No frames are given here, since the layout pass works
    // them out from the width the view has by then.
    void viewDidLoad() override
    {
        View *root = view();
        root->setBackgroundColor(QColor(239, 239, 244));
        m_label = new Label;
        m_label->setText(QObject::tr("%1 is ready.").arg(m_name));
        m_label->setFont(Font::systemFont(17));
        m_label->setAutoresizingMask(FlexibleWidth);
        root->addSubview(m_label);
        m_field = new TextField;
        m_field->setBorderStyle(TextField::BorderStyle::RoundedRect);
        m_field->setPlaceholder(QObject::tr("Copies"));
        m_field->setAutoresizingMask(FlexibleWidth);
        root->addSubview(m_field);
        m_switchLabel = new Label;
        m_switchLabel->setText(QObject::tr("Both sides"));
        root->addSubview(m_switchLabel);
        m_switch = new Switch;
        m_switch->setOn(true);
        m_switch->setAutoresizingMask(FlexibleLeftMargin);
        root->addSubview(m_switch);
        m_button = new Button(Button::Type::Custom);
        m_button->setTitle(QObject::tr("Print"));
        m_button->setBackgroundColor(QColor(0, 152, 210));
        m_button->setCornerRadius(6);
        // White with alpha 128 of 255, so the title turns about half transparent while the button
        // is held down.
        m_button->setTitleColor(QColor(255, 255, 255, 128), Control::Highlighted);
        m_button->setAutoresizingMask(FlexibleWidth);
        // The action captures nothing, so it does not depend on this controller still existing
        // when it runs.
        m_button->addTarget(
            [](Control *) {
                // The alert has no delegate and one button, so dismissing it is all that can
                // follow.
                auto *alert = new AlertView(QObject::tr("Print"), QObject::tr("The document was sent to the printer."),
                    nullptr, QObject::tr("OK"));
                alert->show();
            },
            Control::TouchUpInside);
        root->addSubview(m_button);
    }

    void viewWillLayoutSubviews() override
    {
        // The rows are stacked at fixed heights, 20 to 44, 60 to 96, 112 to 143 and 164 to 208,
        // and stretch with the width. The switch label ends at width - 80 and the switch begins at
        // width - 20 - Switch::Width, so the two stay apart while Switch::Width is at most 60.
        const QRectF b = view()->bounds();
        m_label->setFrame(QRectF(20, 20, b.width() - 40, 24));
        m_field->setFrame(QRectF(20, 60, b.width() - 40, 36));
        m_switchLabel->setFrame(QRectF(20, 112, b.width() - 100, 31));
        m_switch->setFrame(QRectF(b.width() - 20 - Switch::Width, 112, Switch::Width, Switch::Height));
        m_button->setFrame(QRectF(20, 164, b.width() - 40, 44));
    }

private:
    QString m_name;
    Label *m_label = nullptr;
    TextField *m_field = nullptr;
    Label *m_switchLabel = nullptr;
    Switch *m_switch = nullptr;
    Button *m_button = nullptr;
};

// Printers in two sections; a tap opens the detail, Edit lets rows be deleted, + adds one.
class PrintersController : public TableViewController
{
public:
    // Fills the sections before the table asks for anything. The two bar buttons are the
    // controller's own edit item on the right and an add item on the left.
    PrintersController()
        : TableViewController(TableView::Style::Grouped)
    {
        setTitle(QObject::tr("Printers"));
        m_sections = { { QObject::tr("Nearby"),
                           { QObject::tr("Office Laser"), QObject::tr("Photo Inkjet"), QObject::tr("Label Printer") } },
            { QObject::tr("Online"), { QObject::tr("Library"), QObject::tr("Copy Shop") } } };
        navigationItem()->setRightBarButtonItem(editButtonItem());
        navigationItem()->setLeftBarButtonItem(
            std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::Add, [this](BarButtonItem *) {
                // The row goes into m_sections before the table is told, because the table's row
                // count is read from m_sections. The first tap appends "Printer 1" behind the
                // three nearby printers, so size() - 1 gives row 3 of section 0.
                auto &rows = m_sections[0].second;
                rows.append(QObject::tr("Printer %1").arg(++m_added));
                tableView()->insertRowsAtIndexPaths({ { 0, int(rows.size()) - 1 } });
            }));
    }

    // Sections and rows are counted straight from m_sections, so a change to the lists must be
    // followed by the matching insert or delete call on the table.
    int numberOfSectionsInTableView(TableView *) override { return int(m_sections.size()); }
    int numberOfRowsInSection(TableView *, int section) override { return int(m_sections[section].second.size()); }
    std::optional<QString> titleForHeaderInSection(TableView *, int section) override
    {
        return m_sections[section].first;
    }
    std::optional<QString> titleForFooterInSection(TableView *, int section) override
    {
        // The footer belongs to the second section, the online printers; the other section answers
        // that it has none.
        return section == 1 ? std::optional<QString>(QObject::tr("Online printers print when you are away."))
                            : std::nullopt;
    }

    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &path) override
    {
        // A cell that comes back from the reuse queue still carries the texts of the row it showed
        // before, so both texts are written again for each request. A new cell is made when the
        // queue has none with this identifier.
        TableViewCell *cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("printer"));
        if (!cell)
            cell = new TableViewCell(TableViewCell::Style::Subtitle, QStringLiteral("printer"));
        cell->textLabel()->setText(m_sections[path.section].second[path.row]);
        cell->detailTextLabel()->setText(path.section == 0 ? QObject::tr("Ready") : QObject::tr("Available online"));
        cell->detailTextLabel()->setTextColor(QColor(142, 142, 147));
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        return cell;
    }

    void commitEditingStyle(TableView *table, TableViewCell::EditingStyle style, const IndexPath &path) override
    {
        // Insertions come through the add button instead, so any style but Delete is left alone
        // here.
        if (style != TableViewCell::EditingStyle::Delete)
            return;
        // The name leaves the list first and the row leaves the table second; the other way round,
        // the table would count one row too many when it asks again.
        m_sections[path.section].second.removeAt(path.row);
        table->deleteRowsAtIndexPaths({ path });
    }

    void didSelectRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        // Needs a navigation controller around this screen, as showScreen gives it. The detail
        // receives a copy of the name, so deleting the row later does not touch an open detail.
        navigationController()->pushViewController(
            std::make_shared<DetailController>(m_sections[path.section].second[path.row]), true);
    }

private:
    // A list of title and row names, in the order of the table's sections: index 0 is the nearby
    // group, which the add button fills, and index 1 the online group with the footer.
    QList<QPair<QString, QStringList>> m_sections;
    // Counts the printers added so far and is not lowered when one is deleted, so a later printer
    // gets a new number instead of repeating one.
    int m_added = 0;
};

// Three formatted buttons side by side, separated by thin lines.
class ButtonsCell : public TableViewCell
{
public:
    // Titles and image names are paired by index, so both lists must keep the same length as the
    // loop's three rounds. The buttons are created here without frames; layoutSubviews divides the
    // cell among them.
    ButtonsCell()
    {
        setSelectionStyle(SelectionStyle::None);
        const QStringList titles { QObject::tr("Print"), QObject::tr("Settings"), QObject::tr("Status") };
        const QStringList images { QStringLiteral("Portrait"), QStringLiteral("Configuration"), QStringLiteral("Check") };
        for (int i = 0; i < 3; ++i) {
            auto *button = new KRFormattedButton();
            button->setTitle(titles[i]);
            button->setTitleColor(QColor(0, 122, 255));
            button->titleLabel()->setFont(Font::systemFont(13));
            button->setImage(platform::NamedImageCache::imageNamed(images[i]));
            // The first button gets no separator, which leaves two lines between three buttons. A
            // clear background with opacity turned off lets the cell's own background show
            // through.
            if (i > 0)
                button->setSeparatorColor(QColor(200, 199, 204));
            button->setBackgroundColor(Qt::transparent);
            button->setOpaque(false);
            contentView()->addSubview(button);
            m_buttons.append(button);
        }
    }

    void layoutSubviews() override
    {
        // The base class lays out first, and the content view's bounds are read after it.
        TableViewCell::layoutSubviews();
        const QRectF b = contentView()->bounds();
        // Both position and width are rounded to whole points. A content width of 320 gives 106.67
        // a button: they start at 0, 107 and 213 and are 107 wide, so the last one ends exactly at
        // 320.
        const qreal width = b.width() / m_buttons.size();
        for (int i = 0; i < m_buttons.size(); ++i)
            m_buttons[i]->setFrame(QRectF(std::round(i * width), 0, std::round(width), b.height()));
    }

private:
    // In the order from left to right; the layout divides by its size, so it must not be empty.
    // The constructor puts in three.
    QList<KRFormattedButton *> m_buttons;
};

// The UI kit's widgets in one grouped table: content-source rows, progress cells, cells that
// fit their text, a row of formatted buttons, a label that offers Copy and a text-and-link footer.
class WidgetsController : public KRTableViewController
{
    Q_OBJECT

public:
    // The class carries Q_OBJECT so that it has a meta-object of its own: installDefaultBuilder
    // registers the grouped look under that object, and without it the base class's would be used
    // as the key.
    WidgetsController()
        : KRTableViewController(1)
    {
        setTitle(QObject::tr("Widgets"));
    }

    int numberOfSectionsInTableView(TableView *) override { return 4; }
    int numberOfRowsInSection(TableView *, int section) override
    {
        // Indexed by section without a check, which holds because numberOfSectionsInTableView
        // answers 4. The two arrays here and in titleForHeaderInSection and that number must be
        // changed together.
        static const int rows[] = { 1, 2, 2, 2 };
        return rows[section];
    }
    std::optional<QString> titleForHeaderInSection(TableView *, int section) override
    {
        // The titles are kept as plain literals and translated at each request, so they follow the
        // translation in force at that moment.
        static const char *const titles[] = { "Print from", "Progress", "Printer", "Details" };
        return QObject::tr(titles[section]);
    }
    std::optional<qreal> heightForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        // Fixed heights come first: the content-source row, the progress row with a level, the
        // long text row and the row of buttons. What is left, such as row 0 of the progress
        // section or the address row, is asked of the builder, and without a builder no height is
        // given.
        if (path.section == 0)
            return KRContentSourceTableViewCell::height();
        if (path.section == 1 && path.row == 1)
            return 56;
        if (path.section == 3 && path.row == 1)
            return 88;
        if (path.section == 2 && path.row == 0)
            return 86;
        if (auto builder = UIBuilder(this))
            return builder->heightForRowAtIndexPath(path, tableView());
        return std::nullopt;
    }
    // Rows, section titles and their heights as the screen's builder lays them out.
    void willDisplayCell(TableView *table, TableViewCell *cell, const IndexPath &path) override
    {
        // Called for a cell about to be shown, after cellForRowAtIndexPath made it, so the
        // builder's look is applied on top of what was set there.
        if (auto builder = UIBuilder(this))
            builder->setupCell(cell, table, path);
    }
    View *viewForHeaderInSection(TableView *table, int section) override
    {
        // No builder means no header view here.
        auto builder = UIBuilder(this);
        return builder ? builder->headerForSection(section, table) : nullptr;
    }
    std::optional<qreal> heightForHeaderInSection(TableView *table, int section) override
    {
        auto builder = UIBuilder(this);
        // A header is built just to learn whether the section has one, and the unique_ptr deletes
        // it again when the method returns. Only then is the builder asked for the height, so
        // asking for a height never leaves a view behind.
        std::unique_ptr<View> header(builder ? builder->headerForSection(section, table) : nullptr);
        if (!header)
            return std::nullopt;
        return builder->headerHeightForSection(section, table);
    }
    std::optional<qreal> heightForFooterInSection(TableView *, int section) override
    {
        // Matches the 60 points that viewForFooterInSection builds for the same section; the two
        // numbers belong together.
        return section == 3 ? std::optional<qreal>(60) : std::nullopt;
    }
    View *viewForFooterInSection(TableView *table, int section) override
    {
        if (section != 3)
            return nullptr;
        // Takes the table's width at the moment of the request, and the new view is handed to the
        // caller.
        auto *footer = new KRViewWithTextAndLabel(QRectF(0, 0, table->bounds().width(), 60));
        footer->textLabel()->setText(QObject::tr("Signed in as someone@example.com"));
        footer->textLabel()->setTextColor(QColor(109, 109, 114));
        footer->textLabel()->setFont(Font::systemFont(13));
        footer->linkLabel()->setLinkText(QObject::tr("Sign out"));
        return footer;
    }

    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        // Section and row are folded into one number, so 31 means section 3, row 1; this works
        // while a section has fewer than ten rows. The address row, section 2 row 1, is number 21
        // and is caught by the default branch.
        switch (path.section * 10 + path.row) {
        case 0:
        case 1: {
            auto *cell = new KRContentSourceTableViewCell();
            cell->textLabel()->setText(path.row == 0 ? QObject::tr("Photos") : QObject::tr("Documents"));
            cell->detailTextLabel()->setText(path.row == 0 ? QObject::tr("124") : QObject::tr("8"));
            cell->imageView()->setImage(platform::NamedImageCache::imageNamed(
                path.row == 0 ? QStringLiteral("Landscape") : QStringLiteral("Portrait")));
            cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
            return cell;
        }
        case 10:
        case 11: {
            auto *cell = new KRProgressCell();
            // The first row passes no level, for work whose length is not known; the second passes
            // 40.0 with its message.
            if (path.row == 0)
                cell->updateWithProgressMessage(QObject::tr("Looking for printers…"), std::nullopt);
            else
                cell->updateWithProgressMessage(QObject::tr("Printing page 2 of 5"), 40.0);
            return cell;
        }
        case 30: {
            auto *cell = new KRTextSizableTableViewCell();
            cell->textLabel()->setText(QObject::tr("Account"));
            cell->detailTextLabel()->setText(QObject::tr("someone@example.com"));
            return cell;
        }
        case 31: {
            // The long sentence needs several lines, which is why heightForRowAtIndexPath gives
            // this row 88 points.
            auto *cell = new KRResizableTableViewCell();
            cell->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("WIFIPrinterIcon")));
            cell->textLabel()->setText(
                QObject::tr("Keep the printer and this device on the same network to print without cables."));
            cell->textLabel()->setFont(Font::systemFont(14));
            cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
            return cell;
        }
        case 20:
            // The cell brings its own three buttons; its row is given 86 points by
            // heightForRowAtIndexPath.
            return new ButtonsCell();
        default: {
            auto *cell = new TableViewCell(TableViewCell::Style::Value1);
            cell->textLabel()->setText(QObject::tr("Address"));
            // The label is the accessory of the row, so it needs a size of its own: 140 by 24
            // points, with the text against the right edge. The clear, non-opaque background lets
            // the row show behind it.
            auto *address = new KRLabelWithCopy(QRectF(0, 0, 140, 24));
            address->setText(QStringLiteral("192.168.1.20"));
            address->setTextColor(QColor(142, 142, 147));
            address->setTextAlignment(TextAlignment::Right);
            address->setBackgroundColor(Qt::transparent);
            address->setOpaque(false);
            cell->setAccessoryView(address);
            cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
            return cell;
        }
        }
    }

};

// A list with the search screen laid over it, as a printer search shows it.
class SearchHostController : public KRViewController
{
public:
    SearchHostController() { setTitle(QObject::tr("Find a Printer")); }

    void viewDidLoad() override
    {
        KRViewController::viewDidLoad();
        auto *searching = new MPActivityView();
        searching->textLabel()->setText(QObject::tr("Searching the network"));
        // The frame is there for its position at 20, 120; sizeToFit then replaces the 10 by 10
        // size with what the text needs.
        searching->setFrame(QRectF(20, 120, 10, 10));
        searching->sizeToFit();
        searching->startActivity();
        m_activity = searching;
        view()->addSubview(searching);

        auto *progress = new KRProgressBar();
        // A starting width of 200; layoutViews stretches the bar to the view's width less 40 as
        // soon as a layout runs.
        progress->setFrame(QRectF(20, 170, 200, 10));
        progress->setProgress(0.65f);
        m_progress = progress;
        view()->addSubview(progress);
    }

    void layoutViews() override
    {
        // The bar may be missing, either before viewDidLoad has made it or after the view tree has
        // deleted it, so it is checked first. A view 320 points wide gives a bar of 280.
        if (m_progress)
            m_progress->setFrame(QRectF(20, 170, view()->bounds().width() - 40, 10));
    }

private:
    // These follow views that the view tree holds; a QPointer turns null when its object is
    // deleted, so a late layout does not reach a dead widget.
    QPointer<View> m_activity;
    QPointer<KRProgressBar> m_progress;
};

// Search results that do not depend on the text typed: the same two names are listed for any
// search. The dispatcher puts "Office" into the bar, which both names contain, so text and results
// agree on the screen.
class DemoSearchController : public KRSearchViewController
{
public:
    int numberOfRowsInSection(TableView *, int) override { return m_results.size(); }
    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        // Makes a new cell for each request, without the reuse queue; with two rows there is
        // nothing to gain from reuse.
        auto *cell = new TableViewCell(TableViewCell::Style::Subtitle);
        cell->textLabel()->setText(m_results[path.row]);
        cell->detailTextLabel()->setText(QObject::tr("Wi-Fi"));
        cell->detailTextLabel()->setTextColor(QColor(142, 142, 147));
        return cell;
    }

private:
    QStringList m_results { QObject::tr("Office Laser"), QObject::tr("Office Colour") };
};

// The application's default look for the device, as the root screen installs it.
void installDefaultBuilder()
{
    // Safe to call from each block, because the default builder is set just once while the other
    // two steps may be repeated. It must run before the screen is built, so that the screen finds
    // its look when it loads.
    auto &manager = MPUIManager::sharedManager();
    const int idiom = KRUIBuilder::currentDeviceIdiom();
    NavigationBarCustomHeight::install();
    // A default that is already there stays, so a look installed earlier in the run is not
    // replaced. The grouped builder for the widgets list is set again on each call.
    if (!manager.defaultUIBuilder())
        manager.setDefaultUIBuilder(KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(idiom));
    // The widgets list is a grouped screen and looks like the application's grouped screens.
    manager.setUIBuilder(KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(idiom),
                         &WidgetsController::staticMetaObject);
}

#ifdef ORVIO_HAS_JOBS
// Documents that stay loading, so the progress screen shows what it is told.
class DemoLoadingDocuments : public KRDocumentManagerBinding
{
public:
    // The delegate is not kept, so nobody is told of an end: load() does nothing and no finish is
    // reported. That holds the progress screen in the state the demonstration gives it by hand.
    void setDelegate(KRDocumentManagerBindingDelegate *) override { }
    void cancel() override { }
    void load() override { }
    // The count says one document, while documentInfos() is empty and documentInfoAtIndex() gives
    // null; the number stands for itself and has no object behind it.
    quint64 numberOfDocumentInfos() const override { return 1; }
    QList<KRDocumentInfoBindingPtr> documentInfos() const override { return {}; }
    KRDocumentInfoBindingPtr documentInfoAtIndex(quint64) const override { return nullptr; }
    void setCurrentDocumentInfo(const KRDocumentInfoBindingPtr &) override { }
    GBPrintService::PreviewJobPtr previewJob() const override { return nullptr; }
    bool isPreviewJobCanBePrinted() const override { return false; }
};

// The phone's progress bars one above the other, or the progress screen over the printers with a warning.
void showPrintProgress(Window &window, const std::shared_ptr<ViewController> &root, bool warning)
{
    // The panels get just the views, so the controllers behind them are held here after the
    // function returns. The vector keeps growing with further calls, and the screen pointer holds
    // the latest progress screen.
    static std::vector<std::shared_ptr<QObject>> bars;
    static std::shared_ptr<KRiPhonePrintProgressController> screen;
    if (!warning) {
        // Three states are made side by side: a job at 0.4 of its way, a finished one and a
        // redirected one.
        auto progress = std::make_shared<KRiPhonePrintProgressBarController>();
        progress->updateWithStatus(QObject::tr("Printing 1 of 2"), 0.4);
        auto finished = std::make_shared<KRiPhonePrintFinishedBarController>(QObject::tr("2 photo(s) printed"));
        auto redirect = std::make_shared<KRiPhonePrintRedirectBarController>();
        const QList<std::shared_ptr<KRPrintProgressHolderController>> all { progress, finished, redirect };
        for (int i = 0; i < all.size(); ++i) {
            auto *panel = new ImageView();
            // The image stretches around fixed margins of 2 on each side, so its border keeps its
            // thickness across the panel.
            panel->setImage(platform::ResizableImage {
                platform::NamedImageCache::imageNamed(QStringLiteral("navigation-bar-preview")), QMarginsF(2, 2, 2, 2) });
            // Panels start at 80, 230 and 380 and are 132 high, which leaves 18 points between
            // them.
            panel->setFrame(QRectF(0, 80 + i * 150, window.bounds().width(), 132));
            panel->setUserInteractionEnabled(true);
            root->view()->addSubview(panel);
            all[i]->view()->setFrame(panel->bounds());
            panel->addSubview(all[i]->view());
            bars.push_back(all[i]);
        }
        return;
    }
    // Must be set before the progress screen is made and presented, so that the screen's documents
    // come from this factory. The arguments are ignored, since the documents stay loading whatever
    // was asked for.
    KRDocumentManagerBinding::setFactory(
        [](const QList<KRDocumentInfoBindingPtr> &, const GBPrintInfo::Ptr &) { return std::make_shared<DemoLoadingDocuments>(); });
    // No documents and fresh print info are enough, because what the screen shows is told to it
    // below.
    screen = std::make_shared<KRiPhonePrintProgressController>(QList<KRDocumentInfoBindingPtr>(), std::make_shared<GBPrintInfo>());
    screen->presentAnimated(false, root.get());
    // A borrowed pointer: the screen keeps the processor, and the static above keeps the screen.
    KRPrintJobProcessor *processor = screen->printJobProcessor().get();
    // The processor's reports are called by hand in the order of a job: the start, then the status
    // with its level, then a state that carries a warning. The warning comes last so that it lies
    // over a job already in progress.
    screen->printJobProcessorWillStartPrinting(processor);
    screen->printJobProcessorDidUpdateStatus(processor, QObject::tr("Printing page 2 of 3"), 0.6);
    screen->printJobProcessorDidUpdateState(processor, { { GBPrintJobState::WarningTitleKey, QObject::tr("Paper Tray Empty") },
        { GBPrintJobState::WarningMessageKey, QObject::tr("Load paper in the tray, then continue.") },
        { GBPrintJobState::WarningTypeKey, 4 } });
}
#endif

#ifdef ORVIO_HAS_PREVIEW
// A landscape or portrait picture: sky, sun, hills and a lake.
QImage demoPhoto(bool landscape)
{
    // The measures below are fractions of this size, so one drawing serves both shapes. In the
    // landscape of 1200 by 800 the sun sits at 864, 280 with a radius of 96, and the lake begins
    // at 624.
    const QSize size = landscape ? QSize(1200, 800) : QSize(800, 1200);
    QImage photo(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(58, 123, 213));
    sky.setColorAt(0.6, QColor(250, 204, 140));
    // The sky covers the whole picture first; a new QImage holds undefined pixels, so nothing may
    // be left undrawn.
    painter.fillRect(photo.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 170));
    painter.drawEllipse(QPointF(size.width() * 0.72, size.height() * 0.35), size.width() * 0.08, size.width() * 0.08);
    painter.setBrush(QColor(46, 110, 72));
    QPolygonF hills;
    // Five points form the ridge from left to right, and the two bottom corners close the shape.
    // The lake is painted afterwards and covers the foot of the hills.
    hills << QPointF(0, size.height() * 0.62) << QPointF(size.width() * 0.3, size.height() * 0.48)
          << QPointF(size.width() * 0.55, size.height() * 0.6) << QPointF(size.width() * 0.8, size.height() * 0.5)
          << QPointF(size.width(), size.height() * 0.6) << QPointF(size.width(), size.height())
          << QPointF(0, size.height());
    painter.drawPolygon(hills);
    painter.setBrush(QColor(70, 140, 190));
    painter.drawRect(QRectF(0, size.height() * 0.78, size.width(), size.height() * 0.22));
    return photo;
}

// A photo on its sheet as the print will show it, in a screen of its own.
void showPhotoPreview(Window &window, const QString &name)
{
    // The parts of the name pick the variant: its ending decides colour mode, composition, number
    // of pictures and edit mode, and what no ending asks for keeps the default.
    auto info = std::make_shared<GBPrintInfo>();
    // Letter paper in points, 612 by 792, with an 18 point margin around the printable area: 18 +
    // 576 + 18 is 612, and 18 + 756 + 18 is 792.
    info->setPaper(GBPaper(QStringLiteral("na_letter_8.5x11in"), QSizeF(612, 792), QRectF(18, 18, 576, 756)), false);
    info->setColorMode(name.endsWith(QLatin1String("grayscale")) ? QStringLiteral("monochrome") : QStringLiteral("color"));
    if (name.endsWith(QLatin1String("4x6")))
        info->setValue(QVariant::fromValue(*GBContentComposition::compositionWithName(QStringLiteral("4x6-composition"))),
            GBPrintInfo::ContentCompositionKey);
    if (name.endsWith(QLatin1String("two")))
        info->setNumberOfImages(2);
    // The whole name is compared, so the variants with an ending, such as the fit one, show the
    // portrait picture.
    const bool landscape = name == QLatin1String("preview-photo-letter");
    const QImage photo = demoPhoto(landscape);
    auto screen = std::make_shared<ViewController>();
    screen->setTitle(QObject::tr("Preview"));
    auto navigation = std::make_shared<NavigationController>(screen);
    // The window is shown before the preview view is made, so that the view can take its frame
    // from a screen that has its place in the window.
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    auto *preview = new GBImagePreviewView(photo, photo.size(), info, QSizeF(300, 300));
    // Turned off before the edit mode may change below, so that the change lands at once and not
    // in the middle of a movement.
    preview->setAnimationEnabled(false);
    preview->setFrame(screen->view()->bounds());
    preview->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    screen->view()->addSubview(preview);
    if (name.endsWith(QLatin1String("fit")))
        preview->setEditMode(GBImagePreviewView::EditModeFit);
    // The photo's operations run on their own thread; the screenshot waits for the final photo.
    QElapsedTimer waited;
    waited.start();
    // Goes on while the picture is not set up or is still being worked on, but for ten seconds at
    // most, so a picture that fails cannot hold the run for ever. Events are served for up to 20
    // ms a round, which lets results from the other thread arrive.
    while ((!preview->didSetupImage() || preview->isProcessingImage()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    preview->layoutIfNeeded();
}

// A document as a content source hands it over: its title, type, pages and where it lives.
class DemoPreviewDocument : public KRDocumentInfo
{
public:
    // The type object is derived from the MIME type, so the two agree, and a document with no
    // valid URL counts as local. A page count of 0 is passed for the documents whose pages are not
    // given.
    DemoPreviewDocument(const QString &title, const QString &MIMEType, quint64 pages, const QUrl &URL = {})
        : m_pages(pages), m_URL(URL)
    {
        setTitle(title);
        setUTI(KRUTI::UTIWithMIMEType(MIMEType));
        setMIMEType(MIMEType);
    }
    bool isValid() const override { return true; }
    // The type object may be missing for a MIME type that is not known, so it is tested before it
    // is asked.
    bool isImageDocumentInfo() const override { return UTI() && UTI()->isImageUTI(); }
    bool isRemoteDocumentInfo() const override { return m_URL.isValid(); }
    QUrl documentURL() const override { return m_URL; }
    quint64 numberOfPages() const override { return m_pages; }

private:
    quint64 m_pages;
    QUrl m_URL;
};

// A download that stays where the screenshot wants it.
class DemoPreviewLoader : public KRDocumentLoader
{
public:
    // Loading is just a flag: a load call raises it, cancel lowers it, and no progress or end is
    // reported. The progress seen on the screen is handed over by showPreviewHolder.
    bool isLoading() const override { return m_loading; }
    void loadDocument(const KRDocumentInfoPtr &) override { m_loading = true; }
    void loadDocuments(const QList<KRDocumentInfoPtr> &) override { m_loading = true; }
    void cancel() override { m_loading = false; }

private:
    bool m_loading = false;
};

class DemoPreviewLoaderClass : public KRDocumentLoaderClass
{
public:
    // Takes documents whose address has the made-up scheme "demo", so real addresses stay with the
    // other loaders. A document without an address has an empty scheme and is refused, and so is a
    // null one.
    bool canLoadDocument(const KRDocumentInfoPtr &documentInfo) const override
    {
        return documentInfo && documentInfo->documentURL().scheme() == QLatin1String("demo");
    }
    std::shared_ptr<KRDocumentLoader> makeLoader() const override { return std::make_shared<DemoPreviewLoader>(); }
};

// A preview screen that shows its holder over its whole view, without the simple preview's coach mark.
class DemoPreviewHost : public KRContentPreviewHolderController
{
public:
    using KRContentPreviewHolderController::KRContentPreviewHolderController;
    // As a tablet's column it is the list beside the opened document, not a preview of 700 points.
    double controllerWidthInColumn() override { return 320; }
    void showPreviewHolder(KRPreviewHolderControllerPtr holder) override
    {
        // The holder is moved into the base class, so the parameter is empty afterwards; the
        // holder is asked for again before its view is added.
        KRContentPreviewHolderController::showPreviewHolder(std::move(holder));
        if (const auto shown = previewHolderController()) {
            // Stretches with the host's view in both directions.
            shown->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            view()->addSubview(shown->view());
        }
    }
    // A document chosen in the list opens on top, as the device previews push it.
    // On a tablet the list stands in a column container, and the document opens in the next column.
    void previewHolderControllerWantToShowController(
        KRPreviewHolderController *, const std::shared_ptr<ViewController> &controller) override
    {
        if (!controller)
            return;
        // Remembered before it is pushed: showPreviewHolder asks for it through shownController()
        // to wait for its pages, and the reference keeps it alive even when there is nowhere to
        // push it.
        m_shown = controller;
        // The column container is looked for first; a screen that stands in neither a column nor a
        // navigation controller keeps the document without showing it.
        if (KRColumnViewController *columns = ViewControllerFinderAdditions::columnViewController(this))
            columns->pushViewController(controller, this, false);
        else if (navigationController())
            navigationController()->pushViewController(controller, false);
    }
    // Null until a document has been chosen in the list.
    ViewController *shownController() const { return m_shown.get(); }

private:
    std::shared_ptr<ViewController> m_shown;
};

// A preview screen hosting the holder its documents get: a list, a download or no preview; or
// the list's first document opened by a tap, through the preview factory.
void showPreviewHolder(Window &window, const QString &name)
{
    // The look is installed before the hosts and holders are created below.
    installDefaultBuilder();
    QList<KRDocumentInfoPtr> documents;
    const bool openFirst = name == QLatin1String("preview-list-document");
    if (name == QLatin1String("preview-list") || openFirst) {
        // The report is a real PDF, so that opening it shows its pages.
        auto report = std::make_shared<KRFileDocumentInfo>();
        // The PDF is written on the spot, and its path is stable, so the list can be opened
        // repeatedly in a run.
        report->setFile(KRFile::fileWithPath(writePhotoRowDemoPDF()));
        documents << report;
        documents << std::make_shared<DemoPreviewDocument>(QObject::tr("Harbour at dusk"), "image/jpeg", 1)
                  << std::make_shared<DemoPreviewDocument>(QObject::tr("Meeting minutes"),
                         "application/vnd.openxmlformats-officedocument.wordprocessingml.document", 3)
                  << std::make_shared<DemoPreviewDocument>(QObject::tr("Budget"), "application/vnd.ms-excel", 0)
                  << std::make_shared<DemoPreviewDocument>(QObject::tr("Read me"), "text/plain", 1);
    } else if (name == QLatin1String("preview-download")) {
        // Static because its address is registered; the object has to stay for as long as the
        // registration may be used.
        static const DemoPreviewLoaderClass loaderClass;
        KRDocumentLoader::registerLoaderClass(&loaderClass);
        documents << std::make_shared<DemoPreviewDocument>(
            QObject::tr("Travel itinerary"), "application/pdf", 0, QUrl(QStringLiteral("demo://files/itinerary.pdf")));
    } else {
        // The remaining name, the one without a preview, gets an archive, a type that has nothing
        // to show as pages.
        documents << std::make_shared<DemoPreviewDocument>(QObject::tr("Archive"), "application/zip", 0);
    }
    // The window's navigation controller keeps the screen.
    const auto screen = std::make_shared<DemoPreviewHost>(documents, nullptr);
    // The list holds five documents, the report and four made-up ones, so its title reads "5
    // documents"; a single document gives its own title.
    screen->setTitle(documents.size() > 1 ? QObject::tr("%1 documents").arg(documents.size()) : documents.first()->title());
    if (openFirst && MPUIBuilder::isTablet())
        window.setRootViewController(
            std::make_shared<KRColumnViewController>(std::make_shared<KRColumnHolderViewController>(screen)));
    else
        window.setRootViewController(std::make_shared<NavigationController>(screen));
    window.makeKeyAndVisible();
    // A layout before the holder is looked at, so that views are loaded and the holder has been
    // chosen.
    window.layoutIfNeeded();
    if (auto remote
        = std::dynamic_pointer_cast<KRPreviewHolderRemoteDocumentController>(screen->previewHolderController())) {
        // The demonstration loader reports nothing itself, so a progress of 0.42 is reported in
        // its name. The cast gives null for the other screens, which therefore skip this.
        remote->documentLoaderDidChangeProgress(
            remote->documentLoader().get(), 0.42f, 3400000, remote->documentInfo());
    }
    if (auto list = std::dynamic_pointer_cast<KRPreviewHolderListController>(screen->previewHolderController());
        list && openFirst) {
        // Calls the list's own selection method as a tap would; the host then receives the
        // document's controller and remembers it. Row 0 is the report, the one document here with
        // a real file behind it.
        list->didSelectRowAtIndexPath(list->tableView(), IndexPath::forRow(0, 0));
        // The opened report renders through its spool first; the run waits for its pages.
        ViewController *top = screen->shownController();
        // The device's preview of one document holds its print preview within.
        std::shared_ptr<KRContentPreviewHolderController> inner;
        // A preview may be wrapped in a controller that holds two previews. The print preview is
        // preferred, and the content preview is taken when there is none.
        if (auto *complex = dynamic_cast<KRComplexContentPreviewController *>(top)) {
            inner = complex->printPreviewController();
            if (!inner)
                inner = complex->contentPreviewController();
        }
        // Without a wrapper the shown controller itself may be the preview; when neither cast
        // fits, the result is null and the wait below ends at once.
        auto *opened = inner ? inner.get() : dynamic_cast<KRContentPreviewHolderController *>(top);
        const auto pages = opened ? opened->previewHolderController() : nullptr;
        QElapsedTimer waited;
        waited.start();
        const auto spooled = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(pages);
        // Done when there is nothing to wait for, when an error view has taken the place of the
        // pages, or when pages are there. The holder's kind decides which question tells that.
        const auto shown = [&pages, &spooled] {
            if (!pages || pages->isErrorViewInstalled())
                return true;
            // A PDF is its own spool: its pages are there once the holder shows its PDF view.
            return spooled ? spooled->isPDFViewInstalled() : pages->canSwipePages();
        };
        // Ends after ten seconds even when no page has come.
        while (!shown() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (const auto pdf
            = spooled ? std::dynamic_pointer_cast<KRPreviewHolderPDFController>(spooled->PDFHolderController()) : nullptr) {
            // Lays out the pages and their scroll view directly, then brings running animations to
            // their end, so that the picture shows a settled state.
            pdf->layoutViews();
            pdf->scrollView()->layoutSubviews();
            platform::ui::Animation::finishAll();
        }
        window.layoutIfNeeded();
    }
    // A single document renders through its spool first; the run waits for its answer.
    if (name == QLatin1String("preview-no-preview")) {
        // This name waits for the opposite of the others: the error view is the result wanted.
        // Five seconds are the limit, and without a holder of this kind the loop is not entered.
        const auto holder = std::dynamic_pointer_cast<KRPreviewHolderControllerBase>(screen->previewHolderController());
        QElapsedTimer waited;
        waited.start();
        while (holder && !holder->isErrorViewInstalled() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}
#endif
#ifdef ORVIO_HAS_PRINTERS
// A printer that is what the gallery says: its names, availability, readiness and colour.
class GalleryPrintService : public GBPrintServiceBase
{
public:
    // A print service whose answers are the values given here. It reports the raster service type,
    // takes no job and makes none, so printing from these screens leads nowhere.
    GalleryPrintService(const QString &serial, const QString &name, const QString &readable, bool available,
        bool ready, bool mono)
        : m_serial(serial), m_name(name), m_readable(readable), m_available(available), m_ready(ready), m_mono(mono)
    { }
    QString name() const override { return m_name; }
    QString serialNumber() const override { return m_serial; }
    QString printServiceType() const override { return GBPrintService::TRAKPrintServiceType; }
    QString humanReadableName() const override { return m_readable; }
    bool isAvailable() const override { return m_available; }
    // Readiness needs availability too, so a service made with ready set but available unset still
    // reports that it is not ready.
    bool isReady() const override { return m_available && m_ready; }
    bool isMonochrome() const override { return m_mono; }
    bool isAddedManually() const override { return true; }
    bool startJob(const JobPtr &) override { return false; }

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        // Compares by class, so two gallery services are of one kind whatever their serial numbers
        // are.
        return dynamic_cast<const GalleryPrintService *>(&other) != nullptr;
    }
    JobPtr newJobWithPreviewJob(const PreviewJobPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &, const PrintInfoPtr &) override
    {
        return nullptr;
    }
    JobPtr newJobWithPrintJob(const JobPtr &, const PrintInfoPtr &) override { return nullptr; }
    // No list of papers at all, as opposed to an empty list; the settings demonstrations use a
    // service of their own that offers some.
    std::optional<QList<GBPaper>> buildAvailablePapers() override { return std::nullopt; }

private:
    QString m_serial, m_name, m_readable;
    bool m_available, m_ready, m_mono;
};

// Wraps the service in a printer of its own without registering it with a manager. The model name
// is formed from the serial number, so "A1" becomes "Model A1".
GBPrinter::Ptr galleryPrinter(const QString &serial, const QString &readable, bool available, bool ready, bool mono)
{
    return GBPrinter::printerWithPrintService(std::make_shared<GalleryPrintService>(
        serial, QStringLiteral("Model %1").arg(serial), readable, available, ready, mono));
}

// The printer views one above the other: cells in each state, a search result, the refresh row,
// the search bar and the current-printer buttons.
class PrinterCellsGallery : public ViewController
{
public:
    // Buttons only: the current-printer buttons and home cells, which the phone's cells push off screen.
    explicit PrinterCellsGallery(bool buttonsOnly)
        : m_buttonsOnly(buttonsOnly)
    { }

    void viewDidLoad() override
    {
        View *root = view();
        root->setBackgroundColor(QColor(239, 239, 244));
        // Read once while loading: the cells are placed with this width and keep it.
        const qreal width = root->bounds().width();
        auto *scroll = new ScrollView(root->bounds());
        scroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        root->addSubview(scroll);
        qreal y = 20;
        // Places a view at the running height and moves on by its height plus 6. The first cell
        // takes 20 to 101, the next begins at 107. The lambda changes y through its reference,
        // which is why the helper methods take it by reference too.
        auto place = [&](View *v, qreal height) {
            v->setFrame(QRectF(0, y, width, height));
            scroll->addSubview(v);
            y += height + 6;
        };
        // The three states shown: ready, available but not ready and monochrome, and not
        // available.
        const auto ready = galleryPrinter(QStringLiteral("A1"), QObject::tr("Office Laser"), true, true, false);
        const auto busy = galleryPrinter(QStringLiteral("A2"), QObject::tr("Studio Photo"), true, false, true);
        const auto off = galleryPrinter(QStringLiteral("A3"), QObject::tr("Basement Copier"), false, false, false);
        if (!m_buttonsOnly)
            showCells(place, ready, busy, off, width);
        // Placed after the cells, since the running height decides the position; with buttons only
        // they begin at the top.
        showButtons(place, ready, width);
        // The final running height becomes the scrollable height, so content longer than the
        // screen can still be reached.
        scroll->setContentSize(QSizeF(width, y));
    }

private:
    template <class Place>
    void showCells(Place &place, const GBPrinter::Ptr &ready, const GBPrinter::Ptr &busy, const GBPrinter::Ptr &off,
        qreal width)
    {
        // The factory decides which cell class fits the device.
        auto &factory = KRPrinterCellFactory::sharedPrinterCellFactory();
        for (const auto &[printer, current] : { std::pair { ready, true }, std::pair { busy, false },
                 std::pair { off, false } }) {
            KRPrinterCell *cell = factory.newCellForPrinter(printer);
            cell->setBackgroundColor(Qt::white);
            // The cell gets its frame before it is filled, here and for the views below, so its
            // content is arranged for the final size.
            place(cell, 81);
            cell->updateForPrinter(printer, current);
        }
        KRPrinterCell *search = factory.newCellForPrinter(ready);
        search->setBackgroundColor(Qt::white);
        place(search, 81);
        // This form of the update takes the name to show and the words searched for, as a search
        // result needs them.
        search->updateForPrinter(ready, QObject::tr("Office Laser"), { QObject::tr("laser") }, false);
        auto *swiped = factory.newCellForPrinter(busy);
        swiped->setBackgroundColor(Qt::white);
        place(swiped, 81);
        swiped->updateForPrinter(busy, false);
        // Opens the buttons at the right edge without movement, so the cell looks swiped from the
        // first picture on.
        swiped->showRightButtonsAnimated(false);

        // Two refresh rows are shown, one at rest and one at work, each with the text for its own
        // state.
        auto *refresh = new KRRefreshCell();
        refresh->setStringForInactiveState(QObject::tr("Refresh printers"));
        place(refresh, 44);
        auto *refreshing = new KRRefreshCell();
        refreshing->setStringForActiveState(QObject::tr("Looking for printers…"));
        refreshing->setRefreshing(true);
        place(refreshing, 44);
        auto *bar = new KRPrintersListSearchBar(QRectF(0, 0, width, 46));
        bar->setPlaceholder(QObject::tr("Search printers"));
        place(bar, 46);
        // The cancel button is turned on after the bar has its place and width.
        bar->setShowsCancelButton(true);
    }

    template <class Place> void showButtons(Place &place, const GBPrinter::Ptr &ready, qreal width)
    {
        // Tablets and phones have different classes for the current printer, so the branch picks
        // the class as well as the height, 90 or 66. Both branches show the button with a printer
        // and without one.
        if (MPUIBuilder::isTablet()) {
            auto *button = new KRiPadHomePrinterSelectionButton(QRectF(0, 0, width, 90));
            place(button, 90);
            button->updateWithPrinter(ready);
            auto *none = new KRiPadHomePrinterSelectionButton(QRectF(0, 0, width, 90));
            place(none, 90);
            // Null stands for no printer chosen and must be accepted by the button.
            none->updateWithPrinter(nullptr);
        } else {
            auto *button = new KRPrinterSelectionButton();
            button->setBackgroundColor(Qt::white);
            place(button, 66);
            button->updateWithPrinter(ready);
            auto *none = new KRPrinterSelectionButton();
            none->setBackgroundColor(Qt::white);
            place(none, 66);
            none->updateWithPrinter(nullptr);
        }
        auto *home = new KRHomePrinterCell();
        home->setBackgroundColor(Qt::white);
        place(home, 85);
        home->updateForPrinter(ready, true);
        auto *searching = new KRHomePrinterCell();
        searching->setBackgroundColor(Qt::white);
        place(searching, 85);
        // The home cell without a printer, with its search activity running.
        searching->updateForPrinter(nullptr, true);
        searching->showPrintersSearchActivity();
    }

    bool m_buttonsOnly;
};
#endif

#ifdef ORVIO_HAS_PRINTERS
// The all-printers list as the printers screen holds it, over printers of the gallery; with the
// search open on a typed text when asked.
class PrintersListDemo : public ViewController, public KRPrintersListViewControllerOwner
{
public:
    // The printers are registered before the list exists, since viewDidLoad creates the list over
    // the filled manager. The manager belongs to this screen, so the shared one stays untouched.
    explicit PrintersListDemo(bool searching)
        : m_searching(searching)
    {
        setTitle(QObject::tr("Printers"));
        struct Shown
        {
            const char *serial;
            const char *name;
            bool ready;
        };
        // The names hold the searched word "laser" in two of four, "Office Laser" and "Lab Laser
        // Color", so the search variant shows a narrowed list.
        for (const Shown &shown : { Shown { "B1", "Office Laser", true }, Shown { "B2", "Studio Photo", false },
                 Shown { "B3", "Lab Laser Color", true }, Shown { "B4", "Front Desk", true } }) {
            m_manager.registerPrintService(std::make_shared<GalleryPrintService>(QString::fromLatin1(shown.serial),
                QStringLiteral("Model %1").arg(QString::fromLatin1(shown.serial)), QObject::tr(shown.name), true,
                shown.ready, false));
        }
    }
    ~PrintersListDemo() override
    {
        // The list knows this object as its owner through a plain pointer, which must be cleared
        // before the object goes. There is no list when the view was never loaded.
        if (m_list) {
            m_list->setActive(false);
            m_list->setOwner(nullptr);
        }
    }

    NavigationItem *activeNavigationItem() override { return navigationItem(); }
    void setNavigationBarHidden(bool hidden, bool animated) override
    {
        // The list asks for this while searching; outside a navigation controller there is no bar,
        // and the request is dropped.
        if (navigationController())
            navigationController()->setNavigationBarHidden(hidden, animated);
    }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        if (MPUIBuilder::isTablet())
            m_list = std::make_shared<KRiPadAllPrintersListViewController>(&m_manager);
        else
            m_list = std::make_shared<KRAllPrintersListViewController>(&m_manager);
        // The owner is set before the list's view is first asked for, so the list can already
        // reach it while its view loads. Adding the child, adding its view and then reporting the
        // move follow the order containers use.
        m_list->setOwner(this);
        addChildViewController(m_list);
        m_list->view()->setFrame(view()->bounds());
        view()->addSubview(m_list->view());
        m_list->didMoveToParentViewController(this);
    }
    void viewWillAppear(bool animated) override
    {
        ViewController::viewWillAppear(animated);
        // The list is made active when the screen is about to appear; the destructor makes it
        // inactive again.
        m_list->setActive(true);
    }
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        // An appearance can come more than once, so an open search is not opened a second time.
        if (!m_searching || m_list->isSearchViewControllerVisible())
            return;
        m_list->showSearchViewController();
        KRPrintersListSearchViewController *search = m_list->searchViewController();
        search->searchBar()->setText(QObject::tr("laser"));
        // Setting the text by code is followed by the change report that typing would bring, so
        // that the list is searched for the word.
        search->searchBarTextDidChange(search->searchBar(), search->searchBar()->text());
    }

private:
    // Declared before m_list and so destroyed after it, because the list works with the address of
    // this manager.
    GBPrintersManager m_manager;
    std::shared_ptr<KRAllPrintersListViewController> m_list;
    bool m_searching;
};
#endif

} // namespace

#ifdef ORVIO_HAS_SHELL
// The parental lock, consent and information screens. Nothing here changes the stored lock: the
// PIN entry is the set-up of a new PIN with two digits typed.
static bool showSettingsScreen(Window &window, const QString &name)
{
    std::shared_ptr<ViewController> root;
    // Both names open the same screen; the entry of a PIN goes one step further from it. Window
    // and layout come first, because the steps below work on sections and views that must exist.
    if (name == QLatin1String("pin-entry") || name == QLatin1String("parental-control")) {
        installDefaultBuilder();
        auto restrictions = std::make_shared<KRRestrictionsViewController>();
        root = std::make_shared<KRNavigationController>(restrictions);
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        window.layoutIfNeeded();
        // Only when access is granted without asking, which the set-up of a new PIN needs;
        // otherwise the screen stays as it opened.
        if (name == QLatin1String("pin-entry") && restrictions->isAccessGranted()) {
            // The switch is set by code, and its change is then reported to the controller by
            // hand, which leads it to the PIN set-up. The two digits go into that screen's PIN
            // view, so the order of these calls matters.
            restrictions->enableSection()->switchElement()->setState(true);
            restrictions->restrictionsTableViewSectionDidChangeState(restrictions->enableSection(), true);
            restrictions->setupPinViewController()->pinView()->insertText(QStringLiteral("12"));
        }
        return true;
    }
    if (name == QLatin1String("diagnostics")) {
        installDefaultBuilder();
        // A null delegate: nobody waits for the answer on this screen.
        root = KRDiagnosticViewController::diagnosticViewControllerWithDelegate(nullptr);
    } else if (name == QLatin1String("information")) {
        installDefaultBuilder();
        root = std::make_shared<KRNavigationController>(GBInformationViewController::create());
    } else if (name == QLatin1String("whats-new")) {
        installDefaultBuilder();
        root = std::make_shared<KRWhatsNewPagesViewController>();
    } else if (name == QLatin1String("tune-your-app")) {
        installDefaultBuilder();
        root = std::make_shared<KRTuneYourAppController>();
    } else {
        // The look is installed inside the branches and not before them, so a name that belongs to
        // another block changes nothing here.
        return false;
    }
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    return true;
}
#endif

#ifdef ORVIO_HAS_SHELL
// A promotion panel as the progress screen shows it: a card in the middle of a phone screen, a
// 480 x 260 container above the progress bar on a tablet.
static bool showCrossPromoScreen(Window &window, const QString &name)
{
    // Picks the promotion by the name; the monitors get a null argument, as there is no job behind
    // them.
    KRCrossPromoMonitorPtr monitor;
    if (name == QLatin1String("cross-promo-map"))
        monitor = std::make_shared<KRMSVCrossPromoMonitor>(nullptr);
    else if (name == QLatin1String("cross-promo-scan"))
        monitor = std::make_shared<KRTonebridgeCrossPromoMonitor>(nullptr);
    else if (name == QLatin1String("cross-promo-ink"))
        monitor = std::make_shared<KRVendloCrossPromoMonitor>(nullptr);
    else
        return false;
    installDefaultBuilder();
    auto root = std::make_shared<KRViewController>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    root->view()->setBackgroundColor(QColor(214, 218, 224));
    // Holds the panel after the function returns, because the root receives its view but not the
    // controller. A new call replaces the former panel.
    static KRCrossPromoViewControllerPtr panel;
    panel = KRCrossPromoViewController::controllerForMonitor(monitor);
    // A monitor may have no panel. The window then shows the plain grey root, and the caller hears
    // false.
    if (!panel)
        return false;
    const QRectF bounds = root->view()->bounds();
    // On a tablet of 768 by 1024 the frame is at 144, 305: (768 - 480) / 2, and (1024 - 260) / 2
    // less 77. A phone 320 points wide gets 20, 120.
    const QRectF frame = MPUIBuilder::isTablet() ? QRectF((bounds.width() - 480) / 2, (bounds.height() - 260) / 2 - 77, 480, 260)
                                                 : QRectF((bounds.width() - 280) / 2, 120, 280, 320);
    panel->view()->setFrame(frame);
    // The progress screens give the panel a clear background.
    panel->view()->setBackgroundColor(Qt::transparent);
    root->view()->addSubview(panel->view());
    // The panel is not a child controller of the root, so nobody else would tell it that it
    // appears; begin and end are called as a pair before its layout.
    panel->beginAppearanceTransition(true, false);
    panel->endAppearanceTransition();
    panel->layoutViews();
    return true;
}
#endif

#ifdef ORVIO_HAS_PRINTCONFIG
// A printer on the local network offering the usual papers, on which every setting may change.
class SettingsDemoPrintService : public GBPrintServiceBase
{
public:
    // A service with fixed answers, used by the phone settings, the tablet settings, the
    // page-range and the e-mail demonstrations. It takes no job and makes none.
    QString name() const override { return QStringLiteral("Model S"); }
    QString serialNumber() const override { return QStringLiteral("SETTINGS-1"); }
    QString printServiceType() const override { return GBPrintService::TRAKPrintServiceType; }
    QString humanReadableName() const override { return QObject::tr("Office Inkjet"); }
    bool isAvailable() const override { return true; }
    bool isReady() const override { return true; }
    bool isAddedManually() const override { return true; }
    bool startJob(const JobPtr &) override { return false; }
    // Names the settings that may change; a row for a setting missing from this list would not be
    // offered as changeable.
    std::optional<QStringList> namesOfChangeableSettings() const override
    {
        return QStringList { "numberOfCopies", "colorMode", "paper-option", "media", "quality", "selectedPageRange",
            "duplex-mode", "paperSource", "orientation" };
    }

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const SettingsDemoPrintService *>(&other) != nullptr;
    }
    JobPtr newJobWithPreviewJob(const PreviewJobPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &, const PrintInfoPtr &) override
    {
        return nullptr;
    }
    JobPtr newJobWithPrintJob(const JobPtr &, const PrintInfoPtr &) override { return nullptr; }
    std::optional<QList<GBPaper>> buildAvailablePapers() override
    {
        QList<GBPaper> papers;
        const auto &descriptions = GBPaperDescriptionManager::defaultManager();
        // Names without a generic description are left out of the result, so the list may be
        // shorter than four but holds no empty paper.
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
    // Two names are served, and both build the same settings screen; the value variant pushes one
    // more screen at the end.
    if (name != QLatin1String("print-settings") && name != QLatin1String("print-settings-value"))
        return false;
    installDefaultBuilder();
    // Static because the settings screen keeps its address and lives on after this function.
    static GBPrintersManager settingsDemoManager;
    const auto printer = GBPrinter::printerWithPrintService(std::make_shared<SettingsDemoPrintService>());
    settingsDemoManager.setCurrentPrinter(printer);
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    info->setPrinter(printer);
    // The number of pages is given before the range is chosen, so the range lies within a document
    // of known length.
    info->setDocumentPageCount(12);
    info->selectPagesInRange({ 1, 4 });
    info->setNumberOfCopies(2);
    auto settings = std::make_shared<KRiPhonePrintConfigurationViewController>(info, &settingsDemoManager);
    settings->setConfigurationOptions(15);
    auto navigation = std::make_shared<KRNavigationController>(settings);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    // Opens the optional rows without animation, and the reload that follows makes the table count
    // them.
    settings->printSettingsTableViewSection()->setDisclosed(true, false);
    settings->tableView()->reloadData();
    if (name == QLatin1String("print-settings-value")) {
        const auto titles = info->localizedSettingValues();
        // The value list may be missing, in which case an empty one is used, and the localized
        // titles may be missing too. The setting's name is the key for all three lookups here:
        // values, their titles and the screen's title.
        auto colours = std::make_shared<GBSettingTableViewController>(info, QStringLiteral("colorMode"),
            info->availableValuesForPrintSetting(QStringLiteral("colorMode")).value_or(QVariantList()),
            titles ? titles->value(QStringLiteral("colorMode")).toMap() : QVariantMap());
        colours->setTitle(info->localizedSettingNames()->value(QStringLiteral("colorMode")).toString());
        // The settings screen is told of the value screen before it is pushed, so the two know
        // each other as they do after a tap on the row.
        settings->setSettingViewController(colours);
        navigation->pushViewController(colours, false);
    }
    return true;
}

// A simple line icon for a setting of the print-settings bar, drawn in the colour given.
QImage printConfigDemoIcon(int kind, const QColor &ink)
{
    // 60 by 60 pixels at a ratio of 2 give 30 by 30 points, and the coordinates below are points.
    // The fill makes the background clear, since a new image holds undefined pixels.
    QImage image(QSize(60, 60), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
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
        // drawArc counts in sixteenths of a degree: the arc starts at 30 degrees and spans 120, so
        // it ends at 150 and forms a cap over the sheet.
        p.drawArc(QRectF(10, 3, 12, 12), 30 * 16, 120 * 16);
        break;
    // Any number besides 0 to 2 gives the two pages.
    default: // pages
        p.drawRect(QRectF(5, 6, 9, 12));
        p.drawRect(QRectF(16, 6, 9, 12));
        p.drawLine(QPointF(8, 24), QPointF(22, 24));
        break;
    }
    return image;
}

KRPrintSettingTabBarItemBase *printConfigDemoItem(KRPrintSettingTabBarItemBase *item, int kind, const QString &title)
{
    // Draws the icon twice, in grey for rest and in blue for the highlighted state. The item
    // passed in is returned, so a call can stand inside a list of items.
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
        // The sheet is 340 wide and centred by its start at half the width less 170.
        auto *sheet = new View(QRectF(b.width() / 2 - 170, 80, 340, 440));
        sheet->setBackgroundColor(Qt::white);
        view()->addSubview(sheet);
        m_bar = new KRPrintConfigurationTabBar(QRectF(0, b.height() - 60, b.width(), 60));
        m_bar->setBackgroundColor(QColor(247, 247, 247));
        // The bar sticks to the bottom and follows the width: the top margin may change while the
        // height stays 60.
        m_bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
        auto *copies = KRPrintConfigurationTabBarItem::tabBarItem<KRNumberOfCopiesPrintSettingTabBarItem>();
        printConfigDemoItem(copies, 0, QObject::tr("Copies"));
        // The count has an item class of its own, which is why this item is not created like the
        // plain ones.
        copies->setNumberOfCopies(2);
        auto *paper = printConfigDemoItem(
            KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>(), 1, QObject::tr("Paper"));
        // The Done item with the margins the settings' root controller gives it.
        auto *done = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintConfigurationDoneTabBarItem>();
        done->setContentInsets(QMarginsF(14, 0, 14, 0));
        auto *fixed = KRPrintConfigurationTabBarItem::fixedSpaceTabBarItem();
        fixed->setWidth(90);
        // Spacers and separators are items too and take an index: 0 is the fixed space, 2 the
        // copies, 4 the paper, 6 the orientation and 8 the Done item. The selection below and
        // viewDidAppear count on that order.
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
        // Index 4 is the paper item, the one the popover opened in viewDidAppear belongs to.
        m_bar->selectItemAtIndex(4);
    }
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        // A repeated appearance must not open a second popover. The popover is opened here and not
        // in viewDidLoad because it points at an item whose position must be settled.
        if (m_popover)
            return;
        auto *group = new KRPrintConfigurationTabBar();
        // Lets an item of the group be as wide as its content asks, instead of keeping the bar's
        // limit.
        group->setShouldConstrainMaxItemWidth(false);
        group->setItems({ printConfigDemoItem(KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>(),
                              1, QObject::tr("Letter")),
            printConfigDemoItem(KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>(), 1,
                QObject::tr("A4")),
            printConfigDemoItem(KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>(), 1,
                QObject::tr("4x6 in")),
            printConfigDemoItem(KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>(), 1,
                QObject::tr("5x7 in")) });
        // The second size, A4, is shown as the chosen one.
        group->selectItemAtIndex(1);
        m_popover = std::make_shared<KRPrintConfigurationTabBarPopoverController>(group);
        // Must be the index of the paper item in the list set by viewDidLoad. Its rectangle is
        // converted into the coordinates of the screen's view, in which the popover is placed.
        KRTabBarItem *paper = m_bar->items()[4];
        m_popover->presentHintFromRect(paper->convertRectToView(paper->bounds(), view()), view(), false);
    }

private:
    KRPrintConfigurationTabBar *m_bar = nullptr;
    // Keeps the popover open for as long as this screen lives; it also tells viewDidAppear that
    // the popover was already made.
    std::shared_ptr<KRPrintConfigurationTabBarPopoverController> m_popover;
};

// Serves two names, the phone's page-range editor and the tablet's settings bar, and installs the
// look inside the branch that matches.
bool showPrintConfigScreen(Window &window, const QString &name)
{
    if (name == QLatin1String("page-range")) {
        installDefaultBuilder();
        // As the settings screen registers it.
        MPUIManager::sharedManager().setUIBuilder(
            KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(KRUIBuilder::currentDeviceIdiom()),
            &KRPrintSettingPageRangeTableViewController::staticMetaObject);
        // Held here so that the print info outlives the function; each call puts a new one in its
        // place.
        static std::shared_ptr<GBPrintInfo> info;
        info = GBPrintInfo::defaultEverydayProfilePrintInfo();
        info->setDocumentPageCount(12);
        info->selectPagesInRange({ 2, 5 });
        // An empty settings table lies under the editor, so that the pushed screen has a screen to
        // go back to.
        auto settings = std::make_shared<KRTableViewController>(1);
        settings->setTitle(QObject::tr("Settings"));
        auto navigation = std::make_shared<KRNavigationController>(settings);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        auto screen = std::make_shared<KRPrintSettingPageRangeTableViewController>(info);
        navigation->pushViewController(screen, false);
        // The layout comes before the cell is asked for, so the table is loaded by then.
        window.layoutIfNeeded();
        // Takes the cell from the controller and gives it the focus if it is the cell for editing
        // a range; with any other cell the screen stays without a cursor.
        if (auto *range = dynamic_cast<KREditRangeCell *>(screen->cellForRowAtIndexPath(
                screen->tableView(), IndexPath::forRow(3, 0))))
            range->becomeFirstResponder();
        return true;
    }
    if (name == QLatin1String("print-settings-bar")) {
        installDefaultBuilder();
        window.setRootViewController(std::make_shared<PrintConfigBarDemo>());
        window.makeKeyAndVisible();
        return true;
    }
    return false;
}
#endif

#ifdef ORVIO_HAS_PRINTERS
// The no-printer guidance as the all-printers list shows it, and the add-printer screen in its
// navigation controller.
static bool showAddPrinterScreen(Window &window, const QString &name)
{
    std::shared_ptr<ViewController> root;
    if (name == QLatin1String("printers-guidance")) {
        installDefaultBuilder();
        root = std::make_shared<KRAllPrintersListGuidanceViewController>();
        // The title goes to the guidance screen itself; the variable then changes its meaning and
        // holds the navigation controller around that screen.
        root->setTitle(QObject::tr("Printers"));
        root = std::make_shared<KRNavigationController>(root);
    } else if (name == QLatin1String("add-printer")) {
        // Presented as the printer screens present it, so that it has its Cancel button.
        installDefaultBuilder();
        root = std::make_shared<KRViewController>();
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        // Presented over an empty root that is already on the window; a screen can be presented
        // only from one that is shown. This is why the branch returns by itself and skips the
        // common ending.
        root->presentViewController(std::make_shared<KRNavigationController>(std::make_shared<KRAddPrinterController>()), false);
        return true;
    } else {
        return false;
    }
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    return true;
}
#endif

#ifdef ORVIO_HAS_PRINTCONFIG
// The tablet print settings over a sample preview area, as the tablet preview holds them: the paper group
// open with its size grid over the preview, or the copies list open.
class TabletPrintSettingsDemo : public ViewController, public KRPrintConfigurationViewControllerDataSource
{
public:
    // True opens the list of copies, false the paper group; the choice is used once the screen
    // appears.
    explicit TabletPrintSettingsDemo(bool copies)
        : m_copies(copies)
    { }

    // The settings ask their data source whether there is something valid to print; the blank page
    // counts as valid.
    std::optional<bool> isContentValid() override { return true; }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        // Static because the settings controller holds its address, and the printer is set before
        // the controller is made over it.
        static GBPrintersManager tabletDemoManager;
        const auto printer = GBPrinter::printerWithPrintService(std::make_shared<SettingsDemoPrintService>());
        tabletDemoManager.setCurrentPrinter(printer);
        m_info = GBPrintInfo::defaultEverydayProfilePrintInfo();
        m_info->setPrinter(printer);
        m_info->setNumberOfCopies(3);
        m_settings = std::make_shared<KRiPadPrintConfigurationViewController>(m_info, &tabletDemoManager);
        // This screen answers the controller's questions, so it has to be set before the
        // controller's view is loaded below.
        m_settings->setDataSource(this);
        m_settings->setConfigurationOptions(1);
        View *settingsView = m_settings->view();
        settingsView->setFrame(view()->bounds());
        settingsView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(settingsView);
        // The preview's page in the holder.
        View *holder = m_settings->holderView();
        // Starts at half the holder's width less 200, which centres the 400 points; the two
        // flexible margins keep it centred when the holder changes its width.
        auto *page = new View(QRectF(holder->bounds().width() / 2 - 200, 40, 400, 520));
        page->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
        page->setBackgroundColor(Qt::white);
        holder->addSubview(page);
    }

    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        // The settings controller is not a child of this screen, so its appearance calls are
        // passed on by hand, and they come before the toolbar is used.
        m_settings->viewWillAppear(false);
        m_settings->viewDidAppear(false);
        KRPrintConfigurationRootController *root = m_settings->rootController();
        KRPrintConfigurationTabBar *bar = root->toolbar();
        const auto available = root->availableConfiqurationControllers();
        // Walks through the setting groups and opens the one asked for. The copies group is
        // recognised by being the root's own object, the paper group by its class.
        for (qsizetype i = 0; i < available.size(); ++i) {
            const bool copies = available[i].get() == root->numberOfCopiesController();
            const bool paper = dynamic_cast<KRPrintConfigurationPaperController *>(available[i].get()) != nullptr;
            if ((m_copies && copies) || (!m_copies && paper)) {
                // The group's number is not its place in the bar, since the bar has spacers and
                // separators as well; the item is searched for and its distance from the beginning
                // is the index to select.
                const auto &items = bar->items();
                const auto it = std::find(items.begin(), items.end(), available[i]->tabBarItem());
                if (it != items.end())
                    bar->selectItemAtIndex(quint64(it - items.begin()));
                // The paper group has a bar of its own; its first item opens the grid of sizes
                // over the preview.
                if (paper)
                    if (auto *group = dynamic_cast<KRPrintConfigurationGroupController *>(available[i].get()))
                        group->toolbar()->selectItemAtIndex(0);
            }
        }
    }

private:
    bool m_copies;
    std::shared_ptr<GBPrintInfo> m_info;
    std::shared_ptr<KRiPadPrintConfigurationViewController> m_settings;
};

bool showTabletPrintSettingsScreen(Window &window, const QString &name)
{
    // The two names differ in the group that is opened, which is decided by the flag given to the
    // screen.
    if (name != QLatin1String("tablet-print-settings") && name != QLatin1String("tablet-print-settings-copies"))
        return false;
    installDefaultBuilder();
    window.setRootViewController(
        std::make_shared<TabletPrintSettingsDemo>(name == QLatin1String("tablet-print-settings-copies")));
    window.makeKeyAndVisible();
    return true;
}
#endif

#ifdef ORVIO_HAS_SHELL
// The tablet home screen held upright (768 x 1024), on its home page or with the first source open
// on the content page; the landscape variants turn the device after it is shown.
static bool showTabletHomeScreen(Window &window, const QString &name)
{
    // A prefix is enough here, as the names behind it were checked against the full list by
    // showScreen.
    if (!name.startsWith(QLatin1String("tablet-home")))
        return false;
    // The device's kind, its screen and its position are set before the home screen is made,
    // because the home screen is chosen and laid out by them. The window gets the same 768 by 1024
    // points.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    platform::Device::current().setMainScreen(QSizeF(768, 1024), 2);
    platform::ui::Application::shared().setDeviceOrientation(1);
    window.setFrame(QRectF(0, 0, 768, 1024));
    KRApplicationMain::showHomeScreen(window);
    window.layoutIfNeeded();
    auto *home = dynamic_cast<KRiPadHomeScreenController *>(window.rootViewController());
    // The window shows a home screen in any case, so the answer stays true; without the tablet's
    // home there is nothing more to open.
    if (!home)
        return true;
    // Covers the content name and its landscape variant, which is turned at the end like the plain
    // home.
    if (name.startsWith(QLatin1String("tablet-home-content"))) {
        const auto holder = home->homeScreenGadgetsHolder()->homeScreenHolder();
        const auto sources = holder ? holder->contentSourcesHolder() : nullptr;
        // The first source that has a screen to show (one may need what the run lacks).
        if (sources)
            for (const auto &gadget : sources->visibleGadgets()) {
                // Chooses one source after the other until the holder has a content screen; a
                // source that shows nothing is passed over. Animations are finished after each
                // choice, so the check sees the result.
                if (auto *source = dynamic_cast<KRContentSourceGadget *>(gadget.get()))
                    source->selectSource();
                platform::ui::Animation::finishAll();
                if (home->gadgetsHolder()->contentController()) {
                    // The page scroll runs on the clock: land on the content page at once.
                    platform::ui::ScrollView *scroll = home->scrollView();
                    // Moves the pages to where the content holder stands, by its horizontal
                    // position, and then reports the end of the scroll by hand, since a move
                    // without animation brings no such report.
                    scroll->setContentOffset(QPointF(home->gadgetsHolder()->view()->frame().x(), 0), false);
                    home->scrollViewDidEndScrollingAnimation(scroll);
                    break;
                }
            }
    }
    if (name.endsWith(QLatin1String("-landscape"))) {
        // The device is turned after the upright screen has been shown, so the change of layout
        // goes through the application's own rotation; the animations it starts are finished at
        // once.
        platform::ui::Application::shared().setDeviceOrientation(3);
        platform::ui::Animation::finishAll();
    }
    window.layoutIfNeeded();
    return true;
}
#endif

#ifdef ORVIO_HAS_PRINTLOCATIONS
// The print-locations list by directory, its suggestion screen and the disclaimer screen (the block
// at the end of the file); they take the names the printers block shows with its own stand-ins.
QStringList printLocationDirectoryScreenNames();
// Asked first by showScreen: its list shares the name "print-locations-list" with the printers
// block, and the block asked first wins.
bool showPrintLocationDirectoryScreen(platform::ui::Window &window, const QString &name);
#endif

QStringList screenNames()
{
    // The list of what can be shown, put together anew at each call from fixed names and the lists
    // of the blocks. showScreen refuses a name that is missing here, so a new screen needs an
    // entry in this list as well as a branch below. These first seven names are there in every
    // build.
    QStringList names { QStringLiteral("printers"), QStringLiteral("detail"), QStringLiteral("editing"),
        QStringLiteral("alert"), QStringLiteral("sheet"), QStringLiteral("widgets"), QStringLiteral("search") };
#ifdef ORVIO_HAS_SHELL
    names << QStringLiteral("welcome");
#endif
#ifdef ORVIO_HAS_JOBS
    names << QStringLiteral("print-progress-bars") << QStringLiteral("print-progress-warning");
#endif
#ifdef ORVIO_HAS_PREVIEW
    names << QStringLiteral("preview-photo-letter") << QStringLiteral("preview-photo-letter-fit")
          << QStringLiteral("preview-photo-4x6") << QStringLiteral("preview-photo-grayscale")
          << QStringLiteral("preview-photo-two");
    names << QStringLiteral("preview-list") << QStringLiteral("preview-download") << QStringLiteral("preview-no-preview")
          << QStringLiteral("preview-list-document");
#endif
#ifdef ORVIO_HAS_PRINTERS
    names << QStringLiteral("printer-cells") << QStringLiteral("printer-buttons");
#endif
#ifdef ORVIO_HAS_PRINTERS
    names << QStringLiteral("printers-list") << QStringLiteral("printers-search");
#endif
#ifdef ORVIO_HAS_SHELL
    names << QStringLiteral("pin-entry") << QStringLiteral("parental-control") << QStringLiteral("diagnostics")
          << QStringLiteral("information") << QStringLiteral("whats-new") << QStringLiteral("tune-your-app");
#endif
#ifdef ORVIO_HAS_SHELL
    names << QStringLiteral("cross-promo-map") << QStringLiteral("cross-promo-scan") << QStringLiteral("cross-promo-ink");
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
    names << QStringLiteral("print-settings") << QStringLiteral("print-settings-value");
    names << QStringLiteral("page-range") << QStringLiteral("print-settings-bar");
#endif
#ifdef ORVIO_HAS_PRINTERS
    names << QStringLiteral("printers-guidance") << QStringLiteral("add-printer");
#endif
#ifdef ORVIO_HAS_PHOTOS
    names << photosScreenNames();
#endif
#ifdef ORVIO_HAS_EMAIL
    names << emailScreenNames();
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
    names << QStringLiteral("tablet-print-settings") << QStringLiteral("tablet-print-settings-copies");
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
    // The functions behind this name and the next have no list of their own and compare the name
    // directly, so text here and there must stay equal.
    names << QStringLiteral("print-settings-email");
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
    names << QStringLiteral("tablet-page-range");
#endif
#ifdef ORVIO_HAS_WEB
    names << webScreenNames();
#endif
#ifdef ORVIO_HAS_PRINTERS
    names << printLocationsScreenNames();

    names << printerSelectionScreenNames();
#endif
#ifdef ORVIO_HAS_MESSAGES
    names << messageScreenNames();
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
    names << photoToolsScreenNames();
#endif
#ifdef ORVIO_HAS_SHELL
    names << gadgetScreenNames();
#endif
#ifdef ORVIO_HAS_SHELL
    // All four begin with "tablet-home", the prefix by which showTabletHomeScreen recognises its
    // own.
    names << QStringLiteral("tablet-home") << QStringLiteral("tablet-home-content")
          << QStringLiteral("tablet-home-landscape") << QStringLiteral("tablet-home-content-landscape");
#endif
#ifdef ORVIO_HAS_CLOUDPRINT
    names << activationScreenNames();
#endif
#ifdef ORVIO_HAS_EMAIL
    names << emailAccountsScreenNames();
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    names << cloudScreenNames();
#endif
#ifdef ORVIO_HAS_PREVIEW
    names << photoHolderScreenNames();
    names << phonePreviewScreenNames();
#endif
#ifdef ORVIO_HAS_JOBS
    names << jobDetailScreenNames();
    names << jobNotificationsScreenNames();
#endif
#ifdef ORVIO_HAS_PRINTLOCATIONS
    // The printers block also lists "print-locations-list"; the directory rows answer it (below).
    for (const QString &directoryScreen : printLocationDirectoryScreenNames())
        if (!names.contains(directoryScreen))
            names << directoryScreen;
#endif
#ifdef ORVIO_HAS_PRINTLOCATIONS
    names << printLocationCalloutScreenNames();
#endif
#ifdef ORVIO_HAS_PREVIEW
    // photo row and PDF pages
    names << photoRowScreenNames();
#endif
#ifdef ORVIO_HAS_PREVIEW
    // web-rendered documents
    names << webDocumentScreenNames();
#endif
#ifdef ORVIO_HAS_JOBS
    names << tabletProgressScreenNames();
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    names << boxCloudScreenNames();
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    names << evernoteCloudScreenNames();
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    names << evernoteScreenNames();
#endif
#ifdef ORVIO_HAS_EMAIL
    names << emailMessagesScreenNames();
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    names << dropboxCloudScreenNames();
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    names << googleDriveScreenNames();
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    names << facebookScreenNames();
#endif
#ifdef ORVIO_HAS_PREVIEW
    // sheet choice
    names << tabSelectionScreenNames();
#endif
#ifdef ORVIO_HAS_PREVIEW
    names << tabletPreviewScreenNames();
#endif
#ifdef ORVIO_HAS_SETTINGSAPP
    names << openInScreenNames();
#endif
#ifdef ORVIO_HAS_SETTINGSAPP
    names << applicationSettingsScreenNames();
#endif
    // The order is that of the blocks and has no meaning for the dispatch, which asks whether a
    // name is contained.
    return names;
}

bool showScreen(Window &window, const QString &name)
{
    // After this test the name is known to belong to some screen, so the branches below may use
    // prefixes and the end of the function may treat what is left as the plain printers list.
    if (!screenNames().contains(name))
        return false;
#ifdef ORVIO_HAS_PRINTLOCATIONS
    // Before the printers block, which answers the list with stand-in services of its own.
    if (showPrintLocationDirectoryScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_SHELL
    if (name == QLatin1String("welcome")) {
        // The first-launch flow as the root controller shows it: in a navigation controller on phones.
        installDefaultBuilder();
        auto welcome = KRWelcomeScreenController::welcomeScreenController();
        // Set while the controller is fresh and before the window takes it, so the button is there
        // when the view loads.
        welcome->setShouldShowSignInButton(true);
        std::shared_ptr<ViewController> root = welcome;
        if (!MPUIBuilder::isTablet())
            root = std::make_shared<KRNavigationController>(welcome);
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        return true;
    }
#endif
#ifdef ORVIO_HAS_PREVIEW
    // The photo holder's and the photo row's screens share the prefix and have blocks of their own.
    if (name.startsWith(QLatin1String("preview-photo")) && !photoHolderScreenNames().contains(name)
        && !photoRowScreenNames().contains(name)) {
        // Reached just for the plain photo previews: the two blocks whose names begin in the same
        // way are asked for their lists first and serve those names further down.
        showPhotoPreview(window, name);
        return true;
    }
    if (name == QLatin1String("preview-list") || name == QLatin1String("preview-download")
        || name == QLatin1String("preview-no-preview") || name == QLatin1String("preview-list-document")) {
        // The four names share one function, which looks at the name again to choose the
        // documents.
        showPreviewHolder(window, name);
        return true;
    }
#endif
#ifdef ORVIO_HAS_PRINTERS
    if (name == QLatin1String("printer-cells") || name == QLatin1String("printer-buttons")) {
        installDefaultBuilder();
        // The flag chooses both the content and the title: the buttons alone, or the cells with
        // the buttons after them.
        const bool buttons = name == QLatin1String("printer-buttons");
        auto gallery = std::make_shared<PrinterCellsGallery>(buttons);
        gallery->setTitle(buttons ? QObject::tr("Current printer") : QObject::tr("Printer cells"));
        window.setRootViewController(std::make_shared<NavigationController>(gallery));
        window.makeKeyAndVisible();
        return true;
    }
#endif
#ifdef ORVIO_HAS_PRINTERS
    if (name == QLatin1String("printers-list") || name == QLatin1String("printers-search")) {
        installDefaultBuilder();
        // One screen class for both names; the search variant opens its search when the screen has
        // appeared.
        auto list = std::make_shared<PrintersListDemo>(name == QLatin1String("printers-search"));
        window.setRootViewController(std::make_shared<NavigationController>(list));
        window.makeKeyAndVisible();
        return true;
    }
#endif
#ifdef ORVIO_HAS_SHELL
    // From here on most blocks follow one pattern: the function itself tells whether the name is
    // its own, and false passes the name on to the next one.
    if (showSettingsScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_SHELL
    // Returns the answer in both cases, so a promotion without a panel is reported as not shown
    // and does not go on to the later screens.
    if (name.startsWith(QLatin1String("cross-promo-")))
        return showCrossPromoScreen(window, name);
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
    if (showPrintSettingsScreen(window, name))
        return true;
    if (showPrintConfigScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_PRINTERS
    if (showAddPrinterScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_PHOTOS
    if (showPhotosScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_EMAIL
    if (showEmailScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
    if (showTabletPrintSettingsScreen(window, name))
        return true;
    if (showPrintSettingsEmailScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_MESSAGES
    if (showMessageScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
    if (showTabletPageRangeScreen(window, name))
        return true;
    if (showPhotoToolsScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_WEB
    if (showWebScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_PRINTERS
    if (showPrintLocationsScreen(window, name))
        return true;
    if (showPrinterSelectionScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_SHELL
    if (showGadgetScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_SHELL
    if (showTabletHomeScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_CLOUDPRINT
    if (showActivationScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_EMAIL
    if (showEmailAccountsScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    if (showCloudScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_PREVIEW
    if (showPhotoHolderScreen(window, name))
        return true;
    if (showPhonePreviewScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_JOBS
    if (showJobDetailScreen(window, name))
        return true;
    if (showJobNotificationsScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_PRINTLOCATIONS
    if (showPrintLocationCalloutScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_PREVIEW
    // photo row and PDF pages
    if (showPhotoRowScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_PREVIEW
    // web-rendered documents
    if (showWebDocumentScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_JOBS
    if (showTabletProgressScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    if (showBoxCloudScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    if (showEvernoteCloudScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    if (showEvernoteScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    if (showFacebookScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_EMAIL
    if (showEmailMessagesScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    if (showDropboxCloudScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_CLOUDSTORAGE
    if (showGoogleDriveScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_PREVIEW
    // sheet choice
    if (showTabSelectionScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_PREVIEW
    if (showTabletPreviewScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_SETTINGSAPP
    if (showOpenInScreen(window, name))
        return true;
#endif
#ifdef ORVIO_HAS_SETTINGSAPP
    if (showApplicationSettingsScreen(window, name))
        return true;
#endif
    if (name == QLatin1String("widgets") || name == QLatin1String("search")) {
        // The widgets list needs the grouped look that installDefaultBuilder registers for it.
        installDefaultBuilder();
        std::shared_ptr<ViewController> root;
        if (name == QLatin1String("widgets")) {
            root = std::make_shared<WidgetsController>();
        } else {
            auto host = std::make_shared<SearchHostController>();
            root = host;
        }
        auto navigation = std::make_shared<NavigationController>(root);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        if (name == QLatin1String("search")) {
            // Static because presentInView receives the host's view and not the host, so nobody
            // else is sure to keep the controller. A later call replaces it.
            static std::shared_ptr<DemoSearchController> search;
            search = std::make_shared<DemoSearchController>();
            search->setSearchPlaceholder(QObject::tr("Printer name or address"));
            // The search covers the view from 220 down: 568 points of height leave 348 for it. The
            // activity row at 120 and the bar at 170 stay visible above.
            search->presentInView(root->view(), QRectF(0, 220, root->view()->bounds().width(),
                                                       root->view()->bounds().height() - 220), false);
            search->searchBar()->setText(QObject::tr("Office"));
            // The text was set by code, so the table is asked to read the results anew.
            search->tableView()->reloadData();
        }
        return true;
    }
    // The base of the names that are left: printers, detail, editing, alert, sheet and the
    // print-progress ones. A listed name whose own block answered false arrives here too and shows
    // the plain list.
    auto printers = std::make_shared<PrintersController>();
    auto navigation = std::make_shared<NavigationController>(printers);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    if (name == QLatin1String("detail")) {
        // Pushed without animation over the list, so the back button leads to the printers.
        navigation->pushViewController(std::make_shared<DetailController>(QObject::tr("Office Laser")), false);
    } else if (name == QLatin1String("editing")) {
        printers->setEditing(true, false);
    } else if (name == QLatin1String("alert")) {
        // Two buttons and no delegate; the alert is shown over the printers list already on the
        // window.
        auto *alert
            = new AlertView(QObject::tr("No Printer"), QObject::tr("Turn the printer on and join the same network."),
                nullptr, QObject::tr("Cancel"), { QObject::tr("Try Again") });
        alert->show();
#ifdef ORVIO_HAS_JOBS
    } else if (name.startsWith(QLatin1String("print-progress"))) {
        installDefaultBuilder();
        // The progress screen covers the navigation controller, as over the preview.
        const bool warning = name.endsWith(QLatin1String("warning"));
        // The bars are added to the view of the printers screen, while the warning variant is
        // presented from the navigation controller around it. The conditional needs one common
        // pointer type, hence the explicit type.
        showPrintProgress(window, warning ? std::shared_ptr<ViewController>(navigation) : printers, warning);
#endif
    } else if (name == QLatin1String("sheet")) {
        // The sheet points at a rectangle of 44 by 44 in the top left corner, which matters where
        // it is shown as a popover.
        auto *sheet = new ActionSheet(QObject::tr("Print the document"), nullptr, QObject::tr("Cancel"),
            QObject::tr("Remove Printer"), { QObject::tr("Print"), QObject::tr("Preview") });
        sheet->showFromRect(QRectF(0, 0, 44, 44), printers->view(), false);
    }
    return true;
}

} // namespace demo

#include "DemoScreen.moc"

#ifdef ORVIO_HAS_PHOTOS
#include "Sources/Controllers/ContentSources/Photos/KRPhotosContentSource.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"
#include "platform/photos/FolderPhotoLibrary.h"
#include "platform/ui/CollectionView.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>

namespace demo {

namespace {

// A pictures folder of drawn photos: some at the top, two albums.
QString makeDemoPicturesFolder()
{
    // The folder is removed first, so that pictures of an earlier run do not mix with the seven,
    // nine and five made here.
    const QString demo = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/photos-demo");
    QDir(demo).removeRecursively();
    const QString root = demo + QStringLiteral("/Pictures");
    // An empty folder name stands for the top of the picture folder; the other two become
    // subfolders and so albums.
    const struct
    {
        const char *folder;
        int count;
        QColor sky;
    } albums[] = { { "", 7, QColor(120, 180, 230) }, { "Holidays", 9, QColor(250, 190, 120) },
        { "Garden", 5, QColor(150, 210, 150) } };
    // Runs on across the albums, so no two pictures share a number: the 21 files are IMG_1000.jpg
    // to IMG_1020.jpg. It also varies the colours and positions without any randomness, so each
    // run draws the same pictures.
    int seed = 0;
    for (const auto &album : albums) {
        // The slash is added only with a name, which makes the first album's folder the root
        // itself.
        const QString folder = root + (album.folder[0] ? QStringLiteral("/") + QLatin1String(album.folder) : QString());
        QDir().mkpath(folder);
        for (int i = 0; i < album.count; ++i, ++seed) {
            QImage picture(400, 300, QImage::Format_RGB32);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            // The remainder keeps the sky between 100 and 139 per cent of its brightness; seed 3
            // gives 51 % 40 = 11 and so 111 per cent.
            painter.fillRect(picture.rect(), album.sky.lighter(100 + (seed * 17) % 40));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 230, 90));
            painter.drawEllipse(QPointF(60 + (seed * 53) % 280, 70), 30, 30);
            painter.setBrush(QColor::fromHsv((seed * 37) % 360, 120, 140));
            // The ground begins between 190 and 229 and is 120 high, so it reaches the lower edge
            // at 300 in each picture.
            painter.drawRect(0, 190 + (seed * 13) % 40, 400, 120);
            // Painting is ended before saving, so the file gets the finished picture.
            painter.end();
            picture.save(folder + QStringLiteral("/IMG_%1.jpg").arg(1000 + seed, 4, 10, QLatin1Char('0')), "JPG", 90);
        }
    }
    return root;
}

} // namespace

QStringList photosScreenNames()
{
    return { QStringLiteral("photos-albums"), QStringLiteral("photos-grid") };
}

bool showPhotosScreen(platform::ui::Window &window, const QString &name)
{
    if (!photosScreenNames().contains(name))
        return false;
    // Look, picture folder, library factory and clock are all in place before the source is made,
    // because the source reaches for them when it starts.
    installDefaultBuilder();
    const QString root = makeDemoPicturesFolder();
    platform::PhotoLibrary::setFactory([root] { return std::make_shared<platform::FolderPhotoLibrary>(root); });
    // The store answers on the scheduler: a clock of our own lets the screen settle before the picture.
    static platform::ManualScheduler clock;
    // Static because its address is installed. Time for scheduled work stands still until
    // settleDemo moves it, and the clock is taken out again at the end of the function.
    platform::Scheduler::install(&clock);
    // The source goes with the application object, while the notification centre still stands.
    static std::unique_ptr<KRPhotosContentSource> source;
    source = std::make_unique<KRPhotosContentSource>();
    qAddPostRoutine([] { source.reset(); });
    std::shared_ptr<ViewController> content = source->contentViewController();
    const bool tablet = MPUIBuilder::isTablet();
    // On a tablet the source's controller fills the window by itself; on a phone it needs a
    // navigation controller around it.
    window.setRootViewController(tablet ? content : std::make_shared<KRNavigationController>(content));
    window.makeKeyAndVisible();
    // Five rounds of serving events and moving the clock by 500 ms give scheduled work 2.5 seconds
    // of its own time, while hardly any real time passes. The rounds alternate because an event
    // may schedule work and scheduled work may post events.
    const auto settleDemo = [&window] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(500));
        }
        window.layoutIfNeeded();
    };
    settleDemo();
    if (name == QLatin1String("photos-grid")) {
        auto list = source->assetsLibraryViewController();
        // Chooses the second row of the list as a tap would, and settles before the grid is asked
        // for, since the grid is made in answer to the choice.
        list->didSelectRowAtIndexPath(list->tableView(), platform::ui::IndexPath(0, 1));
        settleDemo();
        auto grid = source->assetsGroupController();
        // Switches the grid to choosing photos before the items below are selected.
        grid->selectPhotos();
        platform::ui::CollectionView *tiles = grid->collectionView();
        for (int item : { 0, 2, 3 }) {
            // Selecting by code and reporting the selection are two steps: the first marks the
            // tile, the second tells the grid's controller, as a tap would do both.
            tiles->selectItemAtIndexPath(platform::ui::IndexPath(0, item), false);
            grid->didSelectItemAtIndexPath(tiles, platform::ui::IndexPath(0, item));
        }
        settleDemo();
    }
    // Takes the manual clock out again, so nothing scheduled later waits for a clock that is no
    // longer moved.
    platform::Scheduler::install(nullptr);
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_EMAIL
#include "Sources/Controllers/ContentSources/Email/KRAddEmailAccountViewController.h"
#include "Sources/Controllers/ContentSources/Email/KREmailAccountPreset.h"
#include "Sources/Controllers/ContentSources/Email/KREmailAccountViewController.h"
#include "Sources/ui/KRNavigationController.h"

namespace demo {

QStringList emailScreenNames()
{
    return { QStringLiteral("email-add-account"), QStringLiteral("email-account-settings"),
        QStringLiteral("email-account-settings-unfolded") };
}

// The add-account list as its first screen, and the settings of a new account: folded for a
// service preset, unfolded for the other-server one (it has no host name yet).
bool showEmailScreen(platform::ui::Window &window, const QString &name)
{
    if (!emailScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // A list of its own: the demonstration touches no stored account.
    static KREmailAccountsManager manager;
    std::shared_ptr<platform::ui::ViewController> content;
    if (name == QLatin1String("email-add-account")) {
        // The first screen needs no account; it works on the empty list above.
        content = KRAddEmailAccountViewController::create(&manager);
    } else {
        const bool unfolded = name == QLatin1String("email-account-settings-unfolded");
        // The ending of the name chooses the preset, and the preset decides which fields are
        // already filled in.
        const KREmailAccountPresetPtr preset
            = unfolded ? KREmailAccountPreset::otherServerPreset() : KREmailAccountPreset::GMailServerPreset();
        const KREmailAccountBasePtr account = preset->generateEmailAccount();
        // Given before the screen is made, so the address field opens with a value.
        account->setAddress(QStringLiteral("jane.doe"));
        content = KREmailAccountViewController::controllerWithEmailAccount(account, &manager);
    }
    window.setRootViewController(std::make_shared<KRNavigationController>(content));
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif
#ifdef ORVIO_HAS_PRINTCONFIG
#include "Sources/printconfig/KRiPhonePrintConfigurationViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

namespace demo {

bool showPrintSettingsEmailScreen(platform::ui::Window &window, const QString &name)
{
    if (name != QLatin1String("print-settings-email"))
        return false;
    installDefaultBuilder();
    // Static because the settings screen keeps its address beyond this call.
    static GBPrintersManager emailDemoManager;
    const auto printer = GBPrinter::printerWithPrintService(std::make_shared<SettingsDemoPrintService>());
    emailDemoManager.setCurrentPrinter(printer);
    // The sample printer stands for a cloud printer with its own address.
    const QString identifier = printer->identifier();
    auto &hooks = GBPrinterKinds::hooks();
    // The hooks hold for the whole process and are asked about any printer, so they compare
    // identifiers: the sample printer is a cloud printer with an address, others are not and get
    // an empty one. The identifier is copied into the lambdas because they outlive this function.
    hooks.isCloudPrintPrinter = [identifier](const GBPrinter &p) { return p.identifier() == identifier; };
    hooks.email = [identifier](const GBPrinter &p) {
        return p.identifier() == identifier ? QStringLiteral("office.inkjet@print.example") : QString();
    };
    // Made after the hooks, so whatever the print info or the screen asks about the printer
    // already gets the cloud answers.
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    info->setPrinter(printer);
    auto settings = std::make_shared<KRiPhonePrintConfigurationViewController>(info, &emailDemoManager);
    settings->setConfigurationOptions(15);
    window.setRootViewController(std::make_shared<KRNavigationController>(settings));
    window.makeKeyAndVisible();
    // A reload after the window is shown lets the table count the e-mail section that the hooks
    // bring.
    settings->tableView()->reloadData();
    return true;
}

} // namespace demo
#endif
#ifdef ORVIO_HAS_WEB
#include "Sources/Controllers/ContentSources/Web/KRWebToolbarControllerBase.h"
#include "Sources/Controllers/ContentSources/Web/KRWebURLPrompter.h"
#include "Sources/Controllers/ContentSources/Web/KRWebViewController.h"
#include "Sources/Controllers/ContentSources/Web/KRiPadWebToolbarController.h"
#include "Sources/Controllers/ContentSources/Web/KRiPhoneWebToolbarController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"

#include "platform/StandardPaths.h"
#include "platform/ui/Animation.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace demo {

namespace {

// A page of the run's own, in a folder of the run's own.
QUrl makeDemoWebPage()
{
    const QString folder = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/web-demo");
    // Removed and made anew, so the folder holds nothing but this run's page.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile page(folder + QStringLiteral("/index.html"));
    if (page.open(QIODevice::WriteOnly)) {
        page.write("<!DOCTYPE html><html><head><meta charset='utf-8'><title>Garden Club News</title>"
                   "<style>body{font-family:sans-serif;margin:16px;color:#333}h1{color:#2a6f3c;font-size:26px}"
                   ".card{background:#eef5ec;border-radius:8px;padding:12px;margin:12px 0}"
                   "a{color:#1a5fb4}</style></head><body>"
                   "<h1>Garden Club News</h1><p>Spring planting starts this weekend. Bring gloves and seeds.</p>"
                   "<div class='card'><b>Saturday</b><br>Tomatoes, beans and herbs in the north beds.</div>"
                   "<div class='card'><b>Sunday</b><br>Compost workshop at the shed, 10:00.</div>"
                   "<p><a href='schedule.pdf'>Download the season schedule (PDF)</a></p></body></html>");
        page.close();
    }
    // The address is formed from the path alone, whether or not the file could be written.
    return QUrl::fromLocalFile(folder + QStringLiteral("/index.html"));
}

void waitForDemoPage(KRWebViewController *browser, platform::ui::Window &window)
{
    QElapsedTimer waited;
    waited.start();
    // The engine loads and draws on its own threads; the run waits for it, a few seconds at most.
    while (waited.elapsed() < 8000) {
        // Serves events for up to 50 ms a round so that the engine's messages arrive.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The page has to be done loading and 2.5 seconds must have passed; a browser that has not
        // begun to load yet is therefore not mistaken for one that has finished. Eight seconds end
        // the wait in any case.
        if (browser->webView() && !browser->webView()->isLoading() && waited.elapsed() > 2500)
            break;
    }
    window.layoutIfNeeded();
}

} // namespace

QStringList webScreenNames()
{
    return { QStringLiteral("web-start"), QStringLiteral("web-browser"), QStringLiteral("web-error"),
        QStringLiteral("web-suggestions") };
}

bool showWebScreen(platform::ui::Window &window, const QString &name)
{
    if (!webScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // The run's history lives in a folder of its own, never the user's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/web-demo-data")));
    // The start page is what the browser shows with no address remembered; the other names load
    // the page written for the run.
    const bool firstState = name == QLatin1String("web-start");
    if (firstState) {
        // Nothing remembered yet: the first opening shows the start page the application ships.
        if (KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter())
            prompter->removeAllURLs();
    }
    // An empty address for the start page also saves writing the file.
    const QUrl page = firstState ? QUrl() : makeDemoWebPage();
    // The window keeps the screen; it goes with the window, while the engine's widgets still stand.
    const auto browser = std::make_shared<KRWebViewController>();
    const bool tablet = MPUIBuilder::isTablet();
    std::shared_ptr<ViewController> root;
    if (tablet)
        root = std::make_shared<KRColumnViewController>(browser);
    else
        root = std::make_shared<KRNavigationController>(browser);
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    // One round of events after showing lets the browser finish its first set-up before it is
    // given an address.
    QCoreApplication::processEvents();
    if (!firstState) {
        // The address bar is told first and the load begun second, so the bar is right while the
        // page loads.
        browser->toolbarController()->setURL(page);
        browser->loadURL(page);
    }
    waitForDemoPage(browser.get(), window);
    // Called by hand after the wait, so buttons and title match the page whether or not the
    // engine's own report has come.
    browser->setupUIForLoadedPage();
    auto *toolbar = static_cast<KRWebToolbarControllerBase *>(browser->toolbarController());
    // The page is a file the run wrote; the bar shows the address such a page would have on the web.
    if (!firstState)
        toolbar->setURL(QUrl(QStringLiteral("https://gardenclub.example/news")));
    if (name == QLatin1String("web-error")) {
        // The error is made here with its code and text, and the address shown with it is another
        // one than the loaded page's; no request is sent.
        browser->showError(platform::makeError(platform::Error::URLDomain, -1003,
                               QStringLiteral("A server with the specified hostname could not be found.")),
            QUrl(QStringLiteral("http://no-such-host.example/")));
    } else if (name == QLatin1String("web-suggestions")) {
        if (KRWebURLPrompter *prompter = KRWebURLPrompter::defaultPrompter()) {
            // The list is emptied first, so the suggestions are exactly the four addresses
            // remembered here. The last of them has a letter outside ASCII in its host, which
            // shows how such an address is displayed.
            prompter->removeAllURLs();
            for (const char *address : { "https://gardenclub.example/news", "https://seeds.example/catalogue",
                     "http://weather.example/today", "https://bücher.example/garden" })
                prompter->rememberURL(KRWebToolbarControllerBase::URLForAddress(QString::fromUtf8(address)));
        }
        // An address on the clipboard can be offered as a suggestion as well, so one is put there
        // before editing begins.
        QGuiApplication::clipboard()->setText(QStringLiteral("https://compost.example/guide"));
        platform::ui::TextField *field = toolbar->addressTextField();
        // Follows the steps of a person typing: the field gets the focus, editing is reported, and
        // then a "g" at position 0 replacing nothing. The reports are called by hand because the
        // text does not come from a keyboard.
        field->becomeFirstResponder();
        toolbar->textFieldShouldBeginEditing(field);
        toolbar->textFieldShouldChangeCharacters(field, 0, 0, QStringLiteral("g"));
        // The suggestions may slide in; finishing the animations shows them in their final place.
        platform::ui::Animation::finishAll();
    }
    window.layoutIfNeeded();
    QCoreApplication::processEvents();
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_PRINTERS
#include "Sources/printers/KRMSRPrintersListViewController.h"
#include "Sources/printers/KRMSVPrinterMapAnnotation.h"
#include "Sources/printers/KRPrintLocationServices.h"
#include "Sources/printers/KRiPadMSRPrintersListViewController.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "foundation/KRLocationManager.h"

namespace demo {

namespace {

// A callout: the print location's address and a button to print there.
class GalleryLocationCallout : public KRMSVPrinterCalloutViewController
{
public:
    using KRMSVPrinterCalloutViewController::KRMSVPrinterCalloutViewController;

    // The base class loads first, then the title and the two views are added. Address and button
    // stand one above the other, from 8 to 48 and from 50 to 84.
    void viewDidLoad() override
    {
        KRMSVPrinterCalloutViewController::viewDidLoad();
        setTitle(MSVPrinter()->humanReadableName());
        View *root = view();
        root->setBackgroundColor(Qt::white);
        auto *address = new Label(QRectF(12, 8, root->bounds().width() - 24, 40));
        address->setAutoresizingMask(FlexibleWidth);
        // The service's name() carries the street address here, because PrintLocationsDemo passes
        // the address in that place and the shop's name as the readable name.
        address->setText(MSVPrinter()->name());
        address->setFont(Font::systemFont(14));
        address->setNumberOfLines(2);
        root->addSubview(address);
        auto *print = new Button(Button::Type::Custom, QRectF(12, 50, root->bounds().width() - 24, 34));
        print->setAutoresizingMask(FlexibleWidth);
        print->setBackgroundColor(QColor(0, 122, 255));
        print->setCornerRadius(6);
        print->setTitleColor(Qt::white);
        print->setTitle(QObject::tr("Print here"));
        root->addSubview(print);
    }
};

// Print locations of a town, with positions and one address each, and a user in the middle.
class GalleryPrintLocations : public KRPrintLocationServices
{
public:
    // Says that the near search has already succeeded, so the list shows what is registered
    // without searching first.
    std::optional<bool> MSVNearSearchHasSucceed(GBPrintersManager &) override { return true; }
    std::optional<QGeoCoordinate> coordinateForPrinter(const GBPrinter &printer) override
    {
        // A printer without an entry has no position, and the map can leave it out; the lookup
        // does not insert anything.
        const auto at = positions.constFind(printer.identifier());
        return at == positions.constEnd() ? std::nullopt : std::optional<QGeoCoordinate>(*at);
    }
    std::shared_ptr<KRMSVPrinterCalloutViewController> newPrinterCalloutViewController(
        const GBPrinter::Ptr &printer) override
    {
        return std::make_shared<GalleryLocationCallout>(printer);
    }
    // The room for a callout: 260 wide and 136 high, which holds the 84 points its two views take.
    QSizeF calloutContentSize() override { return QSizeF(260, 136); }

    // Filled by PrintLocationsDemo under the identifiers its manager gave to the printers, so the
    // keys have to be those of registered printers.
    QHash<QString, QGeoCoordinate> positions;
};

// The print-locations list as the printers screen holds it; in map mode with a callout open when asked.
class PrintLocationsDemo : public ViewController, public KRPrintersListViewControllerOwner
{
public:
    // Registers the shops, collects their identifiers and positions, and then sets the hooks and
    // services that the list will ask. All of it comes before the list is made in viewDidLoad.
    explicit PrintLocationsDemo(bool map)
        : m_map(map)
    {
        setTitle(QObject::tr("Printers"));
        auto services = std::make_shared<GalleryPrintLocations>();
        struct Shown
        {
            const char *serial;
            const char *name;
            const char *address;
            double latitude, longitude;
        };
        QSet<QString> locations;
        // A city on a lake shore, so that the map shows land and water under the pins.
        for (const Shown &shown : { Shown { "L1", "Copy Corner", "12 Market Street", 41.8850, -87.6240 },
                 Shown { "L2", "City Library", "3 Library Square", 41.8790, -87.6290 },
                 Shown { "L3", "Print Shop West", "88 Station Road", 41.8820, -87.6330 },
                 Shown { "L4", "University Hall", "1 Campus Way", 41.8890, -87.6280 } }) {
            // Registering gives back the printer, whose identifier is needed for the position and
            // the hooks. The arguments are the serial number, the address in the place of the
            // name, and the shop's name.
            const GBPrinter::Ptr printer = m_manager.registerPrintService(std::make_shared<GalleryPrintService>(
                QString::fromLatin1(shown.serial), QObject::tr(shown.address), QObject::tr(shown.name), true, true,
                false));
            locations << printer->identifier();
            services->positions.insert(printer->identifier(), QGeoCoordinate(shown.latitude, shown.longitude));
            m_printers << printer;
        }
        // The set is copied into the lambda, because the hooks stay in force after this screen is
        // gone.
        auto is = [locations](const GBPrinter &printer) { return locations.contains(printer.identifier()); };
        auto &hooks = GBPrinterKinds::hooks();
        // One test answers three questions: the registered shops are print locations of both kinds
        // and count as found nearby, while other printers are none of these.
        hooks.isMSVPrinter = hooks.isMSRPrinter = hooks.isFoundAsNear = is;
        KRPrintLocationServices::registerServices(services);
        showUserPosition();
    }
    ~PrintLocationsDemo() override
    {
        // Takes back the owner pointer, which would otherwise point at this destroyed screen;
        // without a loaded view there is no list to tell.
        if (m_list) {
            m_list->setActive(false);
            m_list->setOwner(nullptr);
        }
    }

    NavigationItem *activeNavigationItem() override { return navigationItem(); }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        if (MPUIBuilder::isTablet())
            m_list = std::make_shared<KRiPadMSRPrintersListViewController>(&m_manager);
        else
            m_list = std::make_shared<KRiPhoneMSRPrintersListViewController>(&m_manager);
        // The owner first, then the child, its view and the report of the move; the list can reach
        // its owner from the moment its view loads.
        m_list->setOwner(this);
        addChildViewController(m_list);
        m_list->view()->setFrame(view()->bounds());
        m_list->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(m_list->view());
        m_list->didMoveToParentViewController(this);
    }
    void viewWillAppear(bool animated) override
    {
        ViewController::viewWillAppear(animated);
        m_list->setActive(true);
    }
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        // Does nothing for the plain list, and does not switch again when the screen appears a
        // second time.
        if (!m_map || m_list->isMapMode())
            return;
        // The list's location cells started the location manager, which then took the platform's
        // last position: none without a positioning source. The user stands here again.
        showUserPosition();
        // Map mode is entered without animation, and the map controller is asked for after that.
        m_list->setMapMode(true, false);
        KRPrintersListMapViewController *map = m_list->mapViewController();
        // The pins are found by printer identifier; the first registered shop gets its callout
        // opened.
        map->mapView()->selectAnnotation(map->printerMapAnnotations().value(m_printers.first()->identifier()), false);
    }

private:
    // Sets the user's position in the shared location manager; called in the constructor and again
    // before the map opens.
    static void showUserPosition()
    {
        auto fix = std::make_shared<platform::Location>();
        fix->coordinate = QGeoCoordinate(41.8830, -87.6265);
        fix->horizontalAccuracy = 5;
        KRLocationManager::sharedManager().setLocation(fix);
    }

    GBPrintersManager m_manager;
    // In the order of registration; the first one is the shop whose callout opens.
    QList<GBPrinter::Ptr> m_printers;
    std::shared_ptr<KRMSRPrintersListViewController> m_list;
    bool m_map;
};

} // namespace

QStringList printLocationsScreenNames()
{
    return { QStringLiteral("print-locations-list"), QStringLiteral("print-locations-map") };
}

bool showPrintLocationsScreen(Window &window, const QString &name)
{
    if (!printLocationsScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // The flag alone separates the two names: the same screen as a list, or switched to its map
    // after it has appeared.
    auto demo = std::make_shared<PrintLocationsDemo>(name == QLatin1String("print-locations-map"));
    window.setRootViewController(std::make_shared<NavigationController>(demo));
    window.makeKeyAndVisible();
    return true;
}

} // namespace demo
#endif
#ifdef ORVIO_HAS_PRINTERS
#include "Sources/printers/KRPrinterInfoButton.h"
#include "Sources/printers/KRPrinterInfoView.h"
#include "Sources/printers/KRiPadPrintersViewController.h"
#include "Sources/printers/KRiPhonePrintersViewController.h"
#include "Sources/ui/KRIPadPseudoModalViewController.h"

namespace demo {

QStringList printerSelectionScreenNames()
{
    return { QStringLiteral("printers-screen"), QStringLiteral("printers-sheet"), QStringLiteral("printer-info-button") };
}

namespace {

// The gallery's printers in the shared printers manager, the first one current.
void registerPrinterSelectionDemoPrinters()
{
    // The shared manager is used because the screens of this block read it themselves instead of
    // being given one.
    auto &manager = GBPrintersManager::defaultManager();
    struct Shown
    {
        const char *serial;
        const char *name;
        bool ready;
    };
    // Keeps the first printer that the manager returns, so that exactly one of the three becomes
    // the current one; the second is not ready, which gives the list a different state to show.
    GBPrinter::Ptr first;
    for (const Shown &shown : { Shown { "S1", "Office Laser", true }, Shown { "S2", "Studio Photo", false },
             Shown { "S3", "Lab Laser Color", true } }) {
        auto printer = manager.registerPrintService(std::make_shared<GalleryPrintService>(
            QString::fromLatin1(shown.serial), QStringLiteral("Model %1").arg(QString::fromLatin1(shown.serial)),
            QObject::tr(shown.name), true, shown.ready, false));
        if (!first)
            first = printer;
    }
    // The reason tells listeners that the choice was not made by the user.
    manager.setCurrentPrinter(first, GBPrintersManager::ReasonAutomatic);
}

void settlePrinterSelectionDemo(Window &window)
{
    // A few rounds of events let calls posted by the screens arrive, including those posted by the
    // first ones. Then animations are ended and the layout is brought up to date, in that order,
    // since ending an animation may move views.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    platform::ui::Animation::finishAll();
    window.layoutIfNeeded();
}

} // namespace

bool showPrinterSelectionScreen(Window &window, const QString &name)
{
    if (!printerSelectionScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // Before the branches, so that the screens and the info button find a current printer.
    registerPrinterSelectionDemoPrinters();
    if (name == QLatin1String("printers-screen")) {
        // As the home screen's printer row pushes it on a phone; the coach marks taken off.
        auto home = std::make_shared<KRViewController>();
        // An empty home lies under the printers screen, so the screen has a back button as after a
        // tap on the home page.
        auto navigation = std::make_shared<KRNavigationController>(home);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        auto screen = std::make_shared<KRiPhonePrintersViewController>();
        navigation->pushViewController(screen, false);
        settlePrinterSelectionDemo(window);
        // Asked for after the first settling, as the marks may come with the screen's appearance,
        // and there may be none. A second settling ends their disappearance.
        if (KRCoachMarkViewController *marks = screen->coachMarkController())
            marks->dismiss();
        settlePrinterSelectionDemo(window);
        return true;
    }
    if (name == QLatin1String("printers-sheet")) {
        auto home = std::make_shared<KRViewController>();
        window.setRootViewController(home);
        window.makeKeyAndVisible();
        // Presented at once, without the sliding in, over an empty home that is already on the
        // window.
        KRPseudoModalViewControllerAdditions::presentPseudoModalViewController(
            home.get(), std::make_shared<KRiPadPrintersViewController>(), KRPseudoModalPresentAtOnce);
        settlePrinterSelectionDemo(window);
        return true;
    }
    // The info button as the tablet preview's toolbar holds it, plainly and held highlighted.
    auto holder = std::make_shared<KRViewController>();
    window.setRootViewController(holder);
    window.makeKeyAndVisible();
    holder->view()->setBackgroundColor(QColor(235, 235, 235));
    const GBPrinter::Ptr current = GBPrintersManager::defaultManager().currentPrinter();
    // As wide as the tablet's toolbar holds it, narrower where the window is.
    const qreal width = std::min<qreal>(476, window.bounds().width() - 40);
    qreal y = 60;
    // The plain button stands at 60 and the highlighted one at 160; the button without a printer
    // follows at 260. Each is 76 high.
    for (const bool highlighted : { false, true }) {
        KRPrinterInfoButton *button = KRPrinterInfoButton::printerInfoButton();
        button->setBackgroundImage(
            KRUIBuilder::stretchableImage(QStringLiteral("print-settings-printer-button-background")), Control::Normal);
        button->setBackgroundImage(
            KRUIBuilder::stretchableImage(QStringLiteral("print-settings-printer-button-pressed-background")),
            Control::Highlighted);
        button->setFrame(QRectF(20, y, width, 76));
        button->setPrintButtonTitle(QObject::tr("Print"));
        // The info view is made for the printer's kind and put into the button first; it is then
        // updated with the printer's current state.
        button->setPrinterInfoView(KRPrinterInfoView::printerInfoViewForPrinter(current));
        button->printerInfoView()->updateWithPrinter(current);
        // Holds the pressed look without a finger, so that the second background image is seen.
        button->setForceHighlighted(highlighted);
        holder->view()->addSubview(button);
        y += 100;
    }
    // The state with no printer: the title stays, printing is turned off, and both the choice of
    // the info view and its update work with null.
    KRPrinterInfoButton *none = KRPrinterInfoButton::printerInfoButton();
    none->setFrame(QRectF(20, y, width, 76));
    none->setPrintButtonTitle(QObject::tr("Print"));
    none->setPrintEnabled(false);
    none->setPrinterInfoView(KRPrinterInfoView::printerInfoViewForPrinter(nullptr));
    none->printerInfoView()->updateWithPrinter(nullptr);
    holder->view()->addSubview(none);
    settlePrinterSelectionDemo(window);
    return true;
}

} // namespace demo
#endif
#ifdef ORVIO_HAS_CLOUDPRINT
#include "Sources/cloudprint/KRCompleteVerificationViewController.h"
#include "Sources/cloudprint/KRIPadEmailActivationViewController.h"
#include "Sources/cloudprint/KROrvioActivationTableViewSection.h"
#include "Sources/cloudprint/MPOAuth1Center.h"
#include "Sources/shell/KRSignInCenterBinding.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRSectionsTableViewController.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#ifdef ORVIO_HAS_MESSAGES
#include "Sources/Controllers/ContentSources/Message/KRMessageViewController.h"
#include "Sources/Controllers/ContentSources/Message/KRNumberOfAttachmentsView.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "foundation/MIMETypeStringExtension.h"

#include "platform/StandardPaths.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

namespace demo {

namespace {

// The message's body, a file of the run's own folder.
QUrl makeDemoMessageBody()
{
    const QString folder = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/message-demo");
    // Leaves nothing from an earlier run beside the body.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile body(folder + QStringLiteral("/body.html"));
    if (body.open(QIODevice::WriteOnly)) {
        // The text is put together from a head, two loops of paragraphs and an ending. It is made
        // long enough to need the read-more step, which the expanded variant uses.
        QByteArray html = "<!DOCTYPE html><html><head><meta charset='utf-8'><style>"
                          "body{font-family:sans-serif;font-size:15px;color:#333;margin:12px 15px}"
                          "h2{font-size:17px;color:#2a6f3c}</style></head><body>"
                          "<p>Hello everyone,</p>"
                          "<p>The garden club meets on Saturday at ten. Attached are the season schedule and a "
                          "photo of the new beds by the shed.</p><h2>Planting plan</h2>";
        for (const char *line : { "Tomatoes and peppers in the north beds.", "Beans along the fence.",
                 "Herbs in the raised boxes by the gate.", "Squash at the far end, where the sun stays longest.",
                 "Flowers for the bees between the rows." })
            html += QByteArray("<p>") + line + "</p>";
        html += "<h2>Schedule</h2>";
        for (const char *line : { "10:00 Meeting at the shed", "10:30 Digging and planting",
                 "12:30 Lunch under the apple tree", "14:00 Compost workshop", "15:30 Watering and tidying up" })
            html += QByteArray("<p>") + line + "</p>";
        html += "<p>Bring gloves, a trowel and seeds to share. Tea and cake after the work.</p>"
                "<p>See you there,<br>Martha</p></body></html>";
        body.write(html);
        body.close();
    }
    // The address does not depend on whether the file could be written.
    return QUrl::fromLocalFile(folder + QStringLiteral("/body.html"));
}

// Sender, subject and date with the attachments badge.
class DemoMessageHeaderView : public KRMessageDescriptionView
{
public:
    // The four views were created by their member initialisers, so they exist when this body fills
    // them. They are added here and placed by layoutSubviews.
    DemoMessageHeaderView()
    {
        const auto builder = UIBuilderOrPlain(this);
        m_sender->setText(QStringLiteral("Martha Greenfield"));
        m_sender->setFont(builder->boldDefaultFontOfSize(17));
        m_subject->setText(QStringLiteral("Saturday planting and the season schedule"));
        m_subject->setFont(builder->defaultFontOfSize(14));
        m_subject->setTextColor(QColor(90, 90, 90));
        m_date->setText(QStringLiteral("09:41"));
        m_date->setFont(builder->defaultFontOfSize(12));
        m_date->setTextColor(builder->lightBlueTextColor());
        m_badge->setNumberOfAttachments(2);
        for (platform::ui::View *view : std::initializer_list<platform::ui::View *> { m_sender, m_subject, m_date, m_badge })
            addSubview(view);
        setBackgroundColor(QColor(246, 246, 246));
    }
    // Takes whatever width is offered at a fixed height of 62.
    QSizeF sizeThatFits(const QSizeF &size) const override { return QSizeF(size.width(), 62); }
    void layoutSubviews() override
    {
        KRMessageDescriptionView::layoutSubviews();
        // The sender is measured first, because the badge stands 7 points behind it and badge and
        // date are centred on its height. The date is set against the right edge with a margin of
        // 15, and the subject goes 4 points below the sender.
        const qreal width = bounds().width();
        m_sender->sizeToFit();
        m_sender->setFrame(QRectF(15, 10, m_sender->frame().width(), m_sender->frame().height()));
        m_badge->sizeToFit();
        m_badge->setFrame(QRectF(m_sender->frame().right() + 7,
            std::round(m_sender->frame().center().y() - m_badge->frame().height() / 2), m_badge->frame().width(),
            m_badge->frame().height()));
        m_date->sizeToFit();
        m_date->setFrame(QRectF(width - 15 - m_date->frame().width(),
            std::round(m_sender->frame().center().y() - m_date->frame().height() / 2), m_date->frame().width(),
            m_date->frame().height()));
        // Measured for its height only: the width is replaced by the full width less 30, so a long
        // subject is cut at the margin and does not run out of the view.
        m_subject->sizeToFit();
        m_subject->setFrame(QRectF(15, m_sender->frame().bottom() + 4, width - 30, m_subject->frame().height()));
    }

private:
    // Created with the object and handed to the view tree in the constructor; the pointers are
    // used for the layout afterwards.
    platform::ui::Label *m_sender = new platform::ui::Label();
    platform::ui::Label *m_subject = new platform::ui::Label();
    platform::ui::Label *m_date = new platform::ui::Label();
    KRNumberOfAttachmentsView *m_badge = KRNumberOfAttachmentsView::numberOfAttachmentsView();
};

class DemoMessageViewController : public KRMessageViewController
{
public:
    explicit DemoMessageViewController(const QUrl &body)
        : m_body(body)
    {
        setTitle(QStringLiteral("Message"));
    }
    KRMessageDescriptionView *descriptionView() override
    {
        // Made at the first request and returned again later, so the screen keeps one header with
        // this controller as its delegate.
        if (!m_header) {
            m_header = new DemoMessageHeaderView();
            m_header->setDelegate(this);
        }
        return m_header;
    }
    KRMessageAttachmentList attachments() override
    {
        // The rows are made once; later calls return the same attachment objects, so a selection
        // made on them is kept. The body is the first row and follows the screen's own rule for
        // being selected at the start, the two files start unselected.
        if (m_rows.isEmpty()) {
            const auto row = [](const QString &name, unsigned type, qint64 size, bool selected, bool body) {
                auto made = std::make_shared<KRMessageAttachment>();
                made->setFileName(name);
                made->setDocumentType(type);
                made->setSize(size);
                made->setSelected(selected);
                made->setMessageBody(body);
                return made;
            };
            m_rows << row(QStringLiteral("Message"), MPDocumentTypeWebPage, 2140, shouldInitiallySelectBody(), true)
                   << row(QStringLiteral("Season schedule.pdf"), MPDocumentTypePDF, 248000, false, false)
                   << row(QStringLiteral("New beds.jpg"), MPDocumentTypeImage, 1260000, false, false);
        }
        return m_rows;
    }
    bool shouldShowBodyAsAttachment() const override { return true; }
    void displayContent() override
    {
        // Asked again, for instance at a later appearance, the page is not loaded a second time.
        if (!m_loaded) {
            m_loaded = true;
            webView()->loadRequest(m_body);
        }
    }
    void didDisplayContent() override
    {
        // Read by showMessageScreen to know when to stop waiting. The print button is set up
        // again, because what can be printed is known by now.
        displayed = true;
        setupPrintButton();
    }
    void viewWillAppear(bool animated) override
    {
        KRMessageViewController::viewWillAppear(animated);
        setupPrintButton();
    }
    // Public because the waiting loop of showMessageScreen reads it.
    bool displayed = false;

private:
    QUrl m_body;
    bool m_loaded = false;
    DemoMessageHeaderView *m_header = nullptr;
    KRMessageAttachmentList m_rows;
};

} // namespace

QStringList messageScreenNames()
{
    return { QStringLiteral("message"), QStringLiteral("message-expanded") };
}

bool showMessageScreen(platform::ui::Window &window, const QString &name)
{
    if (!messageScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    const auto screen = std::make_shared<DemoMessageViewController>(makeDemoMessageBody());
    std::shared_ptr<ViewController> root;
    // The message stands in a column container on tablets and in a navigation controller on
    // phones.
    if (MPUIBuilder::isTablet())
        root = std::make_shared<KRColumnViewController>(screen);
    else
        root = std::make_shared<KRNavigationController>(screen);
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    // The engine loads and lays out on its own threads; the run waits for it, a few seconds at most.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 8000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Three things must hold: the screen has reported its content, the page has a height, and
        // two seconds have passed, which leaves time for the height to settle. After eight seconds
        // the picture is taken as it is.
        if (screen->displayed && screen->webView()->contentSize().height() > 0 && waited.elapsed() > 2000)
            break;
    }
    if (name == QLatin1String("message-expanded")) {
        // Unfolds the body, then serves events so that the new height reaches the scroll view
        // before it is read.
        screen->readMoreController()->readMore();
        // Shows where the list follows the body.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        platform::ui::ScrollView *scroll = screen->webScrollView();
        // Scrolls to the lower end: content of 900 in a frame of 480 gives 420. Content shorter
        // than the frame would give a negative offset, which is raised to 0.
        scroll->setContentOffset(QPointF(0, std::max(0.0, scroll->contentSize().height() - scroll->frame().height())));
    }
    window.layoutIfNeeded();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_PRINTCONFIG
#include "Sources/printconfig/KRPrintConfigurationPageRangeController.h"
#include "Sources/printconfig/KRiPadPrintConfigurationViewController.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

namespace demo {

// The tablet print settings of a ten-page document with pages 3 to 7 chosen, the page-range group open on its
// multiple sub-tab over the preview area.
class TabletPageRangeDemo : public ViewController, public KRPrintConfigurationViewControllerDataSource
{
public:
    // The blank preview area counts as content that can be printed, so the settings are offered.
    std::optional<bool> isContentValid() override { return true; }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        static GBPrintersManager pageRangeDemoManager;
        const auto printer = GBPrinter::printerWithPrintService(std::make_shared<SettingsDemoPrintService>());
        pageRangeDemoManager.setCurrentPrinter(printer);
        m_info = GBPrintInfo::defaultEverydayProfilePrintInfo();
        m_info->setPrinter(printer);
        // The length of the document comes before the choice of pages, so that the range falls
        // within it.
        m_info->setDocumentPageCount(10);
        m_info->selectPagesInRange({ 2, 5 });
        m_settings = std::make_shared<KRiPadPrintConfigurationViewController>(m_info, &pageRangeDemoManager);
        m_settings->setDataSource(this);
        m_settings->setConfigurationOptions(1);
        // Taken after the data source and the options are set, since asking for the view loads it.
        View *settingsView = m_settings->view();
        settingsView->setFrame(view()->bounds());
        settingsView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(settingsView);
    }

    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        // Passed on by hand because the settings controller is not a child of this screen.
        m_settings->viewWillAppear(false);
        m_settings->viewDidAppear(false);
        KRPrintConfigurationRootController *root = m_settings->rootController();
        KRPrintConfigurationTabBar *bar = root->toolbar();
        for (const auto &child : root->availableConfiqurationControllers()) {
            // Finds the page-range group by its class; other groups are skipped.
            auto *group = dynamic_cast<KRPrintConfigurationPageRangeController *>(child.get());
            if (!group)
                continue;
            const auto &items = bar->items();
            // The item is searched for in the bar, since spacers and separators make its index
            // differ from the group's number. An item that is not in the bar is not selected.
            const auto it = std::find(items.begin(), items.end(), group->tabBarItem());
            if (it != items.end())
                bar->selectItemAtIndex(quint64(it - items.begin()));
            // Opens the second item of the group's own bar, after the group itself has been
            // opened.
            group->toolbar()->selectItemAtIndex(1);
        }
    }

private:
    std::shared_ptr<GBPrintInfo> m_info;
    std::shared_ptr<KRiPadPrintConfigurationViewController> m_settings;
};

bool showTabletPageRangeScreen(platform::ui::Window &window, const QString &name)
{
    if (name != QLatin1String("tablet-page-range"))
        return false;
    installDefaultBuilder();
    // The group is opened by the screen itself once it has appeared.
    window.setRootViewController(std::make_shared<TabletPageRangeDemo>());
    window.makeKeyAndVisible();
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_PRINTCONFIG
#include "Sources/printconfig/KRCropView.h"
#include "Sources/printconfig/KRPhotoCropViewController.h"
#include "Sources/printconfig/KRiPhonePhotoEditViewController.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace demo {

namespace {

// A landscape to crop: sky, sun, hills and a lake.
QImage photoToolsSamplePhoto()
{
    QImage photo(1200, 800, QImage::Format_RGB32);
    QPainter p(&photo);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient ends at 500; below that the last colour goes on, which is the default spread of
    // a Qt gradient.
    QLinearGradient sky(0, 0, 0, 500);
    sky.setColorAt(0, QColor(90, 150, 215));
    sky.setColorAt(1, QColor(200, 225, 245));
    p.fillRect(photo.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 90));
    p.drawEllipse(QPointF(860, 190), 80, 80);
    p.setBrush(QColor(95, 140, 80));
    // The two ellipses reach beyond the picture's edges, so that just their upper curves are seen
    // as hills. The lake is drawn last and covers everything from 660 down.
    p.drawEllipse(QRectF(-200, 420, 900, 600));
    p.setBrush(QColor(70, 120, 65));
    p.drawEllipse(QRectF(450, 470, 1000, 600));
    p.setBrush(QColor(70, 130, 180));
    p.drawRect(QRectF(0, 660, 1200, 140));
    return photo;
}

} // namespace

QStringList photoToolsScreenNames()
{
    return { QStringLiteral("tablet-photo-crop"), QStringLiteral("photo-edit") };
}

bool showPhotoToolsScreen(platform::ui::Window &window, const QString &name)
{
    if (!photoToolsScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // Used by the phone's editor below; the crop screen works without it.
    auto info = GBPrintInfo::defaultPrintInfoForPresetCategory(QStringLiteral("photo"));
    if (name == QLatin1String("tablet-photo-crop")) {
        // The free crop, with a crop a little inside the photo.
        auto crop = std::make_shared<KRPhotoCropViewController>(photoToolsSamplePhoto(), 0);
        // The screen is put on the window first, so its crop view exists when the edges are set.
        window.setRootViewController(crop);
        window.makeKeyAndVisible();
        crop->cropView()->setCropEdge(QMarginsF(0.2, 0.12, 0.15, 0.18));
        // Recomputes the frames for the new edges at once instead of waiting for the next layout.
        crop->setupSubviewsFrames();
        return true;
    }
    // An empty screen lies under the editor, which is pushed as a second one and so can go back.
    auto start = std::make_shared<ViewController>();
    auto navigation = std::make_shared<NavigationController>(start);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    const QImage photo = photoToolsSamplePhoto();
    // The editor gets two versions of the photo, a small one for showing and the full one. 1200 by
    // 800 has the same shape as 600 by 400, so the scaled copy fills that size exactly.
    auto editor = std::make_shared<KRiPhonePhotoEditViewController>(
        photo.scaled(600, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation), photo, info, QSizeF(300, 300));
    editor->setOriginalViewScaleFactor(1);
    navigation->pushViewController(editor, false);
    // The photo is set up on the main loop and reported loaded a moment later; then the tools show.
    QElapsedTimer waited;
    waited.start();
    // Ends with the report that the photo is loaded, or after two seconds.
    while (!editor->didLoadImage() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_SHELL
#include "Sources/shell/KRContentSourceBase.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRPrinterSelectionGadgetsHolder.h"
#include "platform/NamedImageCache.h"

namespace demo {

namespace {

// A source with a tile of its own, for the tiles screen.
class DemoTileContentSource : public KRContentSourceBase
{
public:
    // The image argument is the middle part of the icon names, so "photo" leads to
    // "Homescreen-button-photo-normal" and its pressed twin.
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
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    root->view()->setBackgroundColor(Qt::white);
    KRGadgetsHolder::GadgetList tiles;
    const QList<QPair<QString, QString>> sources { { QObject::tr("Photos"), QStringLiteral("photo") },
        { QObject::tr("E-mail"), QStringLiteral("email") }, { QObject::tr("Web"), QStringLiteral("web") },
        { QObject::tr("Cloud"), QStringLiteral("cloud") } };
    // One tile for each source, in this order; the index is used below to mark the second one.
    for (const auto &source : sources)
        tiles << KRContentSourceGadget::gadgetWithContentSource(
            std::make_shared<DemoTileContentSource>(source.first, source.second));
    // Held beyond the function, as the root gets their views but not the holders. The routine
    // registered below releases them when the application object goes, before the process's other
    // statics are destroyed.
    static std::shared_ptr<KRContentSourcesGadgetsHolder> grid;
    static std::shared_ptr<KRPrinterSelectionGadgetsHolder> band;
    qAddPostRoutine([] {
        grid.reset();
        band.reset();
    });
    grid = KRContentSourcesGadgetsHolder::gadgetsHolderWithGadgets(tiles);
    band = KRPrinterSelectionGadgetsHolder::gadgetsHolder();
    const qreal width = root->view()->bounds().width();
    // The grid takes the height from 70 to 609 and the band follows without a gap from 609 to 779,
    // both across the full width.
    grid->view()->setFrame(QRectF(0, 70, width, 539));
    band->view()->setFrame(QRectF(0, 609, width, 170));
    // Both are cast to their common base, so one loop can treat them alike. The holders are not
    // children of the root, so update and the two appearance calls are made by hand.
    for (const auto &holder : { std::static_pointer_cast<KRGadgetsHolder>(grid),
             std::static_pointer_cast<KRGadgetsHolder>(band) }) {
        root->view()->addSubview(holder->view());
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
#endif

namespace demo {

QStringList activationScreenNames()
{
    return { QStringLiteral("activation-email"), QStringLiteral("activation-code"),
        QStringLiteral("activation-section-signed-in"), QStringLiteral("activation-section-signed-out") };
}

namespace {

// Answers "signed in" for the signed-in form of the account section; nothing is stored.
class ActivationDemoSignIn : public KRSignInCenterBackend
{
public:
    // Answers that somebody is signed in; invalidate does nothing, so signing out on this screen
    // has no effect on the answer.
    bool isAuthorized() const override { return true; }
    void invalidate() override { }
    QString preferredActivationTitle() const override
    {
        // Forwards to the sign-in centre, so the title shown is the application's own.
        return MPOAuthCenter::defaultCenter().preferredActivationTitle();
    }
};

// The settings table with the account section alone.
class ActivationDemoSettings : public KRSectionsTableViewController
{
public:
    ActivationDemoSettings()
        : KRSectionsTableViewController(1)
        , m_section(std::make_shared<KROrvioActivationTableViewSection>())
    {
        setTitle(QStringLiteral("Settings"));
    }
    // One section, made with the controller and returned again at each request, so the table keeps
    // its state.
    QList<std::shared_ptr<KRTableViewSection>> sections() const override { return { m_section }; }

private:
    std::shared_ptr<KROrvioActivationTableViewSection> m_section;
};

} // namespace

// The two sign-in steps as they open, and the settings' account section in both forms. The
// address comes from a registered (never stored) default.
bool showActivationScreen(platform::ui::Window &window, const QString &name)
{
    if (!activationScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // The bundle's defaults, as at launch (the web centre's address is among them).
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // The bundle's defaults may be missing, and the address is registered by itself after them.
    // Registered values serve as fallbacks and are not written to the store.
    if (const auto registered = platform::Bundle::main().propertyListForResource(QStringLiteral("Defaults")))
        defaults.registerDefaults(registered->toMap());
    defaults.registerDefaults({ { MPOAuthCenter::EmailAddressDefaultsKey, QStringLiteral("jane.doe@example.com") } });
    const bool tablet = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
    std::shared_ptr<platform::ui::ViewController> content;
    if (name == QLatin1String("activation-email")) {
        // Each step has a tablet and a phone class, so both the step and the device choose the
        // controller.
        if (tablet)
            content = std::make_shared<KRIPadEmailActivationViewController>();
        else
            content = std::make_shared<KREmailActivationViewController>();
    } else if (name == QLatin1String("activation-code")) {
        if (tablet)
            content = std::make_shared<KRIPadCompleteVerificationViewController>();
        else
            content = std::make_shared<KRCompleteVerificationViewController>();
    } else {
        // The signed-in form needs a backend that says so; the signed-out name leaves the backend
        // that is there. The backend is static because its address is handed over.
        if (name == QLatin1String("activation-section-signed-in")) {
            static ActivationDemoSignIn signedIn;
            KRSignInCenterBinding::defaultCenter().setBackend(&signedIn);
        }
        // Made after the backend is set, so the section reads the right answer when it is built.
        content = std::make_shared<KRNavigationController>(std::make_shared<ActivationDemoSettings>());
    }
    window.setRootViewController(content);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif
#ifdef ORVIO_HAS_EMAIL
#include "Sources/Controllers/ContentSources/Email/KREmailAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Email/KREmailBoxesViewController.h"
#include "Sources/Controllers/ContentSources/Email/KREmailClientProviderBase.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRCompactSplitViewController.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"

#include <QtCore/QElapsedTimer>

namespace demo {

namespace {

// A mail engine in memory: its account lists Archive, INBOX with Work below it, and Sent.
class DemoEmailClientProvider : public KREmailClientProviderBase
{
public:
    using KREmailClientProviderBase::KREmailClientProviderBase;

    void verifyAccount() override
    {
        // Reports the beginning and the success directly one after the other, inside the call.
        notifyDelegateWillVerify();
        notifyDelegateDidVerify();
    }
    void interrupt() override { }
    void fetchEmailBoxes() override
    {
        // Begins and ends within one call, with the list made in between. The names carry their
        // place: "INBOX.Work" with the separator "." is arranged below INBOX.
        notifyDelegateWillFetchEmailBoxes();
        QList<KREmailBoxBasePtr> listed;
        const QList<std::pair<QString, quint64>> boxes { { QStringLiteral("Archive"), 214 },
            { QStringLiteral("INBOX"), 12 }, { QStringLiteral("INBOX.Work"), 5 }, { QStringLiteral("Sent"), 87 } };
        for (const auto &[name, count] : boxes) {
            KREmailBoxBasePtr box = KREmailBoxBase::create(name, QStringLiteral("."));
            box->setCanBeSelected(true);
            box->setNumberOfMessages(count);
            listed << box;
        }
        notifyDelegateDidFetchEmailBoxes(KREmailBoxBase::arrangeEmailBoxes(listed));
    }
    // The requests for messages and bodies below are left without an answer; the screens of this
    // block get no further than the mailboxes.
    void fetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &) override { }
    void fetchMessagesFromRange(const KREmailMessagesRange &, const KREmailBoxBasePtr &) override { }
    void searchForMessagesWithCriteria(quint32, const QString &, const KREmailBoxBasePtr &) override { }
    void fetchEmailMessageBody(const KREmailMessageBasePtr &) override { }
    void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &) override { }
    void fetchEmailMessage(const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &) override { }
    void markEmailMessageAsSeen(const KREmailMessageBasePtr &) override { }
};

KREmailAccountBasePtr demoEmailAccount(const QString &description, const QString &address)
{
    // Fills in all that a complete account has, so that no screen asks for missing parts. The
    // e-mail message demonstration uses the same function.
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setAccountDescription(description);
    account->setAddress(address);
    account->setPassword(QStringLiteral("demo"));
    account->setHostname(QStringLiteral("mail.example.org"));
    account->setProtocol(KREmailAccountBase::IMAPProtocol);
    account->setUsingSSL(true);
    account->setPort(993);
    return account;
}

// Serves the loop until every client has its mailboxes (the engine answers at once).
void waitForDemoMailboxes(KREmailClientsManager &clients)
{
    QElapsedTimer timer;
    timer.start();
    // Each client has to be idle and have at least one mailbox; with no clients at all the answer
    // is true at once.
    auto ready = [&clients] {
        for (const KREmailClientPtr &client : clients.emailClients())
            if (!client->isIdle() || client->emailBoxes().isEmpty())
                return false;
        return true;
    };
    // Five seconds at most, then the screen is built with what there is.
    while (!ready() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

QStringList emailAccountsScreenNames()
{
    return { QStringLiteral("email-accounts"), QStringLiteral("email-mailboxes") };
}

bool showEmailAccountsScreen(platform::ui::Window &window, const QString &name)
{
    if (!emailAccountsScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // Set before the clients are created, because a client gets its engine through this factory.
    KREmailClientProvider::setProviderFactory(
        [](const KREmailAccountBasePtr &account) { return std::make_shared<DemoEmailClientProvider>(account); });
    // A list of its own: the demonstration touches no stored account.
    static KREmailAccountsManager demoAccounts;
    // The list stays for the life of the process, so the two accounts are added just the first
    // time.
    if (demoAccounts.emailAccounts().isEmpty()) {
        demoAccounts.addEmailAccount(demoEmailAccount(QStringLiteral("Home"), QStringLiteral("jane.doe@example.org")));
        demoAccounts.addEmailAccount(demoEmailAccount(QStringLiteral("Office"), QStringLiteral("jane@corp.example")));
    }
    // Made once over the static account list, whose address it keeps; the list is declared earlier
    // and so is destroyed later.
    static std::shared_ptr<KREmailClientsManager> clients = KREmailClientsManager::create(&demoAccounts);
    for (const KREmailClientPtr &client : clients->emailClients())
        client->fetchEmailBoxes();
    waitForDemoMailboxes(*clients);

    const bool tablet = MPUIBuilder::isTablet();
    auto holder = std::make_shared<KREmailAccountsHolderController>(clients);
    // The grouped look is registered for the class of this list, and the window gets the screen
    // after that.
    MPUIManager::sharedManager().setUIBuilder(KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(tablet ? 1 : 0),
        &KREmailAccountsHolderController::staticMetaObject);
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<KRColumnViewController> columns;
    // The columns are kept in a variable of their own, since the mailboxes are pushed onto them
    // further down.
    if (tablet) {
        columns = std::make_shared<KRColumnViewController>(std::make_shared<KRColumnHolderViewController>(holder));
        root = columns;
    } else {
        root = std::make_shared<KRNavigationController>(holder);
    }
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    if (name == QLatin1String("email-mailboxes")) {
        // There is a first client, because the two accounts were added above; it belongs to the
        // account "Home".
        const KREmailClientPtr first = clients->emailClients().constFirst();
        auto boxes = std::make_shared<KREmailBoxesViewController>(first);
        if (tablet) {
            columns->pushViewController(boxes, false);
        } else {
            // The phone puts the mailboxes into a split controller and shows its list side again
            // after the layout; the tablet pushes them as a column.
            auto split = std::make_shared<KRCompactSplitViewController>(boxes);
            split->reloadData();
            std::static_pointer_cast<KRNavigationController>(root)->pushViewController(split, false);
            window.layoutIfNeeded();
            // The list slid out over its chosen mailbox.
            split->setMasterViewControllerHidden(false, false);
        }
        window.layoutIfNeeded();
        // The automatic choice of the tablet comes on the next turn of the loop.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Reads the rows again after the choice has been made in the served events, so the marked
        // row is right.
        boxes->tableView()->reloadData();
    }
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_CLOUDSTORAGE
#include "Sources/Controllers/ContentSources/Cloud/Dropbox/MPDropboxCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudContentSource.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "platform/Bundle.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"
#include "tests/support/FakeCloudStorage.h"

#include <QtGui/QPainter>

namespace demo {

namespace {

// A storage of made-up files with a drawn logo, signed in or not.
class DemoCloudStorage : public testsupport::FakeCloudStorage
{
public:
    // The colour is the one difference between the drawn logos; the name also gives the logo its
    // letter.
    DemoCloudStorage(const QString &name, const QColor &colour)
        : FakeCloudStorage(name)
        , m_colour(colour)
    {
        autoComplete = true;
    }
    QImage logo() const override { return drawLogo(QSizeF(240, 44)); }
    QImage smallLogo() const override { return drawLogo(QSizeF(29, 29), true); }
    std::shared_ptr<MPAccount> account() override
    {
        // Takes the account of the base class and puts in the name and address that the lists
        // show.
        auto made = FakeCloudStorage::account();
        made->setDisplayName(storageName());
        made->setAccountIdentifier(QStringLiteral("sam@example.org"));
        return made;
    }

private:
    QImage drawLogo(const QSizeF &points, bool mark = false) const
    {
        // Two pixels a point: the large logo of 240 by 44 points becomes 480 by 88 pixels. The
        // ratio set next lets the drawing below count in points.
        QImage image((points * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        // The square mark is as large as the shorter side, 44 in the large logo and 29 in the
        // small one, and its letter is 55 per cent of that, 24 and 15 pixels.
        const qreal side = std::min(points.width(), points.height());
        p.drawRoundedRect(QRectF(0, (points.height() - side) / 2, side, side), side / 5, side / 5);
        p.setPen(Qt::white);
        QFont font;
        font.setPixelSize(int(side * 0.55));
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, (points.height() - side) / 2, side, side), Qt::AlignCenter, storageName().left(1));
        // The small logo is just the mark. In the large one the name begins 10 points behind the
        // square, at 54, and has 186 points of room.
        if (!mark) {
            p.setPen(m_colour.darker(120));
            font.setPixelSize(20);
            p.setFont(font);
            p.drawText(QRectF(side + 10, 0, points.width() - side - 10, points.height()),
                Qt::AlignVCenter | Qt::AlignLeft, storageName());
        }
        return image;
    }

    QColor m_colour;
};

std::list<DemoCloudStorage> &demoCloudStorages()
{
    // A std::list, because the address of each storage is registered as an account provider and a
    // list does not move its elements when it grows. Static, so the addresses stay valid after the
    // call.
    static std::list<DemoCloudStorage> storages;
    return storages;
}

} // namespace

QStringList cloudScreenNames()
{
    return { QStringLiteral("cloud-providers"), QStringLiteral("cloud-accounts"), QStringLiteral("cloud-browser"),
        QStringLiteral("cloud-signin") };
}

bool showCloudScreen(platform::ui::Window &window, const QString &name)
{
    if (!cloudScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static platform::ManualScheduler clock;
    platform::Scheduler::install(&clock);
    // Accounts and browser need storages that are signed in; the provider picker and the sign-in
    // show them signed out.
    const bool signedIn = name != QLatin1String("cloud-providers") && name != QLatin1String("cloud-signin");
    auto &storages = demoCloudStorages();
    using Metadata = testsupport::FakeCloudMetadata;
    for (const auto &[storageName, colour] : { std::pair { QStringLiteral("Demo Files"), QColor(38, 120, 220) },
             std::pair { QStringLiteral("Sample Drive"), QColor(46, 160, 90) } }) {
        // Made in place inside the list, so the object registered below is the one that stays.
        DemoCloudStorage &storage = storages.emplace_back(storageName, colour);
        storage.configured = signedIn;
        // The listing for the top: two folders and three files. The loop below gives each of the
        // two folders a listing with one file, so that opening them shows something.
        storage.listings.insert(QStringLiteral("root"),
            Metadata::folder(QStringLiteral("root"), QString())
                ->withChildren({ Metadata::folder(QStringLiteral("f1"), QStringLiteral("Invoices")),
                    Metadata::folder(QStringLiteral("f2"), QStringLiteral("Trip photos")),
                    Metadata::file(QStringLiteral("d1"), QStringLiteral("Boarding pass.pdf"), {},
                        QStringLiteral("application/pdf"), 184320),
                    Metadata::file(QStringLiteral("d2"), QStringLiteral("Meeting notes.txt"), {},
                        QStringLiteral("text/plain"), 2048),
                    Metadata::file(QStringLiteral("d3"), QStringLiteral("Poster.png"), {}, QStringLiteral("image/png"),
                        1572864) }));
        for (const char *folder : { "f1", "f2" })
            storage.listings.insert(QString::fromLatin1(folder),
                Metadata::folder(QString::fromLatin1(folder), QString())
                    ->withChildren({ Metadata::file(QString::fromLatin1(folder) + QStringLiteral("a"),
                        QStringLiteral("a.pdf")) }));
        // Registered after its listings are in, and before the content source is made, which reads
        // the providers.
        MPAccountProvidersRegistry::registerAccountProvider(&storage);
    }
    static std::shared_ptr<KRContentSource> source;
    // Created after the providers; a source from an earlier call is released here.
    source = std::make_shared<KRCloudContentSource>();
    qAddPostRoutine([] { source.reset(); });
    std::shared_ptr<ViewController> content = source->contentViewController();
    const bool tablet = MPUIBuilder::isTablet();
    // On a phone the content may already be a navigation controller, which is not put into a
    // second one.
    if (tablet || std::dynamic_pointer_cast<KRNavigationController>(content))
        window.setRootViewController(content);
    else
        window.setRootViewController(std::make_shared<KRNavigationController>(content));
    window.makeKeyAndVisible();
    // Moves the manual clock by 2.5 seconds in five steps, with events served before each step, so
    // that answers scheduled by the storages arrive and the screens built from them are laid out.
    const auto settleDemo = [&window] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(500));
        }
        window.layoutIfNeeded();
    };
    settleDemo();
    if (name == QLatin1String("cloud-browser")) {
        // The accounts screen is inside the first column's holder on tablets and is the content
        // itself on phones; the casts leave null when neither fits, and the browser is then not
        // opened.
        KRCloudAccountsHolderController *holder = nullptr;
        if (auto *column = dynamic_cast<KRColumnViewController *>(content.get())) {
            if (auto *columnHolder = dynamic_cast<KRColumnHolderViewController *>(column->rootViewController()))
                holder = dynamic_cast<KRCloudAccountsHolderController *>(columnHolder->viewController());
        } else {
            holder = dynamic_cast<KRCloudAccountsHolderController *>(content.get());
        }
        if (holder && holder->favoriteAccountPicker()) {
            auto picker = holder->favoriteAccountPicker();
            // Opens the first account without animation; value(0) gives a null account instead of
            // failing when the list is empty.
            picker->showDocumentStorageForAccount(picker->accounts().value(0), false);
        }
        settleDemo();
    }
    if (name == QLatin1String("cloud-signin")) {
        // A Dropbox sign-in waiting for the browser over the providers: the page goes nowhere.
        if (const auto registered = platform::Bundle::main().propertyListForResource(QStringLiteral("Defaults")))
            platform::UserDefaults::standard().registerDefaults(registered->toMap());
        // Reports a reachable network, so the sign-in goes on without asking the real one. Static
        // because its address is installed.
        static platform::ManualReachabilitySource online(platform::ReachabilityFlag::Reachable);
        platform::ReachabilitySource::install(&online);
        // Claims success without opening anything, so the sign-in believes the browser is open and
        // waits.
        platform::ui::Application::shared().setUrlOpener([](const QUrl &) { return true; });
        // The sign-in asks its issuer for a controller to present on; this one answers with the
        // window's root.
        struct Issuer : MPModalOperationIssuer
        {
            platform::ui::ViewController *rootViewControllerForModalOperationInterface() override { return root; }
            platform::ui::ViewController *root = nullptr;
        };
        static Issuer issuer;
        issuer.root = window.rootViewController();
        static std::unique_ptr<MPDropboxCloudStorage> dropbox;
        // Held in a static, as the sign-in goes on after this function, and released with the
        // application object.
        dropbox = std::make_unique<MPDropboxCloudStorage>();
        qAddPostRoutine([] { dropbox.reset(); });
        dropbox->configureWithIssuer(&issuer);
        settleDemo();
    }
    // The manual clock is taken out for all four names, after the last settling.
    platform::Scheduler::install(nullptr);
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_PREVIEW
#include "Sources/preview/GBImagePreviewView.h"
#include "Sources/preview/KRPreviewHolderControllerBase.h"
#include "Sources/preview/KRiPhoneContentPreviewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace demo {

QStringList phonePreviewScreenNames()
{
    return { QStringLiteral("preview-phone"), QStringLiteral("preview-phone-fullscreen"),
        QStringLiteral("preview-phone-signin-alert") };
}

namespace {

// The printer the preview offers: on the local network, ready.
class PhonePreviewDemoPrintService : public GBPrintServiceBase
{
public:
    QString name() const override { return QStringLiteral("Model P"); }
    QString serialNumber() const override { return QStringLiteral("PHONE-PREVIEW-1"); }
    // A local printer with fixed answers: available, ready and taking no job, so the preview can
    // offer it but not print.
    QString printServiceType() const override { return GBPrintService::TRAKPrintServiceType; }
    QString humanReadableName() const override { return QObject::tr("Living Room Printer"); }
    bool isAvailable() const override { return true; }
    bool isReady() const override { return true; }
    bool isAddedManually() const override { return true; }
    bool startJob(const JobPtr &) override { return false; }

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const PhonePreviewDemoPrintService *>(&other) != nullptr;
    }
    JobPtr newJobWithPreviewJob(const PreviewJobPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &, const PrintInfoPtr &) override
    {
        return nullptr;
    }
    JobPtr newJobWithPrintJob(const JobPtr &, const PrintInfoPtr &) override { return nullptr; }
    std::optional<QList<GBPaper>> buildAvailablePapers() override { return std::nullopt; }
};

// The photo on its paper, for a build where no photo holder is registered yet.
class PhonePreviewDemoHolder : public KRPreviewHolderControllerBase
{
public:
    PhonePreviewDemoHolder(const KRDocumentInfoList &documents, const GBPrintInfo::Ptr &printInfo, const QImage &photo)
        : KRPreviewHolderControllerBase(documents, printInfo)
        , m_photo(photo)
    {
    }
    // Answers for the preview around it: the photo may be edited, bars must not lie over it, and
    // the coach mark is the one for images.
    bool isEditingSupported() const override { return true; }
    bool canBeOverlapped() const override { return false; }
    QString coachMarkID() const override { return QStringLiteral("KRContentPreviewCoachMarkID_image"); }
    // Null until the view has been loaded, which is why the waiting loop below tests it.
    GBImagePreviewView *photoView() const { return m_photoView; }

    void viewDidLoad() override
    {
        KRPreviewHolderControllerBase::viewDidLoad();
        // Made here and not in the constructor, since it takes its frame from the loaded view.
        // Animation is off, so the photo stands still from the beginning.
        m_photoView = new GBImagePreviewView(m_photo, m_photo.size(), printInfo(), QSizeF(300, 300));
        m_photoView->setAnimationEnabled(false);
        m_photoView->setFrame(view()->bounds());
        m_photoView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(m_photoView);
    }

private:
    QImage m_photo;
    GBImagePreviewView *m_photoView = nullptr;
};

} // namespace

// The preview a photo opens on a phone, with a printer chosen; its coach marks were seen before.
bool showPhonePreviewScreen(platform::ui::Window &window, const QString &name)
{
    if (!phonePreviewScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static const GBPrinter::Ptr printer
        = GBPrinter::printerWithPrintService(std::make_shared<PhonePreviewDemoPrintService>());
    // The printer is the current one before the preview is made, so the preview opens with it.
    GBPrintersManager::defaultManager().setCurrentPrinter(printer);
    // The coach mark is noted as shown and the hint counter is set to its maximum, so that neither
    // lies over the picture.
    KRCoachMarkViewController::setWasShown(true, QStringLiteral("KRContentPreviewCoachMarkID_image"));
    KRContentPreviewControllerBase::setSuggestionHintCounter(KRContentPreviewControllerBase::MaxSuggestionCount);

    const QImage photo = demoPhoto(false);
    const auto document = KRDocumentInfo::documentInfoWithUIImage(photo);
    // The phone's preview also with --idiom tablet, where the factory would make the tablet's.
    auto preview = std::dynamic_pointer_cast<KRiPhoneContentPreviewController>(KRContentPreviewController::previewForClass(
        KRContentPreviewController::iPhoneClassName, { document }, 0, nullptr));
    // The factory may not know the class or give another one; without the phone's preview nothing
    // is shown here.
    if (!preview)
        return false;
    preview->setSource(QStringLiteral("Photos"));
    std::shared_ptr<PhonePreviewDemoHolder> holder;
    // In a build with a registered image holder the preview makes that one itself. Otherwise a
    // simple holder with its own print info is put in, on 4 by 6 inch paper: 288 by 432 points,
    // printable to the edge.
    if (!KRPreviewHolderController::isHolderClassRegistered(KRPreviewHolderController::ImageClassName)) {
        auto info = GBPrintInfo::defaultPhotoProfilePrintInfo();
        info->setPaper(
            GBPaper(QStringLiteral("na_index-4x6_4x6in"), QSizeF(288, 432), QRectF(0, 0, 288, 432)), false);
        holder = std::make_shared<PhonePreviewDemoHolder>(KRDocumentInfoList { document }, info, photo);
        preview->showPreviewHolder(holder);
    }
    auto navigation = std::make_shared<KRNavigationController>(preview);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    if (holder) {
        // The photo's operations run on their own thread; the screenshot waits for the final photo.
        QElapsedTimer waited;
        waited.start();
        // Waits for the photo inside the simple holder: its view must have set the image up and
        // have no work left. Ten seconds are the limit.
        while (holder->photoView()
            && (!holder->photoView()->didSetupImage() || holder->photoView()->isProcessingImage())
            && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } else {
        // The registered holder needs other questions, which waitForPhotoHolder asks.
        waitForPhotoHolder(preview->previewHolderController());
    }
    // After the photo's loading, which turns printing off while it runs.
    preview->setPrintEnabled(true);
    if (name == QLatin1String("preview-phone-fullscreen"))
        preview->toggleFullScreen();
    else if (name == QLatin1String("preview-phone-signin-alert"))
        preview->showActivationRequiredAlert();
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_JOBS
#include "Sources/jobs/KRPrintJobHistoryInfoViewController.h"
#include "Sources/jobs/KRTRAKPrintJobHistoryJob.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "Spoolcraft/PrintService/core/GBPrintJobState.h"
#include "Spoolcraft/PrintService/core/KRPrintJobQueue.h"
#include "Sources/ui/KRNavigationController.h"
#include "foundation/GBDelegateMultiplexer.h"

namespace demo {

namespace {

// The printer a demo job goes to.
class JobDetailDemoPrintService : public GBPrintServiceBase
{
public:
    // A local printer with fixed answers that takes no job; JobStripDemoPrintService changes that
    // one answer for the home screen.
    QString name() const override { return QStringLiteral("Model 9100"); }
    QString serialNumber() const override { return QStringLiteral("JD-9100"); }
    QString printServiceType() const override { return GBPrintService::TRAKPrintServiceType; }
    QString humanReadableName() const override { return QObject::tr("Office Printer"); }
    QString makeAndModelName() const override { return QObject::tr("Laser Model 9100"); }
    bool isAvailable() const override { return true; }
    bool startJob(const JobPtr &) override { return false; }

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const JobDetailDemoPrintService *>(&other) != nullptr;
    }
    JobPtr newJobWithPreviewJob(const PreviewJobPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &, const PrintInfoPtr &) override
    {
        return nullptr;
    }
    JobPtr newJobWithPrintJob(const JobPtr &, const PrintInfoPtr &) override { return nullptr; }
    std::optional<QList<GBPaper>> buildAvailablePapers() override { return std::nullopt; }
};

// A job the printer is printing.
class JobDetailDemoPrintJob : public GBPrintJob
{
public:
    // One steady state: the job is being processed and nothing else, without error or warning, and
    // one page is printed. Cancelling and aborting change nothing, so the screen keeps what it
    // shows.
    QString jobID() const override { return QStringLiteral("demo-raster-1"); }
    std::shared_ptr<GBPrintInfo> printInfo() const override { return nullptr; }
    std::shared_ptr<GBDocument> jobDocument() const override { return nullptr; }
    QList<std::shared_ptr<GBDocument>> jobDocuments() const override { return {}; }
    // Delegates are kept although the job itself reports no change, so listeners can be added and
    // removed as with a real job.
    void addDelegate(GBPrintJobDelegate *delegate) override { m_listeners.addDelegate(delegate); }
    void removeDelegate(GBPrintJobDelegate *delegate) override { m_listeners.removeDelegate(delegate); }
    QList<GBPrintJobDelegate *> delegates() const override { return m_listeners.delegates(); }
    bool isPending() const override { return false; }
    bool isHeld() const override { return false; }
    bool isProcessing() const override { return true; }
    bool isCompleted() const override { return false; }
    bool isStopped() const override { return false; }
    bool isCancelled() const override { return false; }
    bool isAborted() const override { return false; }
    bool isCompletedSuccessfully() const override { return false; }
    platform::ErrorPtr jobError() const override { return nullptr; }
    quint64 printedPagesCount() const override { return 1; }
    std::optional<QVariantMap> warningState() const override { return std::nullopt; }
    void cancel() override { }
    void abort() override { }
    void resolveWarning() override { }

private:
    GBDelegateMultiplexer<GBPrintJobDelegate> m_listeners;
};

} // namespace

QStringList jobDetailScreenNames()
{
    return { QStringLiteral("job-detail") };
}

bool showJobDetailScreen(platform::ui::Window &window, const QString &name)
{
    if (!jobDetailScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // Kept beyond the call because the screen works on the record and the record on the job; a new
    // call replaces both.
    static std::shared_ptr<JobDetailDemoPrintJob> job;
    static std::shared_ptr<KRTRAKPrintJobHistoryJob> record;
    job = std::make_shared<JobDetailDemoPrintJob>();
    const auto printer = GBPrinter::printerWithPrintService(std::make_shared<JobDetailDemoPrintService>());
    // The record is built from a queue item that ties the job to its printer, which is how the
    // screen learns the printer's name.
    record = std::make_shared<KRTRAKPrintJobHistoryJob>(std::make_shared<KRPrintJobQueueItem>(job, printer));
    // Reports the state as the queue would, before the screen is made, so it opens with the
    // message and the level of 60.
    record->jobStateDidChange(job.get(),
        { { GBPrintJobState::ProgressMessageKey, QObject::tr("Printing page 2 of 3") },
            { GBPrintJobState::ProgressLevelKey, 60 } });
    auto screen = KRPrintJobHistoryInfoViewController::screenForJob(record);
    // There may be no details screen for a kind of record; the window is left as it was.
    if (!screen)
        return false;
    screen->setTitle(QObject::tr("Holiday Photos"));
    window.setRootViewController(std::make_shared<KRNavigationController>(screen));
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif
#ifdef ORVIO_HAS_JOBS
#include "Sources/jobs/KRPendingJobsBadgeView.h"
#include "Sources/jobs/KRPrintJobHistoryManager.h"
#include "Sources/jobs/KRPrintJobHistoryViewController.h"
#include "Sources/jobs/KRPrintJobNotificationController.h"
#include "Sources/shell/KRCurrentPrinterTableViewSection.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/KRNavigationController.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Label.h"

namespace demo {
namespace {

// A finished or running job of the demonstration history.
class DemoHistoryJob : public KRPrintJobHistoryJob
{
public:
    // The time of creation is counted back from the scheduler's present: 45 minutes ago is 2700
    // seconds earlier. The lists can therefore show relative times that are the same in each run.
    DemoHistoryJob(QString id, QString name, QString source, quint64 code, bool done, int minutesAgo)
        : m_id(std::move(id))
        , m_name(std::move(name))
        , m_source(std::move(source))
        , m_code(code)
        , m_done(done)
        , m_created(platform::Scheduler::current().now().addSecs(-60 * minutesAgo))
    { }
    QString jobID() const override { return m_id; }
    QString name() const override { return m_name; }
    QString source() const override { return m_source; }
    quint64 stateCode() const override { return m_code; }
    bool isCompleted() const override { return m_done; }
    QDateTime dateTimeAtCreation() const override { return m_created; }

private:
    QString m_id, m_name, m_source;
    quint64 m_code;
    bool m_done;
    QDateTime m_created;
};

// A screen with a plain background that shows the views it is given.
class JobNotificationsDemoController : public KRViewController
{
public:
    // Has to be set before the view is loaded, since viewDidLoad calls it once; without it the
    // screen stays empty.
    std::function<void(platform::ui::View *)> build;
    void viewDidLoad() override
    {
        KRViewController::viewDidLoad();
        view()->setBackgroundColor(QColor(240, 240, 240));
        if (build)
            build(view());
    }
};

// A printer that takes every job and a job that keeps running.
class JobStripDemoPrintService : public JobDetailDemoPrintService
{
public:
    // Accepts the job, where the base class refuses it. Together with a job that stays in
    // processing, this keeps the queue busy.
    bool startJob(const JobPtr &) override { return true; }
};
class JobStripDemoPrintJob : public JobDetailDemoPrintJob
{
};

} // namespace

QStringList jobNotificationsScreenNames()
{
    return { QStringLiteral("job-history"), QStringLiteral("job-badges"), QStringLiteral("job-strip"),
        QStringLiteral("job-home-strip") };
}

bool showJobNotificationsScreen(platform::ui::Window &window, const QString &name)
{
    if (!jobNotificationsScreenNames().contains(name))
        return false;
    // Served before the common part, because the home screen is made by the application's own
    // function and gets no root from this block.
    if (name == QLatin1String("job-home-strip")) {
        // The phone home screen while the queue runs a job: the strip above the current printer.
        static std::shared_ptr<JobStripDemoPrintJob> job = std::make_shared<JobStripDemoPrintJob>();
        const auto printer = GBPrinter::printerWithPrintService(std::make_shared<JobStripDemoPrintService>());
        // The job is in the queue before the home screen is made, so the strip belongs to the
        // screen from the start.
        KRPrintJobQueue::sharedQueue()->addJob(job, printer, nullptr);
        KRApplicationMain::showHomeScreen(window);
        // Goes from the window's root to the phone's home and from there to its strip; a tablet's
        // home or a missing strip ends the chain without harm.
        if (auto *home = KRiPhoneHomeScreenController::fromNavigationController(window.rootViewController()))
            if (auto *strip = dynamic_cast<KRPrintJobNotificationController *>(
                    home->currentPrinterSection()->notificationViewController())) {
                // The text is given by hand, as the job reports nothing itself. The table is read
                // again afterwards, because the strip may change the height of its section.
                strip->updateWithState(
                    { { QStringLiteral("progressMessage"), QObject::tr("Printing page 2 of 3 on Office Printer") } });
                strip->update();
                home->reloadData();
            }
        window.layoutIfNeeded();
        return true;
    }
    installDefaultBuilder();
    std::shared_ptr<ViewController> root;
    if (name == QLatin1String("job-history")) {
        // A history of its own with no finders: only the records below.
        KRPrintJobHistoryManager::setDefaultManager(
            std::make_unique<KRPrintJobHistoryManager>(platform::UserDefaults::standard(),
                QList<std::shared_ptr<KRPrintJobHistoryJobFinder>>(), QList<std::shared_ptr<KRPrintJobHistoryJobResolver>>()));
        // Asked for after the new manager has been set, so the records go into the demonstration's
        // history.
        auto &history = KRPrintJobHistoryManager::defaultManager();
        const QString office = QObject::tr("Office Printer 4th floor");
        // Five records of different age: 1 and 45 minutes, 5 hours, 30 hours and 3 days, so that
        // the list shows several ways of writing a time. The last has an empty name, which shows
        // how the list fills in for it.
        history.registerJob(std::make_shared<DemoHistoryJob>("d1", QObject::tr("Quarterly report.pdf"), office, 2, false, 1));
        history.registerJob(std::make_shared<DemoHistoryJob>("d2", QObject::tr("Boarding pass.pdf"), office, 0, true, 45));
        history.registerJob(std::make_shared<DemoHistoryJob>(
            "d3", QObject::tr("Holiday photos"), QObject::tr("Living room printer"), 4, true, 60 * 5));
        history.registerJob(std::make_shared<DemoHistoryJob>(
            "d4", QObject::tr("Invoice 2026-114.docx"), QObject::tr("Cloud printer"), 5, true, 60 * 30));
        history.registerJob(std::make_shared<DemoHistoryJob>("d5", QString(), QObject::tr("Library printer"), 4, true, 60 * 24 * 3));
        root = std::make_shared<KRNavigationController>(std::make_shared<KRPrintJobHistoryViewController>());
    } else if (name == QLatin1String("job-badges")) {
        auto screen = std::make_shared<JobNotificationsDemoController>();
        screen->setTitle(QObject::tr("Badges"));
        // Stored now and run when the screen loads its view; it uses nothing from this function,
        // so it may run later.
        screen->build = [](platform::ui::View *holder) {
            // The table of cases: -1 stands for a number not known, 0 for no jobs, 128 for a
            // number with three digits, and the last adds the activity to the 5 seen before.
            const struct
            {
                qint64 number;
                bool activity;
                const char *caption;
            } badges[] = { { -1, false, "not known" }, { 0, false, "none" }, { 5, false, "5 jobs" },
                { 128, false, "128 jobs" }, { 5, true, "printing" } };
            // The rows begin at 90 and follow each other at 60 points, so the last of the five is
            // at 330.
            qreal y = 90;
            for (const auto &b : badges) {
                auto *badge = new KRPendingJobsBadgeView(QRectF(40, y, 60, 44));
                badge->setNumberOfPendingJobs(b.number);
                badge->setShowActivity(b.activity);
                badge->setBackgroundColor(Qt::white);
                holder->addSubview(badge);
                auto *caption = new platform::ui::Label(QRectF(120, y, 200, 44));
                caption->setText(QObject::tr(b.caption));
                holder->addSubview(caption);
                y += 60;
            }
        };
        root = std::make_shared<KRNavigationController>(screen);
    } else {
        auto screen = std::make_shared<JobNotificationsDemoController>();
        screen->setTitle(QObject::tr("Home"));
        // Static because the screen gets just the strip's view. It is made before the closure
        // below can run, which happens when the view is loaded.
        static std::unique_ptr<KRPrintJobNotificationController> strip;
        strip = std::make_unique<KRPrintJobNotificationController>();
        screen->build = [](platform::ui::View *holder) {
            platform::ui::View *view = strip->view();
            view->setFrame(QRectF(0, 0, holder->bounds().width(), KRPrintJobNotificationController::Height));
            // The message is given before the view is added, so the strip is filled when it
            // appears.
            strip->updateWithState({ { QStringLiteral("progressMessage"), QObject::tr("Printing page 2 of 3 on Office Printer") } });
            holder->addSubview(view);
        };
        root = std::make_shared<KRNavigationController>(screen);
    }
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_PREVIEW
#include "Sources/preview/KRPreviewHolderImageController.h"
#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace demo {

QStringList photoHolderScreenNames()
{
    return { QStringLiteral("preview-photo-holder") };
}

// The factory's holder for one photo, in a preview screen, once the photo is on its paper.
bool showPhotoHolderScreen(platform::ui::Window &window, const QString &name)
{
    if (!photoHolderScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // The document carries the picture itself and no file, and the factory chooses the holder for
    // it by its type.
    auto photo = std::make_shared<KRImageDocumentInfo>();
    photo->setTitle(QObject::tr("Harbour at dusk"));
    photo->setUIImage(demoPhoto(false));
    const auto screen = std::make_shared<DemoPreviewHost>(QList<KRDocumentInfoPtr> { photo }, nullptr);
    screen->setTitle(photo->title());
    window.setRootViewController(std::make_shared<NavigationController>(screen));
    window.makeKeyAndVisible();
    // The window is shown first, as the holder begins its work when its view is loaded.
    waitForPhotoHolder(screen->previewHolderController());
    window.layoutIfNeeded();
    return true;
}

void waitForPhotoHolder(const std::shared_ptr<KRPreviewHolderController> &shown)
{
    // Null for a holder of another kind, and the loop is then not entered, so callers may pass
    // whatever holder they have.
    const auto holder = std::dynamic_pointer_cast<KRPreviewHolderImageController>(shown);
    // The picture is made on the image queue and handed over on the main loop.
    QElapsedTimer waited;
    waited.start();
    // Goes on while the preview view is missing, while the progress sign is up or while the photo
    // is being worked on. The view is tested before it is asked. Ten seconds end the wait.
    while (holder && waited.elapsed() < 10000
        && (!holder->previewView() || holder->isProgressInstalled() || holder->previewView()->isProcessingImage()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace demo
#endif
#ifdef ORVIO_HAS_PRINTLOCATIONS
#include "Sources/printers/KRMSRPrintersListViewController.h"
#include "Sources/printers/KRiPadMSRPrintersListViewController.h"
#include "Sources/printlocations/GBPrintersManagerMSRSearch.h"
#include "Sources/printlocations/KRMSRPrintService.h"
#include "Sources/printlocations/KRMSVDisclaimerToPrintViewController.h"
#include "Sources/printlocations/KRMSVDisclaimersViewController.h"
#include "Sources/preview/KRWebView.h"
#include "Sources/ui/KRNavigationController.h"
#include "foundation/KRLocationManager.h"
#ifdef ORVIO_HAS_JOBS
#include "Sources/jobs/KRMSVPrintJobHistoryJob.h"
#include "Sources/jobs/KRiPadPrintProgressController.h"
#include "OVServiceInfo.h"
#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "foundation/KRLocationManager.h"
#ifdef ORVIO_HAS_EMAIL
#include "Sources/Controllers/ContentSources/Email/KREmailMessageViewController.h"
#include "Sources/Controllers/ContentSources/Email/KREmailMessagesViewController.h"
#include "Sources/Controllers/ContentSources/Email/KRIPWorksEmailMessage.h"
#include "Sources/Controllers/ContentSources/Email/KRIPWorksEmailMessageBodyPart.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRSearchBar.h"
#include "foundation/KRFile.h"
#include "platform/StandardPaths.h"
#include "platform/ui/ScrollView.h"

namespace demo {

namespace {

// Print locations as the print-locations service answers a near search: three shops of one chain
// and a library, nearest first.
class PrintLocationDirectoriesDemo : public ViewController, public KRPrintersListViewControllerOwner
{
public:
    explicit PrintLocationDirectoriesDemo(bool empty)
    {
        setTitle(QObject::tr("Printers"));
        // The near search has run: the screen shows what it found and searches no more.
        GBPrintersManagerMSRAdditions::setMSVNearSearchHasSucceed(m_manager, true);
        // The suggestion screen is this same list with nothing found; the search is already marked
        // as done, so it stays empty.
        if (empty)
            return;
        struct Found
        {
            const char *id;
            const char *name;
            const char *directory;
            const char *directoryName;
            double metres;
        };
        // The shops are listed by distance, from 350 to 2400 metres, and this number becomes their
        // sort index, 0 to 3. A new shop has to be put in its place by distance.
        int index = 0;
        for (const Found &found : { Found { "s1", "Copy Corner Market Street", "chain", "Copy Corner", 350 },
                 Found { "s2", "City Library", "library", "City Library", 820 },
                 Found { "s3", "Copy Corner Station", "chain", "Copy Corner", 1500 },
                 Found { "s4", "Copy Corner Campus", "chain", "Copy Corner", 2400 } }) {
            // The service and its directory carry the same directory id. Three shops share the id
            // "chain", which lets the list gather them under one heading, while the library has
            // its own.
            auto service = std::make_shared<OVService>();
            service->setServiceId(QString::fromLatin1(found.id));
            service->setName(QObject::tr(found.name));
            service->setDirectoryId(QString::fromLatin1(found.directory));
            service->setGeoDistance(found.metres);
            auto directory = std::make_shared<OVDirectory>();
            directory->setDirectoryId(QString::fromLatin1(found.directory));
            directory->setName(QObject::tr(found.directoryName));
            auto location = KRMSVPrintService::create<KRMSRPrintService>(
                service, KRMSVPrintServiceDirectory::createWithOVDirectory(directory));
            // The entry that marks the shop as found by the near search and gives its place in the
            // order; it is written before the shop is registered, so the manager sees it complete.
            location->searchInfo().insert(QStringLiteral("SearchInfoTypeNear"),
                QVariantMap { { QStringLiteral("SortIndex"), index++ } });
            m_manager.registerPrintService(location);
        }
    }
    ~PrintLocationDirectoriesDemo() override
    {
        // The owner pointer in the list must not outlive this screen; without a loaded view there
        // is no list.
        if (m_list) {
            m_list->setActive(false);
            m_list->setOwner(nullptr);
        }
    }

    NavigationItem *activeNavigationItem() override { return navigationItem(); }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        if (MPUIBuilder::isTablet())
            m_list = std::make_shared<KRiPadMSRPrintersListViewController>(&m_manager);
        else
            m_list = std::make_shared<KRiPhoneMSRPrintersListViewController>(&m_manager);
        // The owner is known before the list's view loads; then child, view and report of the move
        // follow in that order.
        m_list->setOwner(this);
        addChildViewController(m_list);
        m_list->view()->setFrame(view()->bounds());
        m_list->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view()->addSubview(m_list->view());
        m_list->didMoveToParentViewController(this);
    }
    void viewWillAppear(bool animated) override
    {
        ViewController::viewWillAppear(animated);
        m_list->setActive(true);
    }

private:
    // Declared before the list that uses its address, so it is destroyed after it.
    GBPrintersManager m_manager;
    std::shared_ptr<KRMSRPrintersListViewController> m_list;
};

GBPrinter::Ptr disclaimedDemoLocation()
{
    // One shop of the chain with terms in its directory. The printer is made directly and not
    // registered, because the disclaimer screen needs just this one.
    auto service = std::make_shared<OVService>();
    service->setServiceId(QStringLiteral("s1"));
    service->setName(QObject::tr("Copy Corner Market Street"));
    service->setDirectoryId(QStringLiteral("chain"));
    auto directory = std::make_shared<OVDirectory>();
    directory->setDirectoryId(QStringLiteral("chain"));
    directory->setName(QObject::tr("Copy Corner"));
    // The directory asks for its terms to be displayed once, and the terms have a title, a text
    // with markup and a link.
    directory->setDisclaimerDisplay(QStringLiteral("ONCE"));
    auto terms = std::make_shared<OVDisclaimer>();
    terms->setTitle(QObject::tr("Terms of use"));
    terms->setText(QObject::tr("<p>Documents you send are printed at the shop you chose and kept there until you "
                               "collect them, for at most 24 hours.</p><p>Prints are paid at the counter.</p>"));
    terms->setLinkText(QObject::tr("Full terms of use"));
    terms->setLinkUrl(QStringLiteral("terms.example/print"));
    directory->setDisclaimers({ terms });
    return std::make_shared<GBPrinter>(KRMSVPrintService::create<KRMSRPrintService>(
        service, KRMSVPrintServiceDirectory::createWithOVDirectory(directory)));
}

} // namespace

QStringList printLocationDirectoryScreenNames()
{
    return { QStringLiteral("print-locations-list"), QStringLiteral("print-locations-suggestion"),
        QStringLiteral("print-location-disclaimer") };
}

bool showPrintLocationDirectoryScreen(Window &window, const QString &name)
{
    if (!printLocationDirectoryScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // The user's position is set before any list is made, so distances can be shown from the
    // start.
    auto fix = std::make_shared<platform::Location>();
    fix->coordinate = QGeoCoordinate(47.3779, 8.5395);
    fix->horizontalAccuracy = 5;
    KRLocationManager::sharedManager().setLocation(fix);
    std::shared_ptr<ViewController> root;
    // Kept apart from the root, because the wait at the end needs the page inside it; it stays
    // null for the two lists.
    std::shared_ptr<KRMSVDisclaimerToPrintViewController> disclaimer;
    if (name == QLatin1String("print-location-disclaimer")) {
        disclaimer = std::make_shared<KRMSVDisclaimerToPrintViewController>(disclaimedDemoLocation());
        root = std::make_shared<KRNavigationController>(disclaimer);
    } else {
        root = std::make_shared<NavigationController>(
            std::make_shared<PrintLocationDirectoriesDemo>(name == QLatin1String("print-locations-suggestion")));
    }
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    // The disclaimers page is drawn by the web engine on its own threads: a few seconds at most.
    if (KRMSVDisclaimersViewController *page = disclaimer ? disclaimer->disclaimersViewController() : nullptr) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 8000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            // The page must exist and be done loading, and 2.5 seconds must have passed, so that a
            // page that has not started yet does not end the wait.
            if (page->webView() && !page->webView()->isLoading() && waited.elapsed() > 2500)
                break;
        }
        window.layoutIfNeeded();
    }
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_PRINTLOCATIONS
// map callouts and info sections
#include "Sources/printers/KRPrintersListMapViewController.h"
#include "Sources/printlocations/KRMSRPrintService.h"
#include "Sources/printlocations/KRMSVPartnerBannerSection.h"
#include "Sources/printlocations/KRMSVPrintServiceDirectory.h"
#include "Sources/printlocations/KRMSVPrinterInfoTableViewSection.h"
#include "Sources/printlocations/KRMSVPrinterLegalInfoTableViewSection.h"
#include "Sources/ui/KRSectionsTableViewController.h"
#include "foundation/KRLocationManager.h"
#include "foundation/KRObjectsListBase.h"
#include "platform/ui/Animation.h"

#include "OVDirectory.h"
#include "OVLink.h"

namespace demo {

namespace {

// Print locations as the print-locations service describes them: position, phone, an address
// section, opening hours and a notice, in a directory with terms of use.
GBPrinter::Ptr calloutDemoLocation(const char *id, const char *name, const char *street, double latitude,
    double longitude, double metres)
{
    // Gives the service every part the callout and the info screen can show, with position and
    // distance passed in separately: the distance is not worked out from the coordinates.
    auto service = std::make_shared<OVService>();
    service->setServiceId(QString::fromLatin1(id));
    service->setName(QObject::tr(name));
    service->setDisplay(QObject::tr(street));
    service->setDirectoryId(QStringLiteral("eu-mbe-demo"));
    service->setStatus(QStringLiteral("online"));
    service->setGeoLatitude(latitude);
    service->setGeoLongitude(longitude);
    service->setGeoDistance(metres);
    auto phone = std::make_shared<OVLink>();
    phone->setType(QStringLiteral("PHONE"));
    phone->setData(QStringLiteral("(044) 123-45 67"));
    service->setLinks({ phone });
    // The tags carry an order number of their own beside their place in the list, so both are kept
    // in step: 0 for the first, 1 for the second.
    auto tag = [](const QString &label, const QString &text, double order) {
        auto made = std::make_shared<OVSectionTag>();
        made->setLabel(label);
        made->setText(text);
        made->setXmlOrder(order);
        return made;
    };
    // Puts tags under a type and a title; the type is what the screens go by, the title is what
    // people read.
    auto section = [](const QString &type, const QString &title, const QList<std::shared_ptr<OVSectionTag>> &tags) {
        auto made = std::make_shared<OVSection>();
        made->setType(type);
        made->setTitle(title);
        made->setSectionTags(tags);
        return made;
    };
    service->setSections({
        section(QStringLiteral("ADDRESS"), QObject::tr("Address"),
            { tag(QObject::tr("Street"), QObject::tr(street), 0), tag(QObject::tr("Town"), QObject::tr("8001 Zurich"), 1) }),
        section(QStringLiteral("HOURS"), QObject::tr("Opening hours"),
            { tag(QObject::tr("Monday to Friday"), QObject::tr("8:00 to 19:00"), 0),
                tag(QObject::tr("Saturday"), QObject::tr("9:00 to 16:00"), 1) }),
        section(QStringLiteral("IMPORTANT"), QObject::tr("Notice"),
            { tag(QString(), QObject::tr("Collect your prints at the photo counter."), 0) }),
        section(QStringLiteral("CONTACT"), QObject::tr("Contact"), { tag(QObject::tr("Mail"), QStringLiteral("desk@example.org"), 0) }),
    });
    auto directory = std::make_shared<OVDirectory>();
    // Taken from the service, so the two ids cannot differ.
    directory->setDirectoryId(service->directoryId());
    auto terms = std::make_shared<OVDisclaimer>();
    terms->setTitle(QObject::tr("Terms of use"));
    terms->setText(QObject::tr("Prints are kept for seven days."));
    directory->addDisclaimer(terms);
    return std::make_shared<GBPrinter>(KRMSVPrintService::create<KRMSRPrintService>(
        service, KRMSVPrintServiceDirectory::createWithOVDirectory(directory)));
}

class CalloutDemoPrintersList : public KRObjectsListBase<GBPrinter::Ptr>
{
public:
    // Fills the list's own storage once; the printers do not change afterwards.
    explicit CalloutDemoPrintersList(const QList<GBPrinter::Ptr> &printers) { mutableObjects() = printers; }
};

// The map of two print locations with the first one's callout open.
class PrintLocationCalloutDemo : public ViewController
{
public:
    PrintLocationCalloutDemo()
    {
        setTitle(QObject::tr("Print Locations"));
        // Two locations close to each other; the first is the one whose callout opens.
        m_printers = { calloutDemoLocation("demo-1", "Harbour Copy Centre", "12 Bahnhofstrasse", 47.3717, 8.5390, 420),
            calloutDemoLocation("demo-2", "Old Town Prints", "80 Limmatquai", 47.3740, 8.5440, 900) };
        auto fix = std::make_shared<platform::Location>();
        fix->coordinate = QGeoCoordinate(47.3700, 8.5400);
        fix->horizontalAccuracy = 5;
        KRLocationManager::sharedManager().setLocation(fix);
        // Made in the constructor over a fixed list and shown when the screen appears.
        m_map = std::make_shared<KRPrintersListMapViewController>(std::make_shared<CalloutDemoPrintersList>(m_printers));
    }
    ~PrintLocationCalloutDemo() override
    {
        // The map was put into this screen's view and is taken out before the screen goes.
        if (m_map)
            m_map->removeFromView();
    }

    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        // A second appearance finds the map already there and changes nothing.
        if (m_map->isPresented())
            return;
        m_map->presentInView(view());
        // The map's entry is finished before a pin is selected, so the callout opens at its final
        // place. The pin is looked up by the identifier of the first printer.
        platform::ui::Animation::finishAll();
        m_map->mapView()->selectAnnotation(
            m_map->printerMapAnnotations().value(m_printers.first()->identifier()), false);
    }

private:
    QList<GBPrinter::Ptr> m_printers;
    std::shared_ptr<KRPrintersListMapViewController> m_map;
};

// A print location's detail: the partner banner, distance and phone, its service sections and the
// legal row.
class PrintLocationInfoDemo : public KRSectionsTableViewController
{
public:
    PrintLocationInfoDemo()
        : KRSectionsTableViewController(1)
    {
        // The same description that the map uses for its first location.
        const GBPrinter::Ptr printer
            = calloutDemoLocation("demo-1", "Harbour Copy Centre", "12 Bahnhofstrasse", 47.3717, 8.5390, 420);
        setTitle(printer->humanReadableName());
        // Banner and legal row may not exist for a printer and are then left out. The order of
        // adding is the order on the screen: banner, information, legal row.
        if (auto banner = KRMSVPartnerBannerSection::MSVPartnerBannerSectionWithPrinter(printer))
            m_sections << banner;
        m_sections << KRMSVPrinterInfoTableViewSection::sectionsForMSVPrinter(printer, { QStringLiteral("CONTACT") });
        if (auto legal = KRMSVPrinterLegalInfoTableViewSection::create(printer))
            m_sections << legal;
    }

    QList<std::shared_ptr<KRTableViewSection>> sections() const override { return m_sections; }

private:
    QList<std::shared_ptr<KRTableViewSection>> m_sections;
};

} // namespace

QStringList printLocationCalloutScreenNames()
{
    return { QStringLiteral("print-locations-map-callout"), QStringLiteral("print-location-info") };
}

bool showPrintLocationCalloutScreen(Window &window, const QString &name)
{
    if (!printLocationCalloutScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    std::shared_ptr<ViewController> root;
    // The plain controllers are put into a navigation controller together below, so both names
    // share the rest.
    if (name == QLatin1String("print-locations-map-callout"))
        root = std::make_shared<PrintLocationCalloutDemo>();
    else
        root = std::make_shared<PrintLocationInfoDemo>();
    window.setRootViewController(std::make_shared<NavigationController>(root));
    window.makeKeyAndVisible();
    // A few rounds of events let the map and its callout arrive before the animations are ended
    // and the layout is made final.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    platform::ui::Animation::finishAll();
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_PREVIEW
// photo row and PDF pages
#include "Sources/preview/KRPreviewHolderImageListController.h"
#include "Sources/preview/KRPreviewHolderPDFController.h"
#include "Sources/preview/KRPreviewHolderSpooledDocumentController.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "foundation/KRFile.h"
#include "platform/Bundle.h"
#include "platform/StandardPaths.h"
#include "platform/ui/Animation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPdfWriter>

namespace demo {

QStringList photoRowScreenNames()
{
    return { QStringLiteral("preview-photo-row"), QStringLiteral("preview-pdf") };
}

// A short letter-sized report: a title, a chart and lines of text on each page.
QString writePhotoRowDemoPDF()
{
    // The path is the same for each call, so a second call writes the file anew and the documents
    // that use it see the same report.
    const QString path = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/Quarterly report.pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots an inch one unit is one point, so the coordinates below count in points on a page
    // of 612 by 792. With 60 on either side, 492 remain for the text.
    writer.setResolution(72);
    QPainter painter(&writer);
    const QColor bars[] = { QColor(52, 120, 200), QColor(230, 140, 40), QColor(80, 170, 90) };
    for (int page = 0; page < 4; ++page) {
        // The writer begins with a first page by itself, so a new one is asked for just between
        // pages, which gives four.
        if (page > 0)
            writer.newPage();
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 26, QFont::Bold));
        painter.drawText(QRectF(60, 60, 492, 40), QObject::tr("Quarterly report, part %1").arg(page + 1));
        // Height and top are worked out from one remainder, so the foot of each bar is at 340: bar
        // 5 of the first page has 185 % 180 = 5, a top of 315 and a height of 25. The page number
        // shifts heights and colours, so the pages can be told apart.
        for (int bar = 0; bar < 6; ++bar)
            painter.fillRect(QRectF(80 + bar * 75, 320 - (bar * 37 + page * 23) % 180, 50,
                                 (bar * 37 + page * 23) % 180 + 20),
                bars[(bar + page) % 3]);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        painter.setPen(QColor(60, 60, 60));
        // The 22 lines begin at 380 and are 16 apart, so the last ends at 732 and stays on the
        // page.
        for (int line = 0; line < 22; ++line)
            painter.drawText(QRectF(60, 380 + line * 16, 492, 16),
                QObject::tr("Sales in the region grew steadily through the quarter, line %1.").arg(line + 1));
    }
    // Ending the painter completes the file; it must happen before the path is given to a reader.
    painter.end();
    return path;
}

// The preview a content source opens: the factory's holder for several photos or for one PDF.
bool showPhotoRowScreen(platform::ui::Window &window, const QString &name)
{
    if (!photoRowScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    QList<KRDocumentInfoPtr> documents;
    QString title;
    if (name == QLatin1String("preview-photo-row")) {
        for (int i = 0; i < 3; ++i) {
            auto photo = std::make_shared<KRImageDocumentInfo>();
            // The middle photo is a landscape and the outer two are portraits, so the row shows
            // both shapes.
            photo->setUIImage(demoPhoto(i % 2 == 1));
            documents << photo;
        }
        // The preview screen's own title, as the phone and tablet previews give it.
        title = platform::localizedString(QStringLiteral("cPreview"));
    } else {
        auto pdf = std::make_shared<KRFileDocumentInfo>();
        pdf->setFile(KRFile::fileWithPath(writePhotoRowDemoPDF()));
        documents << pdf;
        // The title follows from the file, so it is read after the file has been set.
        title = pdf->title();
    }
    const auto screen = std::make_shared<DemoPreviewHost>(documents, nullptr);
    screen->setTitle(title);
    window.setRootViewController(std::make_shared<NavigationController>(screen));
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    // The kind of holder decides how to wait: a row of photos or a document that renders through
    // its spool. Any other holder gets just the final layout.
    if (const auto row = std::dynamic_pointer_cast<KRPreviewHolderImageListController>(
            screen->previewHolderController())) {
        // Lays the row out at once, so that a current photo exists and begins to load.
        row->scrollView()->layoutSubviews();
        // The photos are made on the image queue and handed over on the main loop.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            // Asked for anew in each round, because the current photo's controller may come during
            // the wait.
            const auto page = row->currentPreviewHolderImageController();
            // The photo in view is ready when its view exists, the progress sign is gone and no
            // work is left; the others in the row may still be loading.
            if (page && page->previewView() && !page->isProgressInstalled()
                && !page->previewView()->isProcessingImage())
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    } else if (const auto spooled = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(
                   screen->previewHolderController())) {
        // A PDF is its own spool: the pages come once the holder has looked at it.
        QElapsedTimer waited;
        waited.start();
        // Ends with the pages, with an error view, or after ten seconds.
        while (!spooled->isPDFViewInstalled() && !spooled->isErrorViewInstalled() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const auto pdf = std::dynamic_pointer_cast<KRPreviewHolderPDFController>(spooled->PDFHolderController());
        // Without pages there is no badge to settle; the screen has been shown all the same.
        if (!pdf)
            return true;
        pdf->layoutViews();
        pdf->scrollView()->layoutSubviews();
        // The badge as it is right after a swipe: fully shown.
        platform::ui::Animation::finishAll();
    }
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_PREVIEW
// web-rendered documents
#include "Sources/preview/KRPreviewHolderSpooledDocumentController.h"
#include "Sources/preview/KRPreviewRequiredController.h"
#include "foundation/KRFile.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>

namespace demo {

QStringList webDocumentScreenNames()
{
    return { QStringLiteral("preview-web-document"), QStringLiteral("preview-required"),
        QStringLiteral("preview-none") };
}

namespace {

// A text file of the demo in the private temporary folder.
KRDocumentInfoPtr webDocumentDemoFile(const QString &name, const QByteArray &text)
{
    // A folder for the documents of this block; it is made when missing, and a file of the same
    // name is overwritten.
    const QString folder = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/demo-documents");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
    // The document is made from the path whether or not writing worked; a file that is missing is
    // one of the cases this block shows on purpose.
    return KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(path));
}

// The engine loads and draws on its own threads; the run waits for it, a few seconds at most.
void waitForWebDocument(const std::function<bool()> &done)
{
    // The question is asked after each round of events, and a yes counts once 2.5 seconds have
    // passed, so drawing that follows the loading is included. A question that is answered yes at
    // once makes this a plain pause of that length.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (done() && waited.elapsed() > 2500)
            break;
    }
}

} // namespace

// A single document in the preview screen's holder, as the factory picks it for the document.
bool showWebDocumentScreen(platform::ui::Window &window, const QString &name)
{
    if (!webDocumentScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    KRDocumentInfoPtr document;
    if (name == QLatin1String("preview-none")) {
        // A file that is not there any more.
        document = KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(
            platform::StandardPaths::temporaryDirectory() + QStringLiteral("/demo-documents/Old minutes.txt")));
    } else {
        // Plain text, which the holder shows through the web view.
        document = webDocumentDemoFile(QStringLiteral("Meeting notes.txt"),
            "Meeting notes\n\nAttendees: Ana, Bo, Chen\n\n1. Budget for the spring fair\n"
            "2. Posters and flyers: print 40 copies in colour\n3. Volunteers for Saturday\n\n"
            "Next meeting: Thursday at 6 pm in the library.\n");
    }
    const auto screen = std::make_shared<DemoPreviewHost>(QList<KRDocumentInfoPtr> { document }, nullptr);
    // A file that is not there may give no title, so a general word takes its place.
    screen->setTitle(document->title().isEmpty() ? QObject::tr("Document") : document->title());
    window.setRootViewController(std::make_shared<NavigationController>(screen));
    window.makeKeyAndVisible();
    const auto holder
        = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(screen->previewHolderController());
    // The steps below need the holder that renders through the spool; with another one the screen
    // stays as the factory made it.
    if (!holder)
        return true;
    if (name == QLatin1String("preview-required")) {
        // What a document only the cloud service renders shows until the user asks; the local
        // rendering the holder decided on is called off first.
        holder->viewWillDisappear(false);
        // The started rendering and its progress sign are removed before the preview-required view
        // goes in, so that the two do not lie over each other. The page count is set to 0, as
        // nothing has been rendered.
        holder->uninstallSpooledDocument();
        holder->uninstallProgress();
        holder->installPreviewRequired();
        holder->setupDocumentPageCount(0);
        if (auto *required = holder->previewRequiredController())
            required->setAllowPreview(true);
    } else if (name == QLatin1String("preview-none")) {
        // Here the error view is the expected end.
        waitForWebDocument([&] { return holder->isErrorViewInstalled(); });
    } else {
        // Three signs are needed: the web view is there, it has loaded, and the progress sign is
        // gone. The first is tested before the web view is used.
        waitForWebDocument([&] {
            return holder->isWebViewInstalled() && !holder->webView()->isLoading() && !holder->isProgressInstalled();
        });
    }
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif

namespace demo {
namespace {

// A print-location job waiting for its release code at a shop.
std::shared_ptr<KRMSVPrintJobHistoryJob> demoReleaseCodeRecord()
{
    // A job of the print-location service that is ready to be collected, with a release code, a
    // message and the shop that was chosen.
    auto job = std::make_shared<OVJob>();
    job->setJobId(QStringLiteral("demo-location-1"));
    job->setDirectoryId(QStringLiteral("demo"));
    job->setStatusCode(OVJob::Ready);
    job->setReleaseCode(QStringLiteral("4711 0815"));
    // Three days and a minute ahead; the extra minute keeps a full three days remaining while the
    // screen is built. The time comes from the scheduler, as elsewhere in the demonstrations.
    job->setReleaseCodeExpiration(platform::Scheduler::current().now().addDays(3).addSecs(60));
    job->setMessages({ QObject::tr("Ask at the photo counter; the printer is next to the entrance.") });
    auto shop = std::make_shared<OVServiceInfo>();
    shop->setName(QObject::tr("Corner Shop, Main Street 12"));
    // The shop's position is what the distance to the user is measured from in the
    // job-print-location variant.
    shop->setGeoLatitude(48.1372);
    shop->setGeoLongitude(11.5756);
    job->setServiceSelected(shop);
    // The record asks for a user as well; an empty one serves, since nobody is signed in.
    auto record = std::make_shared<KRMSVPrintJobHistoryJob>(job, std::make_shared<OVUser>());
    record->setMSVJobName(QObject::tr("Holiday Photos"));
    return record;
}

// The tablet screen with a record of its own to show after success.
class DemoTabletProgress : public KRiPadPrintProgressController
{
public:
    using KRiPadPrintProgressController::KRiPadPrintProgressController;
    // Set from outside after the screen is made; while it is null, there is no record to show
    // after success.
    KRPrintJobHistoryJobPtr record;
    KRPrintJobHistoryJobPtr historyJobToShow() const override { return record; }
    using KRiPadPrintProgressController::cancelPrinting;
};

// Never asks for a rating.
class DemoQuietRatePrompt : public KRRateApplicationManager
{
public:
    // Says that no dialog was shown, so the progress screen goes on directly to its end.
    bool showRateApplicationDialogIfRequired(KRRateApplicationManagerDelegate *, const QVariantMap &) override
    {
        return false;
    }
};

} // namespace

QStringList tabletProgressScreenNames()
{
    return { QStringLiteral("progress-tablet"), QStringLiteral("progress-tablet-finished"),
        QStringLiteral("progress-tablet-cancelled"), QStringLiteral("job-release-code"),
        QStringLiteral("job-print-location") };
}

bool showTabletProgressScreen(platform::ui::Window &window, const QString &name)
{
    if (!tabletProgressScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // Kept for the life of the process and never destroyed: the views must not outlive the application.
    static auto &record = *new std::shared_ptr<KRMSVPrintJobHistoryJob>();
    // Made anew in each call and used by two of the names: as the job screen itself, and as the
    // record shown after success.
    record = demoReleaseCodeRecord();
    if (name == QLatin1String("job-print-location")) {
        auto screen = KRPrintJobHistoryInfoViewController::screenForJob(record);
        if (!screen)
            return false;
        window.setRootViewController(std::make_shared<KRNavigationController>(screen));
        window.makeKeyAndVisible();
        window.layoutIfNeeded();
        // Then the device learns that the user stands a short walk from the shop.
        auto here = std::make_shared<platform::Location>();
        here->coordinate = QGeoCoordinate(48.1405, 11.5600);
        here->horizontalAccuracy = 10;
        KRLocationManager &locations = KRLocationManager::sharedManager();
        locations.setLocation(here);
        // The listeners are told one by one here, after the position has been set, so that the
        // screen works out the distance to the shop.
        for (const auto &entry : locations.delegatesHolder())
            locations.postDidUpdateLocationForEntry(entry);
        window.layoutIfNeeded();
        return true;
    }
    static auto &screen = *new std::shared_ptr<DemoTabletProgress>();
    auto root = std::make_shared<KRViewController>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    root->view()->setBackgroundColor(QColor(236, 238, 241));
    // Set before the progress screen is made, which gets its documents from here. They stay
    // loading, so nothing but the calls below moves the screen.
    KRDocumentManagerBinding::setFactory([](const QList<KRDocumentInfoBindingPtr> &, const GBPrintInfo::Ptr &) {
        return std::make_shared<DemoLoadingDocuments>();
    });
    // One photo, as a person prints it from the library; the preview behind the progress shows it
    // on its page.
    const QImage photo = demoPhoto(true);
    // The lower 120 points are kept free for the progress bar. A view of 1024 by 768 leaves 1024
    // by 648; four fifths of that is 819 by 518, and a photo of 1200 by 800 fits into it as 777.6
    // by 518.4.
    const QRectF area = root->view()->bounds().adjusted(0, 0, 0, -120);
    const QSizeF page = QSizeF(photo.size()).scaled(area.size() * 0.8, Qt::KeepAspectRatio);
    auto *sheet = new platform::ui::ImageView(QRectF(area.center() - QPointF(page.width(), page.height()) / 2, page));
    sheet->setImage(photo);
    root->view()->addSubview(sheet);
    const KRDocumentInfoBindingPtr document = KRDocumentInfo::documentInfoWithUIImage(photo);
    screen = std::make_shared<DemoTabletProgress>(QList<KRDocumentInfoBindingPtr> { document }, std::make_shared<GBPrintInfo>());
    // Set before the job finishes, because the screen asks for the record at its end.
    if (name == QLatin1String("job-release-code"))
        screen->record = record;
    // Presented over the root without animation, and what still moves is finished before the
    // reports begin.
    screen->presentAnimated(false, root.get());
    platform::ui::Animation::finishAll();
    // Borrowed from the screen, which the static reference keeps; it serves as the sender of the
    // reports below.
    KRPrintJobProcessor *processor = screen->printJobProcessor().get();
    screen->printJobProcessorWillStartPrinting(processor);
    // Page 1 of 1 at a level of 0.6; the two arg calls fill the places of the localized text in
    // order.
    screen->printJobProcessorDidUpdateStatus(
        processor, platform::localizedString(QStringLiteral("cPrintingNumberOfNumber")).arg(1).arg(1), 0.6);
    if (name == QLatin1String("progress-tablet-finished") || name == QLatin1String("job-release-code")) {
        // The picture shows the end itself, not the rate prompt that may follow.
        static DemoQuietRatePrompt quiet;
        // Replaces the shared rate manager before the end is reported, since the question for a
        // rating would follow that report. Static because its address is handed over.
        KRRateApplicationManager::setSharedRateAppManager(&quiet);
        screen->printJobProcessorDidFinish(processor, true);
    }
    else if (name == QLatin1String("progress-tablet-cancelled"))
        screen->cancelPrinting();
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_CLOUDSTORAGE
#include "Sources/Controllers/ContentSources/Cloud/Box/KRBoxFolderMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudContentSource.h"
#include "Sources/Controllers/ContentSources/Cloud/KRFavouriteAccountsPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"

#include <QtCore/QJsonArray>

namespace demo {

namespace {

// The Box storage, signed in, listing made-up folders instead of asking the service.
class DemoBoxCloudStorage : public MPBoxCloudStorage
{
public:
    // Signed in and reachable by definition, so the browser asks for listings without a sign-in or
    // a network.
    bool isConfigured() const override { return true; }
    bool isReachable() override { return true; }
    std::shared_ptr<MPAccount> account() override
    {
        // The account of the base class with a name to show in the list.
        auto made = MPBoxCloudStorage::account();
        made->setAccountIdentifier(QStringLiteral("Sam Reader"));
        return made;
    }

protected:
    void getNextStreamPosition() override
    {
        // The position in the stream of changes is stored before the success is reported, because
        // the report may lead to its use at once.
        setNextStreamPosition(QStringLiteral("1"));
        onDidGetNextStreamPositionWithError(nullptr);
    }
    // Answers that nothing has changed, so a listing once made stays as it is.
    void loadChangesForItem(const MPCloudStorageFolderPtr &) override { onDidLoadChanges({}); }
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override
    {
        // Builds a record as the service would send it. A size below 0 means that none is given,
        // and the field is then left out, as for "Notes.txt".
        const auto entry = [](const char *type, const char *id, const char *name, qint64 size = -1) {
            QJsonObject record { { QStringLiteral("type"), QLatin1String(type) }, { QStringLiteral("id"), QLatin1String(id) },
                { QStringLiteral("name"), QString::fromUtf8(name) } };
            if (size >= 0)
                record.insert(QStringLiteral("size"), size);
            return record;
        };
        // An item without an id is the top folder, which the service calls "0".
        const QString id = item->ID().isEmpty() ? QStringLiteral("0") : item->ID();
        QJsonArray entries;
        if (id == QLatin1String("0")) {
            entries = { entry("folder", "11", "Contracts"), entry("folder", "12", "Team photos"),
                entry("file", "21", "Quarterly report.pdf", 482304), entry("file", "22", "Floor plan.png", 1258291),
                entry("file", "23", "Agenda.docx", 24576), entry("file", "24", "Notes.txt") };
        } else {
            // Any other folder holds the same single file, so each folder on the screen can be
            // opened.
            entries = { entry("file", "31", "Lease.pdf", 96256) };
        }
        const QJsonObject folder { { QStringLiteral("type"), QStringLiteral("folder") }, { QStringLiteral("id"), id },
            { QStringLiteral("name"), id == QLatin1String("0") ? QStringLiteral("All Files") : item->name() } };
        // The entries are wrapped as one page of a listing, in the form the metadata class reads.
        // The item gets its metadata first and the end of the download is reported second, since
        // listeners read the item then.
        item->updateWithMetadata(std::make_shared<KRBoxFolderMetadata>(std::make_shared<BoxItem>(folder),
            QList<QJsonObject> { QJsonObject { { QStringLiteral("entries"), entries } } }));
        onDownloadItem(item);
    }
};

} // namespace

QStringList boxCloudScreenNames()
{
    return { QStringLiteral("cloud-box-browser") };
}

bool showBoxCloudScreen(platform::ui::Window &window, const QString &name)
{
    if (!boxCloudScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static platform::ManualScheduler clock;
    platform::Scheduler::install(&clock);
    // Static because its address is registered as an account provider; it must also be registered
    // before the source is made.
    static DemoBoxCloudStorage storage;
    MPAccountProvidersRegistry::registerAccountProvider(&storage);
    static std::shared_ptr<KRContentSource> source;
    source = std::make_shared<KRCloudContentSource>();
    qAddPostRoutine([] { source.reset(); });
    std::shared_ptr<ViewController> content = source->contentViewController();
    // A controller that navigates by itself goes on the window directly; others get a navigation
    // controller.
    if (MPUIBuilder::isTablet() || std::dynamic_pointer_cast<KRNavigationController>(content))
        window.setRootViewController(content);
    else
        window.setRootViewController(std::make_shared<KRNavigationController>(content));
    window.makeKeyAndVisible();
    // Five rounds of events, each followed by half a second on the manual clock, let the answers
    // of the storage come through.
    const auto settleBoxDemo = [&window] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(500));
        }
        window.layoutIfNeeded();
    };
    settleBoxDemo();
    // On tablets the accounts screen is wrapped in a column, on phones it is the content itself.
    // Without it the folder browser is not opened, and the accounts stay in view.
    KRCloudAccountsHolderController *holder = nullptr;
    if (auto *column = dynamic_cast<KRColumnViewController *>(content.get())) {
        if (auto *columnHolder = dynamic_cast<KRColumnHolderViewController *>(column->rootViewController()))
            holder = dynamic_cast<KRCloudAccountsHolderController *>(columnHolder->viewController());
    } else {
        holder = dynamic_cast<KRCloudAccountsHolderController *>(content.get());
    }
    if (holder && holder->favoriteAccountPicker()) {
        auto picker = holder->favoriteAccountPicker();
        // Other providers may be registered too, so the account is recognised by its provider's
        // address and not by its place in the list.
        for (const auto &account : picker->accounts()) {
            if (account->accountProvider() == &storage)
                picker->showDocumentStorageForAccount(account, false);
        }
    }
    settleBoxDemo();
    // Taken out after the browser has settled, as scheduled work needs the clock until then.
    platform::Scheduler::install(nullptr);
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_CLOUDSTORAGE
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteNotebookMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteRootMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorageFolder.h"

namespace demo {

namespace {

// The notes storage, signed in, listing made-up notebooks and notes instead of asking the service.
class DemoEvernoteCloudStorage : public MPEvernoteCloudStorage
{
public:
    bool isConfigured() const override { return true; }
    bool isReachable() override { return true; }
    std::shared_ptr<MPAccount> account() override
    {
        auto made = MPEvernoteCloudStorage::account();
        // The name shown for the account; the rest comes from the base class.
        made->setAccountIdentifier(QStringLiteral("sam.reader"));
        return made;
    }

protected:
    void getNextStreamPosition() override
    {
        // First the position, then the report that it is there, both within the call.
        setNextStreamPosition(QStringLiteral("1"));
        onDidGetNextStreamPositionWithError(nullptr);
    }
    void loadChangesForItem(const MPCloudStorageFolderPtr &) override { onDidLoadChanges({}); }
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override
    {
        const auto folder = std::dynamic_pointer_cast<MPEvernoteCloudStorageFolder>(item);
        // Listings are made for folders; a request for anything else ends here without a report.
        if (!folder)
            return;
        const auto notebook = [](const char *guid, const char *name) {
            platform::notes::Notebook made;
            made.guid = QLatin1String(guid);
            made.name = QString::fromUtf8(name);
            return made;
        };
        // The top lists three notebooks. A notebook lists the same three notes, and a folder that
        // is neither gets no metadata but is still reported as done.
        if (folder->isRoot()) {
            folder->updateWithMetadata(std::make_shared<KREvernoteRootMetadata>(QList<platform::notes::Notebook> {
                notebook("nb1", "Recipes"), notebook("nb2", "Travel"), notebook("nb3", "Work meetings") }));
        } else if (const auto listed = folder->notebook()) {
            platform::notes::NoteList list;
            for (const char *title : { "Packing list", "Hotel booking", "Train times" }) {
                platform::notes::Note note;
                // The id joins notebook and title, such as "nb1-Packing list", so the same titles
                // in another notebook get ids of their own.
                note.guid = listed->guid + QLatin1Char('-') + QString::fromUtf8(title);
                note.title = QString::fromUtf8(title);
                note.notebookGuid = listed->guid;
                list.notes.append(note);
            }
            folder->updateWithMetadata(std::make_shared<KREvernoteNotebookMetadata>(*listed, list));
        }
        onDownloadItem(item);
    }
};

} // namespace

QStringList evernoteCloudScreenNames()
{
    return { QStringLiteral("cloud-evernote-notebooks") };
}

bool showEvernoteCloudScreen(platform::ui::Window &window, const QString &name)
{
    if (!evernoteCloudScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static platform::ManualScheduler clock;
    platform::Scheduler::install(&clock);
    // Static, since the registry and the screens use its address after this call.
    static DemoEvernoteCloudStorage storage;
    MPAccountProvidersRegistry::registerAccountProvider(&storage);
    static std::shared_ptr<KRContentSource> source;
    source = std::make_shared<KRCloudContentSource>();
    qAddPostRoutine([] { source.reset(); });
    std::shared_ptr<ViewController> content = source->contentViewController();
    // Tablets and navigation controllers go on the window as they are.
    if (MPUIBuilder::isTablet() || std::dynamic_pointer_cast<KRNavigationController>(content))
        window.setRootViewController(content);
    else
        window.setRootViewController(std::make_shared<KRNavigationController>(content));
    window.makeKeyAndVisible();
    // Gives scheduled work 2.5 seconds on the manual clock, with events served in between.
    const auto settleNotesDemo = [&window] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(500));
        }
        window.layoutIfNeeded();
    };
    settleNotesDemo();
    // Looks for the accounts screen in the first column or in the content itself, and leaves null
    // when it is in neither.
    KRCloudAccountsHolderController *holder = nullptr;
    if (auto *column = dynamic_cast<KRColumnViewController *>(content.get())) {
        if (auto *columnHolder = dynamic_cast<KRColumnHolderViewController *>(column->rootViewController()))
            holder = dynamic_cast<KRCloudAccountsHolderController *>(columnHolder->viewController());
    } else {
        holder = dynamic_cast<KRCloudAccountsHolderController *>(content.get());
    }
    if (holder && holder->favoriteAccountPicker()) {
        auto picker = holder->favoriteAccountPicker();
        for (const auto &account : picker->accounts()) {
            // Opens the account of the storage made here, whatever other providers there are.
            if (account->accountProvider() == &storage)
                picker->showDocumentStorageForAccount(account, false);
        }
    }
    settleNotesDemo();
    platform::Scheduler::install(nullptr);
    return true;
}

} // namespace demo
#endif

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

namespace demo {

namespace {

struct DemoMailEntry
{
    const char *name;
    const char *address;
    const char *subject;
    const char *text;
    // The number of attached files to make, the age in hours and the read state; demoMailText and
    // demoMailMessage turn these into mail text and flags.
    int attachments;
    int hoursAgo;
    bool seen;
};

// Eight messages, used again in turn for the longer list. The third has no sender name, so the
// list has to fall back to the address, and the sixth has letters outside ASCII. Ages rise from
// entry to entry, which puts the newest first.
const DemoMailEntry kDemoMailEntries[] = {
    { "Martha Greenfield", "martha@garden.example", "Saturday planting and the season schedule",
        "Hello everyone, the garden club meets on Saturday at ten. Attached are the season schedule and a photo.", 2, 1,
        false },
    { "Ann Lee", "ann@example.com", "Quarterly report", "Here is the report for the last quarter, with the figures.", 1,
        3, false },
    { "", "billing@power.example", "Your December bill", "Your bill for December is ready. The amount is due on the 28th.",
        1, 5, true },
    { "Paul Novak", "paul@example.org", "Lunch on Thursday?", "Are you free for lunch on Thursday? The new place by the river.",
        0, 30, true },
    { "City Library", "news@library.example", "Books you reserved are ready",
        "Two of the books you reserved are ready for pickup at the front desk until Friday.", 0, 52, true },
    { "Jürgen Müller", "juergen@example.org", "Photos from the trip", "The photos from our trip to the lake, as promised.",
        3, 80, true },
    { "Sofia Rossi", "sofia@example.net", "Recipe", "The lemon cake recipe you asked for, with my notes on the oven.", 0, 120,
        true },
    { "Travel Desk", "travel@corp.example", "Itinerary for your trip to Lyon", "Your flights and hotel for the conference.",
        2, 200, true },
};

// The demonstration's messages as mail texts: a plain body and the attachments asked for.
QByteArray demoMailText(const DemoMailEntry &entry, const QDateTime &date)
{
    QByteArray text = "From: ";
    // With a name the line reads name and address in angle brackets; without one it is the bare
    // address.
    text += entry.name[0] ? QByteArray(entry.name) + " <" + entry.address + ">" : QByteArray(entry.address);
    // Headers end with an empty line, and each part begins with "--demo". The date is turned into
    // universal time to match the fixed "+0000", and the C locale keeps the names of days and
    // months in English, as mail demands.
    text += "\r\nTo: jane.doe@example.org\r\nSubject: " + QByteArray(entry.subject) + "\r\nDate: "
        + QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, d MMM yyyy HH:mm:ss +0000")).toLatin1()
        + "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"demo\"\r\n\r\n--demo\r\n"
          "Content-Type: text/plain; charset=utf-8\r\n\r\n"
        + QByteArray(entry.text) + "\r\n\r\nSee you soon.\r\n";
    // The attachments are numbered from 1, so two of them are notes-1.txt and notes-2.txt. The
    // closing "--demo--" after the loop ends the message.
    for (int i = 1; i <= entry.attachments; ++i)
        text += "--demo\r\nContent-Type: text/plain; name=\"notes-" + QByteArray::number(i)
            + ".txt\"\r\nContent-Disposition: attachment; filename=\"notes-" + QByteArray::number(i)
            + ".txt\"\r\n\r\nNotes.\r\n";
    return text + "--demo--\r\n";
}

KREmailMessageBasePtr demoMailMessage(int index, const QString &folder)
{
    const DemoMailEntry &entry = kDemoMailEntries[index % std::size(kDemoMailEntries)];
    // Each further round through the eight entries is nine days older: index 0 is 1 hour old,
    // index 8 is 1 + 216 = 217 hours old. The order from new to old therefore holds across the
    // whole list.
    const QDateTime date = QDateTime::currentDateTime().addSecs(-3600LL * (entry.hoursAgo + 24 * (index / 8) * 9));
    const QByteArray text = demoMailText(entry, date);
    const QString path = folder + QStringLiteral("/message-%1.eml").arg(index);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    // Closed before the file is read again by the body part below.
    file.close();
    // Cuts at the empty line and keeps the line end of the last header, which is why 2 is added.
    const QByteArray headers = text.left(text.indexOf("\r\n\r\n") + 2);
    auto message = std::make_shared<KRIPWorksEmailMessage>(QString::fromUtf8(headers));
    auto body = std::make_shared<KRIPWorksEmailMessageBodyPart>(QString(), true);
    // The file is given first and parsed next; the message gets the body once its parts are known,
    // and is then marked as loaded, so no screen asks the engine for it.
    body->setEncodedFile(KRFile::fileWithPath(path));
    body->parse();
    message->setBody(body);
    message->setDidLoadBody(true);
    // Entries of the later rounds count as read, which leaves the first two messages as the unread
    // ones.
    message->setSeen(entry.seen || index >= 8);
    return message;
}

// A mail engine in memory with one inbox of 46 messages, bodies known.
class DemoMailListProvider : public KREmailClientProviderBase
{
public:
    using KREmailClientProviderBase::KREmailClientProviderBase;
    // The size of the mailbox, set on it by showEmailMessagesScreen and used here as the limit for
    // ranges.
    static constexpr quint64 Total = 46;

    // Reports success at once, without announcing a beginning.
    void verifyAccount() override { notifyDelegateDidVerify(); }
    void interrupt() override { }
    void fetchEmailBoxes() override { }
    // The mailbox's count is set on the main thread before the list opens: the engine runs on the
    // client's worker and leaves the mailbox alone.
    void fetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box) override
    {
        notifyDelegateDidFetchNumberOfMessagesInEmailBox(box);
    }
    void fetchMessagesFromRange(const KREmailMessagesRange &range, const KREmailBoxBasePtr &box) override
    {
        const QString folder = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/email-demo");
        QDir().mkpath(folder);
        QList<KREmailMessageBasePtr> messages;
        // The range is cut at the end of the mailbox: a location of 40 with a length of 20 gives
        // the messages 40 to 45. A location beyond the end gives an empty list, which is still
        // reported.
        for (quint64 i = range.location; i < std::min(Total, range.location + range.length); ++i)
            messages << demoMailMessage(int(i), folder);
        // The client files the messages into the mailbox on the main thread.
        notifyDelegateDidFetchMessages(messages, range, box);
    }
    void searchForMessagesWithCriteria(quint32, const QString &, const KREmailBoxBasePtr &) override { }
    // The bodies came with the messages, so the request is answered at once with the message
    // itself, and the request for additional information likewise.
    void fetchEmailMessageBody(const KREmailMessageBasePtr &message) override { notifyDelegateDidFetchEmailMessageBody(message); }
    void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message) override
    {
        notifyDelegateDidFetchEmailMessageAdditionalInfo(message);
    }
    void fetchEmailMessage(const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &) override { }
    void markEmailMessageAsSeen(const KREmailMessageBasePtr &) override { }
    bool isServerSearchSupported() const override { return true; }
};

void serveDemoMail(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Serves events for the whole time given, without looking for an end; the callers choose a
    // length that covers the work on the client's thread.
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

QStringList emailMessagesScreenNames()
{
    return { QStringLiteral("email-messages"), QStringLiteral("email-search"), QStringLiteral("email-message"),
        QStringLiteral("email-message-expanded") };
}

bool showEmailMessagesScreen(platform::ui::Window &window, const QString &name)
{
    if (!emailMessagesScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // Before the client is made, because its engine comes from this factory.
    KREmailClientProvider::setProviderFactory(
        [](const KREmailAccountBasePtr &account) { return std::make_shared<DemoMailListProvider>(account); });
    // Held by the screens only: they go with the window, while the application still runs. Kept
    // past the application's end, the messages' files would be removed through a thread pool
    // that is gone by then.
    const KREmailClientPtr client
        = KREmailClient::create(demoEmailAccount(QStringLiteral("Home"), QStringLiteral("jane.doe@example.org")));
    const KREmailBoxBasePtr inbox = KREmailBoxBase::create(QStringLiteral("INBOX"));
    // The count must be there before the list opens, since the engine does not set it.
    inbox->setNumberOfMessages(DemoMailListProvider::Total);
    const bool tablet = MPUIBuilder::isTablet();
    auto list = std::make_shared<KREmailMessagesViewController>(client, inbox);
    std::shared_ptr<platform::ui::ViewController> root;
    std::shared_ptr<KRColumnViewController> columns;
    if (tablet) {
        columns = std::make_shared<KRColumnViewController>(list);
        root = columns;
    } else {
        root = std::make_shared<KRNavigationController>(list);
    }
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    serveDemoMail(600);
    // The messages have been filed during the 600 ms before; now the table reads them.
    list->reloadData();
    if (name == QLatin1String("email-search")) {
        list->showSearchViewController();
        KREmailMessagesSearchViewController *search = list->searchViewController();
        // The search's text is set and then reported as if typed, since setting it by code is not
        // an entry by the user. The half second lets the results come in.
        search->searchBar()->setText(QStringLiteral("a"));
        search->searchBarTextDidChange(search->searchBar(), QStringLiteral("a"));
        serveDemoMail(500);
    } else if (name.startsWith(QLatin1String("email-message-")) || name == QLatin1String("email-message")) {
        const QList<KREmailMessageBasePtr> messages = list->emailMessages();
        // When no message has arrived in time, the list stays on the screen and still counts as
        // shown.
        if (messages.isEmpty())
            return true;
        // The newest message, which has two attachments.
        auto screen = std::make_shared<KREmailMessageViewController>(messages.constFirst(), client);
        if (tablet)
            columns->pushViewController(screen, false);
        else
            std::static_pointer_cast<KRNavigationController>(root)->pushViewController(screen, false);
        window.layoutIfNeeded();
        // Three seconds for the web engine to load and lay out the body on its own threads.
        serveDemoMail(3000);
        if (name == QLatin1String("email-message-expanded")) {
            // Unfolds the body, waits for the new height and scrolls to the lower end; the lower
            // limit of 0 covers a page shorter than its frame.
            screen->readMoreController()->readMore();
            serveDemoMail(300);
            platform::ui::ScrollView *scroll = screen->webScrollView();
            scroll->setContentOffset(QPointF(0, std::max(0.0, scroll->contentSize().height() - scroll->frame().height())));
        }
    }
    window.layoutIfNeeded();
    serveDemoMail(300);
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_CLOUDSTORAGE
#include "Sources/Controllers/ContentSources/Cloud/Dropbox/MPDropboxCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudContentSource.h"
#include "Sources/Controllers/ContentSources/Cloud/KRFavouriteAccountsPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"

#include <QtCore/QJsonArray>

namespace demo {

namespace {

// The Dropbox storage, signed in, listing made-up folders instead of asking the service.
class DemoDropboxCloudStorage : public MPDropboxCloudStorage
{
public:
    // Signed in and reachable without asking anybody, so the listing below is requested directly.
    bool isConfigured() const override { return true; }
    bool isReachable() override { return true; }
    std::shared_ptr<MPAccount> account() override
    {
        // The base class makes the account; the name shown is set here.
        auto made = MPDropboxCloudStorage::account();
        made->setAccountIdentifier(QStringLiteral("Sam Reader"));
        return made;
    }

protected:
    void getNextStreamPosition() override
    {
        // The position is stored before its arrival is reported.
        setNextStreamPosition(QStringLiteral("demo-cursor"));
        onDidGetNextStreamPositionWithError(nullptr);
    }
    void loadChangesForItem(const MPCloudStorageFolderPtr &) override { onDidLoadChanges({}); }
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override
    {
        // A record in the form of the service's listings: path, folder flag and size, with 0 bytes
        // for folders.
        const auto entry = [](const QString &path, bool folder, qint64 bytes = 0) {
            return QJsonObject { { QStringLiteral("path"), path }, { QStringLiteral("is_dir"), folder },
                { QStringLiteral("bytes"), bytes } };
        };
        // The folder is known by the path of its address, and "/" is the top.
        const QString path = item->URL().path();
        QJsonArray contents;
        if (path == QLatin1String("/")) {
            contents = { entry(QStringLiteral("/Camera Uploads"), true), entry(QStringLiteral("/Invoices"), true),
                entry(QStringLiteral("/Boarding pass.pdf"), false, 184320),
                entry(QStringLiteral("/Floor plan.png"), false, 1258291),
                entry(QStringLiteral("/Minutes.docx"), false, 24576), entry(QStringLiteral("/Scan 2026-03-02"), false, 96256) };
        } else {
            // The path is put before the file name, so the file lies in the folder that was
            // opened: "/Invoices" lists "/Invoices/March.pdf".
            contents = { entry(path + QStringLiteral("/March.pdf"), false, 48128) };
        }
        // The answer is the folder's own record with its contents inside, so one object carries
        // both. The item is updated before the end is reported.
        QJsonObject folder = entry(path, true);
        folder.insert(QStringLiteral("contents"), contents);
        item->updateWithMetadata(DropboxMetadata::fromJson(folder));
        onDownloadItem(item);
    }
};

} // namespace

QStringList dropboxCloudScreenNames()
{
    return { QStringLiteral("cloud-dropbox-browser") };
}

bool showDropboxCloudScreen(platform::ui::Window &window, const QString &name)
{
    if (!dropboxCloudScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static platform::ManualScheduler clock;
    platform::Scheduler::install(&clock);
    // Static because its address is registered and the screens go on using it.
    static DemoDropboxCloudStorage storage;
    MPAccountProvidersRegistry::registerAccountProvider(&storage);
    static std::shared_ptr<KRContentSource> source;
    source = std::make_shared<KRCloudContentSource>();
    qAddPostRoutine([] { source.reset(); });
    std::shared_ptr<ViewController> content = source->contentViewController();
    // A content that can navigate by itself is not wrapped again.
    if (MPUIBuilder::isTablet() || std::dynamic_pointer_cast<KRNavigationController>(content))
        window.setRootViewController(content);
    else
        window.setRootViewController(std::make_shared<KRNavigationController>(content));
    window.makeKeyAndVisible();
    // Alternates events with steps of half a second on the manual clock, 2.5 seconds in all.
    const auto settleDropboxDemo = [&window] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(500));
        }
        window.layoutIfNeeded();
    };
    settleDropboxDemo();
    // Finds the accounts screen through the column on tablets or directly on phones.
    KRCloudAccountsHolderController *holder = nullptr;
    if (auto *column = dynamic_cast<KRColumnViewController *>(content.get())) {
        if (auto *columnHolder = dynamic_cast<KRColumnHolderViewController *>(column->rootViewController()))
            holder = dynamic_cast<KRCloudAccountsHolderController *>(columnHolder->viewController());
    } else {
        holder = dynamic_cast<KRCloudAccountsHolderController *>(content.get());
    }
    if (holder && holder->favoriteAccountPicker()) {
        auto picker = holder->favoriteAccountPicker();
        for (const auto &account : picker->accounts()) {
            // The account is matched by its provider, so other storages in the registry do not
            // matter.
            if (account->accountProvider() == &storage)
                picker->showDocumentStorageForAccount(account, false);
        }
    }
    settleDropboxDemo();
    platform::Scheduler::install(nullptr);
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_CLOUDSTORAGE
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/KRGoogleDocsMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/MPGoogleDocsCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/MPGoogleDocsCloudStorageFolder.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudContentSource.h"
#include "Sources/Controllers/ContentSources/Cloud/KRFavouriteAccountsPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"

#include <QtCore/QJsonArray>

namespace demo {

namespace {

// The Google Drive storage, signed in, listing made-up folders instead of asking the service.
class DemoGoogleDriveStorage : public MPGoogleDocsCloudStorage
{
public:
    // Counts as signed in and reachable, so the screen goes directly to the listing.
    bool isConfigured() const override { return true; }
    bool isReachable() override { return true; }
    std::shared_ptr<MPAccount> account() override
    {
        // An address takes the place of the account's identifier; the rest comes from the base
        // class.
        auto made = MPGoogleDocsCloudStorage::account();
        made->setAccountIdentifier(QStringLiteral("sam.reader@example.org"));
        return made;
    }

protected:
    void getNextStreamPosition() override
    {
        // Stored first, reported second, as listeners may read it at once.
        setNextStreamPosition(QStringLiteral("1"));
        onDidGetNextStreamPositionWithError(nullptr);
    }
    void loadChangesForItem(const MPCloudStorageFolderPtr &) override { onDidLoadChanges({}); }
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override
    {
        // A size is written as text in this service's records, and left out when it is negative,
        // as for folders and online documents.
        const auto entry = [](const char *id, const char *title, const char *type, qint64 size = -1) {
            QJsonObject record { { QStringLiteral("id"), QLatin1String(id) }, { QStringLiteral("title"), QString::fromUtf8(title) },
                { QStringLiteral("mimeType"), QLatin1String(type) } };
            if (size >= 0)
                record.insert(QStringLiteral("quotaBytesUsed"), QString::number(size));
            return record;
        };
        const char *folder = "application/vnd.google-apps.folder";
        QJsonArray items;
        // The top is recognised by the metadata class's own constant. Its listing mixes folders,
        // online documents without a size and plain files with one.
        if (item->ID() == KRGoogleDocsMetadata::RootFolderID) {
            items = { entry("f1", "Projects", folder), entry("f2", "Holiday photos", folder),
                entry("g1", "Budget 2027", "application/vnd.google-apps.document"),
                entry("g2", "Sales figures", "application/vnd.google-apps.spreadsheet"),
                entry("d1", "Boarding pass.pdf", "application/pdf", 184320),
                entry("d2", "Garden plan.png", "image/png", 1258291) };
        } else {
            items = { entry("d3", "Brief.pdf", "application/pdf", 96256) };
        }
        // The folder's own record goes into its metadata together with the items; a container of
        // another kind has none, and an empty value is passed.
        const auto *driveFolder = dynamic_cast<MPGoogleDocsCloudStorageFolder *>(item->container());
        item->updateWithMetadata(KRGoogleDocsMetadata::metadataWithDriveFile(
            driveFolder ? driveFolder->driveFile() : std::nullopt, QJsonObject { { QStringLiteral("items"), items } }));
        onDownloadItem(item);
    }
};

} // namespace

QStringList googleDriveScreenNames()
{
    return { QStringLiteral("cloud-drive-browser") };
}

bool showGoogleDriveScreen(platform::ui::Window &window, const QString &name)
{
    if (!googleDriveScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static platform::ManualScheduler clock;
    platform::Scheduler::install(&clock);
    // Registered by address, hence static, and registered before the source that lists the
    // providers.
    static DemoGoogleDriveStorage storage;
    MPAccountProvidersRegistry::registerAccountProvider(&storage);
    static std::shared_ptr<KRContentSource> source;
    source = std::make_shared<KRCloudContentSource>();
    qAddPostRoutine([] { source.reset(); });
    std::shared_ptr<ViewController> content = source->contentViewController();
    // Puts a navigation controller around the content when it has none of its own on a phone.
    if (MPUIBuilder::isTablet() || std::dynamic_pointer_cast<KRNavigationController>(content))
        window.setRootViewController(content);
    else
        window.setRootViewController(std::make_shared<KRNavigationController>(content));
    window.makeKeyAndVisible();
    // Lets the storage's answers arrive: events, half a second on the manual clock, five times
    // over.
    const auto settleDriveDemo = [&window] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(500));
        }
        window.layoutIfNeeded();
    };
    settleDriveDemo();
    // The accounts screen, from the first column's holder or from the content itself; null leaves
    // the accounts list on the window.
    KRCloudAccountsHolderController *holder = nullptr;
    if (auto *column = dynamic_cast<KRColumnViewController *>(content.get())) {
        if (auto *columnHolder = dynamic_cast<KRColumnHolderViewController *>(column->rootViewController()))
            holder = dynamic_cast<KRCloudAccountsHolderController *>(columnHolder->viewController());
    } else {
        holder = dynamic_cast<KRCloudAccountsHolderController *>(content.get());
    }
    if (holder && holder->favoriteAccountPicker()) {
        auto picker = holder->favoriteAccountPicker();
        for (const auto &account : picker->accounts()) {
            // Picks out the account that belongs to the storage made in this function.
            if (account->accountProvider() == &storage)
                picker->showDocumentStorageForAccount(account, false);
        }
    }
    settleDriveDemo();
    platform::Scheduler::install(nullptr);
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_CLOUDSTORAGE
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStoragePhotosFolder.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookDocumentStorageController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "platform/StandardPaths.h"

#include <QtCore/QBuffer>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace demo {

namespace {

// Serves the demo's photos on loopback: the image downloads fetch only http and https.
class DemoSocialPhotoServer : public QTcpServer
{
public:
    DemoSocialPhotoServer()
    {
        // Listens on the local address with a port chosen by the system, so it does not clash with
        // another program; add() asks for that port when it forms an address.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left. The socket is the context of its own handlers, so they end with it,
            // and it deletes itself after the connection is closed.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    QString add(const QString &name, const QByteArray &bytes)
    {
        // Stored under the path that a request will name, with the leading slash. A second picture
        // under the same name replaces the first.
        m_files.insert(QLatin1Char('/') + name, bytes);
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(name);
    }

private:
    void answer(QTcpSocket *socket)
    {
        // A request may arrive in pieces, so the bytes are collected by socket until the empty
        // line that ends the headers has come.
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The first line is split at its blanks: "GET /photo-1-160.png HTTP/1.1" has the path in
        // second place.
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        // Done after the line has been copied out, because the reference above is no longer valid
        // once the entry is removed.
        m_requests.remove(socket);
        // A path that is not known gives an empty body, which becomes the answer 404.
        const QByteArray body = line.size() >= 2 ? m_files.value(QString::fromLatin1(line[1])) : QByteArray();
        const QByteArray status = body.isEmpty() ? "404 Not Found" : "200 OK";
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes after the written bytes have been sent; the header announces the same, so the
        // client does not wait for more.
        socket->disconnectFromHost();
    }

    QHash<QString, QByteArray> m_files;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

// A signed-in photo storage answering from made-up albums whose images come from the loopback
// server above.
class DemoFacebookCloudStorage : public KRFacebookCloudStorage
{
public:
    bool isConfigured() const override { return true; }
    bool isReachable() override { return true; }

    static QString demoImage(int index, int width, int height)
    {
        // Goes with the application object, before the process ends.
        static DemoSocialPhotoServer *server = [] {
            auto *made = new DemoSocialPhotoServer;
            qAddPostRoutine([] { delete server; server = nullptr; });
            return made;
        }();
        // Number and width form the name, so the two sizes of a photo are two files:
        // photo-1-640.png and photo-1-160.png.
        const QString name = QStringLiteral("photo-%1-%2.png").arg(index).arg(width);
        QImage image(width, height, QImage::Format_RGB32);
        QPainter painter(&image);
        // The hue follows from the number in steps of 47 degrees, so neighbouring photos differ
        // clearly and each run gives the same colours. The other measures are fractions of the
        // size, which makes both sizes the same picture.
        const QColor sky = QColor::fromHsv((index * 47) % 360, 90, 235);
        painter.fillRect(image.rect(), sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(sky.darker(160));
        painter.drawEllipse(QPointF(width * 0.3, height * 1.05), width * 0.6, height * 0.5);
        painter.setBrush(QColor(255, 236, 160));
        painter.drawEllipse(QPointF(width * 0.75, height * 0.28), width * 0.09, width * 0.09);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // Written to memory as PNG, the type that the server announces in its answers.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return server->add(name, bytes);
    }
    static QJsonObject demoPhoto(int index)
    {
        QJsonArray images;
        // Two sizes in the proportion of 4 to 3: 640 by 480 and 160 by 120. A view can choose the
        // one that fits, and asking for the record already puts both on the server.
        for (const int width : { 640, 160 })
            images.append(QJsonObject { { QStringLiteral("width"), width }, { QStringLiteral("height"), width * 3 / 4 },
                { QStringLiteral("source"), demoImage(index, width, width * 3 / 4) } });
        return QJsonObject { { QStringLiteral("id"), QStringLiteral("photo%1").arg(index) },
            { QStringLiteral("images"), images } };
    }

protected:
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override
    {
        auto *folder = dynamic_cast<KRFacebookCloudStoragePhotosFolder *>(item->container());
        QJsonArray data;
        // A folder without an address for photos is the list of albums; any other item is answered
        // with nine photos.
        if (folder && folder->photosURL().isEmpty()) {
            const char *names[] = { "Summer trip", "Family", "Garden", "Birthday" };
            const int counts[] = { 9, 14, 5, 21 };
            for (int album = 0; album < 4; ++album) {
                // An album has a cover of its own: the numbers 1, 4, 7 and 10. The counts beside
                // the names are just the numbers shown.
                data.append(QJsonObject { { QStringLiteral("id"), QStringLiteral("album%1").arg(album) },
                    { QStringLiteral("name"), QString::fromLatin1(names[album]) }, { QStringLiteral("type"), QStringLiteral("normal") },
                    { QStringLiteral("count"), counts[album] },
                    { QStringLiteral("data"), QJsonArray { demoPhoto(album * 3 + 1) } } });
            }
        } else {
            for (int photo = 0; photo < 9; ++photo)
                data.append(demoPhoto(photo));
        }
        // Albums and photos go through the same metadata class, as a list under "data"; the item
        // is updated before the end is reported.
        item->updateWithMetadata(std::make_shared<KRFacebookAlbumsMetadata>(QJsonObject { { QStringLiteral("data"), data } }));
        onDownloadItem(item);
    }
};

} // namespace

QStringList facebookScreenNames()
{
    return { QStringLiteral("facebook-albums"), QStringLiteral("facebook-photos") };
}

bool showFacebookScreen(platform::ui::Window &window, const QString &name)
{
    if (!facebookScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static platform::ManualScheduler clock;
    platform::Scheduler::install(&clock);
    static DemoFacebookCloudStorage storage;
    // The album list is the storage's top item, and the other name replaces it with an album.
    MPCloudStorageItemPtr shown = storage.rootItem();
    if (name == QLatin1String("facebook-photos")) {
        // A record of the same form as the first album in the list, so the photo grid opens
        // without the list being shown first.
        const auto album = std::make_shared<KRFacebookAlbumsMetadata>(QJsonObject { { QStringLiteral("id"), QStringLiteral("album0") },
            { QStringLiteral("name"), QStringLiteral("Summer trip") }, { QStringLiteral("type"), QStringLiteral("normal") },
            { QStringLiteral("count"), 9 } });
        shown = storage.cloudStorageItemForMetadata(album);
    }
    static std::shared_ptr<KRDocumentStorageController> browser;
    browser = KRDocumentStorageController::controllerForCloudStorageItem(shown);
    browser->setTitle(name == QLatin1String("facebook-photos") ? QStringLiteral("Summer trip") : storage.storageName());
    // Holds the item as long as the browser that shows it; both are released with the application
    // object, the browser first.
    static MPCloudStorageItemPtr kept;
    kept = shown;
    qAddPostRoutine([] {
        browser.reset();
        kept.reset();
    });
    // The controller is adapted to its parent before it is pushed, because a column may need a
    // wrapper around it.
    if (MPUIBuilder::isTablet()) {
        // As the cloud source shows it on tablets: a column of the column container.
        auto column = std::make_shared<KRColumnViewController>();
        column->pushViewController(ViewControllerNavigationAdditions::controllerToBePresentedInParentController(browser, column.get()), false);
        window.setRootViewController(column);
    } else {
        window.setRootViewController(std::make_shared<KRNavigationController>(browser));
    }
    window.makeKeyAndVisible();
    // The thumbnails load on the thumbnail threads from the loopback server: give them a moment.
    for (int i = 0; i < 60; ++i) {
        // Sixty rounds: each moves the manual clock by 100 ms, 6 seconds in all, and sleeps for 25
        // ms, at least 1.5 seconds of real time, in which the thumbnail threads and the local
        // server can work.
        QCoreApplication::processEvents();
        clock.advance(std::chrono::milliseconds(100));
        window.layoutIfNeeded();
        QThread::msleep(25);
    }
    // The manual clock goes out once the thumbnails have had their time.
    platform::Scheduler::install(nullptr);
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_CLOUDSTORAGE
#include "Sources/Controllers/ContentSources/Cloud/Evernote/EvernoteMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteMessageViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernote.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorageFile.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteRenderOperation.h"
#include "foundation/KRAutoremovableFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>

namespace demo {

namespace {

// A notes storage that knows one made-up note with a picture and two attachments; it never
// asks a service.
class DemoEvernoteStorage : public MPCloudStorage
{
public:
    // Signed in and able to download, but without a top folder, since the note is handed to the
    // screen directly.
    QString storageName() const override { return QStringLiteral("Evernote"); }
    bool supportsDownload() const override { return true; }
    bool isConfigured() const override { return true; }
    MPCloudStorageFolderPtr rootItem() override { return nullptr; }
    MPCloudStorageItemPtr cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata) override
    {
        // The note's attachments are the one kind of item that is asked for here; other metadata
        // gives null.
        if (auto resource = std::dynamic_pointer_cast<EvernoteResourceMetadata>(metadata))
            return MPEvernoteCloudStorageFile::fileForResource(resource->resource(), proxy());
        return nullptr;
    }
};

QByteArray demoEvernotePicture()
{
    // Filled in one colour with a square on it, written as PNG into memory. The same bytes serve
    // as the note's picture, its size and its hash.
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(QColor(0x3a, 0x8f, 0x5c));
    QPainter painter(&image);
    painter.fillRect(QRect(20, 20, 80, 80), QColor(0xf2, 0xc1, 0x4e));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void serveDemoEvernote(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Runs for the full time; events are served in short rounds so that the web engine's messages
    // arrive.
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

QStringList evernoteScreenNames()
{
    return { QStringLiteral("evernote-note") };
}

bool showEvernoteScreen(platform::ui::Window &window, const QString &name)
{
    if (!evernoteScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static DemoEvernoteStorage storage;
    const QByteArray picture = demoEvernotePicture();
    // The note names its picture by this MD5 value in its text, and the resource below carries the
    // same value in raw form; the two must agree for the picture to be found.
    const QByteArray hash = QCryptographicHash::hash(picture, QCryptographicHash::Md5);

    platform::notes::Note note;
    note.guid = QStringLiteral("demo-note");
    note.title = QStringLiteral("Camping trip: packing list");
    note.notebookGuid = QStringLiteral("demo-notebook");
    note.updated = QDateTime::currentMSecsSinceEpoch();
    // The text in the note format, with the hash put in as hexadecimal digits for the picture.
    note.content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>"
                                  "<h2>Before Friday</h2><ul><li>Tent and poles</li><li>Sleeping bags</li>"
                                  "<li>Stove and two gas cans</li><li>Head torches</li></ul>"
                                  "<p>The site map is attached; the route is in the itinerary.</p>"
                                  "<en-media type=\"image/png\" hash=\"%1\"/></en-note>")
                       .arg(QString::fromLatin1(hash.toHex()));
    note.contentLength = qint32(note.content.size());
    // Makes a resource that belongs to the note, with size and file name but no content; the bytes
    // of the picture are supplied when the note is rendered.
    const auto resource = [&note](const QString &guid, const QString &mime, const QString &fileName, qint32 size) {
        platform::notes::Resource made;
        made.guid = guid;
        made.noteGuid = note.guid;
        made.mime = mime;
        made.data.size = size;
        made.attributes = platform::notes::ResourceAttributes { fileName, {}, {} };
        return made;
    };
    platform::notes::Resource photo = resource(QStringLiteral("demo-photo"), QStringLiteral("image/png"), QStringLiteral("site.png"), qint32(picture.size()));
    // Just the picture gets a hash, as the note's text refers to it. The map and the itinerary are
    // known by name and size, which is enough to list them.
    photo.data.bodyHash = hash;
    note.resources = { photo, resource(QStringLiteral("demo-map"), QStringLiteral("application/pdf"), QStringLiteral("Site map.pdf"), 182304),
        resource(QStringLiteral("demo-route"), QStringLiteral("text/plain"), QStringLiteral("Itinerary.txt"), 2048) };

    const MPEvernotePtr evernote = MPEvernote::noteForNoteRecord(note, storage.proxy());
    // A directory that has the note's name; the page inside it has the name that the render
    // operation uses.
    const QString folder = storage.tempStorageRootPath() + QStringLiteral("/demo/Camping trip.html");
    QDir().mkpath(QFileInfo(folder).path());
    const QString page = folder + QLatin1Char('/') + MPEvernoteRenderOperation::IndexFileName;
    // The picture is given for whatever resource the rendering asks for, so no service is needed.
    // The page becomes the note's downloaded file when the rendering has worked; otherwise the
    // note stays without one.
    if (MPEvernoteRenderOperation::renderNote(note, page, storage.tempStorageRootPath(),
            [&picture](const QString &, platform::ErrorPtr *) { return picture; }, {}))
        evernote->setDownloadedFile(KRAutoremovableFile::fileWithPath(page));

    auto screen = std::make_shared<KREvernoteMessageViewController>(evernote);
    // The localized text is searched for "%d" twice, and each round replaces the first one left:
    // "%d of %d" would become "3 of 12". A text without the mark is left as it is.
    QString title = platform::localizedString(QStringLiteral("cCurrentOfTotalNumber"));
    for (const int number : { 3, 12 })
        if (const qsizetype at = title.indexOf(QLatin1String("%d")); at >= 0)
            title.replace(at, 2, QString::number(number));
    screen->setTitle(title);
    window.setRootViewController(std::make_shared<KRNavigationController>(screen));
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    // Gives the engine time to load the page, then lays out and serves a little longer, so that
    // changes caused by the layout are drawn too.
    serveDemoEvernote(2500);
    window.layoutIfNeeded();
    serveDemoEvernote(300);
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_PREVIEW
// sheet choice
#include "Sources/preview/KRWebView.h"
#include "Sources/preview/KRWorkbookPageConverter.h"
#include "Sources/preview/KRiPadTabSelectionViewController.h"
#include "Sources/preview/KRiPhoneTabSelectionViewController.h"
#include "documents/DocumentInfos/KRDocumentInfoWebView.h"
#include "platform/Device.h"

namespace demo {

QStringList tabSelectionScreenNames()
{
    return { QStringLiteral("tab-selection") };
}

namespace {

// What the office suite exports for a small household workbook of three sheets.
QString tabSelectionDemoExport()
{
    QString html = QStringLiteral("<html><head><style>td{font-family:sans-serif;font-size:13px;padding:4px 10px;"
                                  "border-bottom:1px solid #ddd}</style></head><body>");
    // Names the three sheets. Their rows are the same, since the screen is about the choice of a
    // sheet.
    const char *sheets[] = { "Budget", "Groceries", "Travel" };
    for (int i = 0; i < 3; ++i) {
        // The anchors count from 0 and the headings from 1, so the first sheet is "table0" and
        // "Sheet 1". This is the form of export that KRWorkbookPageConverter is given.
        html += QStringLiteral("<A NAME=\"table%1\"><h1>Sheet %2: <em>%3</em></h1></A><table>").arg(i).arg(i + 1).arg(
            QLatin1String(sheets[i]));
        const char *rows[][2] = { { "Rent", "950.00" }, { "Power", "64.20" }, { "Phone", "29.99" },
            { "Insurance", "41.50" }, { "Savings", "200.00" } };
        for (const auto &row : rows)
            html += QStringLiteral("<tr><td>%1</td><td align=right>%2</td></tr>")
                        .arg(QLatin1String(row[0]), QLatin1String(row[1]));
        html += QStringLiteral("</table>");
    }
    return html + QStringLiteral("</body></html>");
}

} // namespace

// The sheet choice of a workbook whose page was shown before: the kept view comes back as it was.
// The page is made from a sample export, so the screen shows without an office suite.
bool showTabSelectionScreen(platform::ui::Window &window, const QString &name)
{
    if (!tabSelectionScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    const QString folder = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/demo-workbook");
    QDir().mkpath(folder);
    QFile workbook(folder + QStringLiteral("/Household.xlsx"));
    if (workbook.open(QIODevice::WriteOnly | QIODevice::Truncate))
        workbook.write("PK");
    workbook.close();
    // Stands beside the workbook under the converter's own page name, made by the converter from
    // the sample export.
    QFile page(folder + QLatin1Char('/') + KRWorkbookPageConverter::PageFileName);
    if (page.open(QIODevice::WriteOnly | QIODevice::Truncate))
        page.write(KRWorkbookPageConverter::tabbedPage(tabSelectionDemoExport()).toUtf8());
    page.close();
    // Made after both files are closed, so it finds them complete.
    const KRDocumentInfoPtr document = KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(workbook.fileName()));

    // A plain pointer that is handed to the document below; the size of 320 by 480 lets the page
    // be laid out before it has a screen.
    KRWebView *shown = KRWebView::create(QRectF(0, 0, 320, 480));
    shown->setConfinedToDocument(true);
    shown->loadRequest(QUrl::fromLocalFile(page.fileName()));
    // The page has to be loaded before the view is kept, as the screen takes it over as a view
    // that was shown before.
    waitForWebDocument([shown] { return !shown->isLoading(); });
    // Attached before the screen is created, so that the screen finds the view with its document.
    KRDocumentInfoWebView::setWebView(*document, shown);

    const bool tablet = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
    std::shared_ptr<KRTabSelectionViewController> screen;
    // The tablet's screen stands alone on the window, the phone's in a navigation controller.
    if (tablet)
        screen = std::make_shared<KRiPadTabSelectionViewController>(QList<KRDocumentInfoPtr> { document });
    else
        screen = std::make_shared<KRiPhoneTabSelectionViewController>(QList<KRDocumentInfoPtr> { document });
    if (tablet)
        window.setRootViewController(screen);
    else
        window.setRootViewController(std::make_shared<NavigationController>(screen));
    window.makeKeyAndVisible();
    // The question is answered yes at once, so this just waits a little over 2.5 seconds for the
    // drawing.
    waitForWebDocument([] { return true; });
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_PREVIEW
// tablet preview
#include "Sources/preview/KRPreviewHolderPDFController.h"
#include "Sources/preview/KRPreviewHolderSpooledDocumentController.h"
#include "Sources/preview/KRiPadContentPreviewController.h"
#include "Sources/ui/KRIPadPseudoModalViewController.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "foundation/KRFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace demo {

QStringList tabletPreviewScreenNames()
{
    return { QStringLiteral("tablet-preview-photo"), QStringLiteral("tablet-preview-pdf"),
        QStringLiteral("tablet-preview-pdf-hints"), QStringLiteral("tablet-printers-sheet") };
}

namespace {

// The printer the tablet preview offers: on the local network, ready, with its papers and settings.
class TabletPreviewDemoPrintService : public GBPrintServiceBase
{
public:
    // A ready local printer with papers and settings of its own, which the settings in the tablet
    // preview need; it takes no job.
    QString name() const override { return QStringLiteral("Model T"); }
    QString serialNumber() const override { return QStringLiteral("TABLET-PREVIEW-1"); }
    QString printServiceType() const override { return GBPrintService::TRAKPrintServiceType; }
    QString humanReadableName() const override { return QObject::tr("Studio Printer"); }
    bool isAvailable() const override { return true; }
    bool isReady() const override { return true; }
    bool isAddedManually() const override { return true; }
    bool startJob(const JobPtr &) override { return false; }
    // Lists the settings that may change; the two-sided mode and the paper source, which
    // SettingsDemoPrintService has, are not among them.
    std::optional<QStringList> namesOfChangeableSettings() const override
    {
        return QStringList { "numberOfCopies", "colorMode", "paper-option", "media", "quality", "selectedPageRange",
            "orientation" };
    }

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const TabletPreviewDemoPrintService *>(&other) != nullptr;
    }
    JobPtr newJobWithPreviewJob(const PreviewJobPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &, const PrintInfoPtr &) override
    {
        return nullptr;
    }
    JobPtr newJobWithPrintJob(const JobPtr &, const PrintInfoPtr &) override { return nullptr; }
    std::optional<QList<GBPaper>> buildAvailablePapers() override
    {
        // Sizes in points. Letter and A4 keep 18 at each edge, so A4 is left with 595 - 36 = 559
        // by 842 - 36 = 806; the photo paper is printable to its edge.
        return QList<GBPaper> { GBPaper(QStringLiteral("na-letter"), QSizeF(612, 792), QRectF(18, 18, 576, 756)),
            GBPaper(QStringLiteral("iso-a4"), QSizeF(595, 842), QRectF(18, 18, 559, 806)),
            GBPaper(QStringLiteral("photo-4x6-10x15"), QSizeF(288, 432), QRectF(0, 0, 288, 432)) };
    }
};

void serveTabletPreviewDemo(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Serves events until the time is over, whatever has been finished by then.
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// The tablet preview a content source opens, with a printer chosen; its coach marks were seen.
bool showTabletPreviewScreen(platform::ui::Window &window, const QString &name)
{
    if (!tabletPreviewScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // In the printers manager's list, so the printers sheet lists it.
    static const GBPrinter::Ptr printer
        = GBPrintersManager::defaultManager().registerPrintService(std::make_shared<TabletPreviewDemoPrintService>());
    // The printer is registered once for the process and made the current one at each call, before
    // the preview is created.
    GBPrintersManager::defaultManager().setCurrentPrinter(printer);
    // The counter is set to its maximum, so the suggestion does not come up over the preview.
    KRContentPreviewControllerBase::setSuggestionHintCounter(KRContentPreviewControllerBase::MaxSuggestionCount);
    const bool hints = name.endsWith(QLatin1String("-hints"));
    // The three hints of the tablet preview; noting them as seen keeps them off the picture. The
    // variant with hints gets an empty set instead, for photos and documents alike.
    const QSet<QString> seen { KRiPadContentPreviewController::PrinterSelectionHintName,
        KRiPadContentPreviewController::SwipePagesHintName, KRiPadContentPreviewController::PrintSettingsHintName };
    if (hints)
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::ShownHintsKey);
    for (const QString &coachMark :
        { KRContentPreviewControllerBase::ImageCoachMarkID, KRContentPreviewControllerBase::DocumentCoachMarkID })
        KRCoachMarkViewController::setShownHints(hints ? QSet<QString>() : seen, coachMark);

    KRDocumentInfoPtr document;
    const bool pdfDocument = name.startsWith(QLatin1String("tablet-preview-pdf"));
    if (pdfDocument) {
        // The same report that the other previews use, written anew by the call.
        auto pdf = std::make_shared<KRFileDocumentInfo>();
        pdf->setFile(KRFile::fileWithPath(writePhotoRowDemoPDF()));
        document = pdf;
    } else {
        document = KRDocumentInfo::documentInfoWithUIImage(demoPhoto(true));
    }
    auto preview = std::dynamic_pointer_cast<KRiPadContentPreviewController>(
        KRContentPreviewController::printPreviewWithDocumentInfos({ document }, 0, nullptr));
    // The factory chooses by the device; without a tablet the cast gives null and nothing is shown
    // here.
    if (!preview)
        return false;
    preview->setSource(pdfDocument ? QStringLiteral("Documents") : QStringLiteral("Photos"));
    window.setRootViewController(preview);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    // Documents and photos are waited for in different ways, and the kind of holder decides which
    // applies.
    if (const auto spooled
        = std::dynamic_pointer_cast<KRPreviewHolderSpooledDocumentController>(preview->previewHolderController())) {
        // A PDF is its own spool: the pages come once the holder has looked at it.
        QElapsedTimer waited;
        waited.start();
        // Ends with the pages, an error view or the time limit of ten seconds.
        while (!spooled->isPDFViewInstalled() && !spooled->isErrorViewInstalled() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (const auto pdf = std::dynamic_pointer_cast<KRPreviewHolderPDFController>(spooled->PDFHolderController())) {
            // The pages and their scroll view are laid out directly, so the final positions hold
            // before the picture is taken.
            pdf->layoutViews();
            pdf->scrollView()->layoutSubviews();
        }
    } else {
        waitForPhotoHolder(preview->previewHolderController());
    }
    // A short time for what follows the loading, such as the toolbar's update.
    serveTabletPreviewDemo(300);
    if (name == QLatin1String("tablet-printers-sheet")) {
        // Calls what the toolbar calls when the printer button is tapped, and then allows 1.5
        // seconds for the sheet to come in.
        preview->contentPreviewToolbarControllerRequiresPrinterSelection(preview->toolbarController());
        serveTabletPreviewDemo(1500);
    }
    platform::ui::Animation::finishAll();
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif
#ifdef ORVIO_HAS_SETTINGSAPP
#include "Sources/Controllers/ContentSources/Email/KREmailAccountsManager.h"
#include "Sources/settings/Application/KRApplicationSettingsViewController.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRSignInCenterBinding.h"
#include "Sources/ui/KRApplicationSettingsUIBuilder.h"
#include "Sources/ui/KRNavigationController.h"
#include "platform/FileKeychainBackend.h"
#include "platform/Keychain.h"

#include <QtCore/QTemporaryDir>

namespace demo {

namespace {

// Answers "signed in" for the settings' signed-in form; nothing is stored.
class SettingsDemoSignIn : public KRSignInCenterBackend
{
public:
    // Answers yes to the question of being signed in, and signing out does nothing to it.
    bool isAuthorized() const override { return true; }
    void invalidate() override { }
    QString preferredActivationTitle() const override { return {}; }
};

} // namespace

QStringList applicationSettingsScreenNames()
{
    return { QStringLiteral("settings"), QStringLiteral("settings-signed-in") };
}

// The settings as the home screen's gear opens them: pushed on phones, a form sheet over the home
// on tablets. Two e-mail accounts in a keychain of the demonstration's own.
bool showApplicationSettingsScreen(platform::ui::Window &window, const QString &name)
{
    if (!applicationSettingsScreenNames().contains(name))
        return false;
    // Static, and declared before the keychain that keeps its files inside: the keychain is
    // destroyed first and the folder is removed after it.
    static QTemporaryDir folder;
    static platform::FileKeychainBackend keychain(
        folder.filePath(QStringLiteral("items.store")), folder.filePath(QStringLiteral("items.key")));
    // Installed before the credentials are registered and the shared account list is used, so that
    // passwords and accounts go to the demonstration's own keychain.
    platform::KeychainBackend::install(&keychain);
    KREmailAccountsManager::registerCredentials();
    KREmailAccountsManager &accounts = KREmailAccountsManager::sharedEmailAccountsManager();
    // A second call finds the accounts already there and adds none.
    if (accounts.emailAccounts().isEmpty()) {
        for (const QString &address : { QStringLiteral("jane.doe@example.org"), QStringLiteral("jane@corp.example") }) {
            KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
            account->setAddress(address);
            account->setHostname(QStringLiteral("mail.example.org"));
            account->setProtocol(KREmailAccountBase::IMAPProtocol);
            accounts.addEmailAccount(account);
        }
    }
    if (name == QLatin1String("settings-signed-in")) {
        // Static because the sign-in centre keeps its address.
        static SettingsDemoSignIn signedIn;
        KRSignInCenterBinding::defaultCenter().setBackend(&signedIn);
        platform::UserDefaults::standard().registerDefaults(
            { { MPOAuthCenter::EmailAddressDefaultsKey, QStringLiteral("jane.doe@example.com") } });
        // The look of the settings asks by itself whether the account is authorised, so it gets
        // the same answer as the sign-in centre.
        KRApplicationSettingsUIBuilder::setCloudAccountAuthorizedQuery([] { return true; });
    }
    // The home screen comes after the sign-in state and the accounts, so it is built with them.
    KRApplicationMain::showHomeScreen(window);
    auto settings = KRApplicationSettingsViewController::applicationSettingsViewController();
    // On tablets the settings get a navigation controller of their own and are presented as a form
    // sheet; on phones they are pushed onto the home's navigation controller. A root of another
    // kind leaves just the home screen.
    if (platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad) {
        auto navigation = std::make_shared<KRNavigationController>(settings);
        navigation->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
        window.rootViewController()->presentViewController(navigation, false);
    } else if (auto *home = dynamic_cast<NavigationController *>(window.rootViewController())) {
        home->pushViewController(settings, false);
    }
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif

#ifdef ORVIO_HAS_SETTINGSAPP
#include "Sources/settings/Application/KRDocumentInteractionManager.h"
#include "Sources/settings/Application/KRIntentContentSource.h"
#include "Sources/shell/KRContentSourcesRegistry.h"

namespace demo {

QStringList openInScreenNames()
{
    return { QStringLiteral("open-in"), QStringLiteral("tablet-open-in"), QStringLiteral("tablet-open-in-hints") };
}

namespace {

// Stands for the tablet home screen: shows what the source asks to present.
class OpenInDemoHome : public KRContentSourceDelegate
{
public:
    // Keeps a reference to the window, so the window must live at least as long as the calls from
    // the source.
    explicit OpenInDemoHome(platform::ui::Window &window)
        : m_window(window)
    {
    }
    void contentSourceWantToPresentViewController(
        KRContentSource *, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        // Puts what the source wants to present on the window as its root, in place of the empty
        // home. A request without a controller is ignored.
        if (controller)
            m_window.setRootViewController(controller);
    }

private:
    platform::ui::Window &m_window;
};

} // namespace

// "Quarterly report.pdf" opened here from a file manager, as the open-in source shows it.
bool showOpenInScreen(platform::ui::Window &window, const QString &name)
{
    if (!openInScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // Keeps the suggestion away, as its counter has reached the maximum.
    KRContentPreviewControllerBase::setSuggestionHintCounter(KRContentPreviewControllerBase::MaxSuggestionCount);
    // The coach marks were seen on an earlier document, unless the hints are the point.
    const bool hints = name.endsWith(QLatin1String("-hints"));
    if (hints)
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::ShownHintsKey);
    for (const QString &coachMark :
        { KRContentPreviewControllerBase::ImageCoachMarkID, KRContentPreviewControllerBase::DocumentCoachMarkID }) {
        // Two notes are kept for a coach mark: the set of single hints that were shown, and
        // whether the mark as a whole was shown. Both are set together, so they do not contradict
        // each other.
        KRCoachMarkViewController::setShownHints(hints
                ? QSet<QString>()
                : QSet<QString> { KRiPadContentPreviewController::PrinterSelectionHintName,
                    KRiPadContentPreviewController::SwipePagesHintName,
                    KRiPadContentPreviewController::PrintSettingsHintName },
            coachMark);
        KRCoachMarkViewController::setWasShown(!hints, coachMark);
    }

    // The copies go to a folder of their own, so the copy keeps the document's name.
    const QString copies = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/open-in-demo");
    // Emptied first; a copy from an earlier run would otherwise take the document's name.
    QDir(copies).removeRecursively();
    QDir().mkpath(copies);
    // Set before the document is handed over, since the copy is made then.
    KRDocumentInteractionManager::sharedInstance().setFolder(copies);

    auto home = std::make_shared<KRViewController>();
    window.setRootViewController(home);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    static std::shared_ptr<KRContentSource> source;
    // The registry makes the source from its class name, as at a normal start; a name that is not
    // registered gives null and ends the function further down.
    source = KRContentSourcesRegistry::newContentSource(KRIntentContentSource::ClassName);
    // The source holds screens: it goes while the application stands.
    qAddPostRoutine([] { source.reset(); });
    // Static because the source calls it after this function has returned; it keeps the window of
    // the first call.
    static OpenInDemoHome presenter(window);
    if (!source)
        return false;
    // The delegate is added before the document arrives, so the request to present its preview is
    // not missed.
    source->addDelegate(&presenter);
    // Hands over the address of a freshly written PDF, the same way as a document opened from
    // another program.
    KRDocumentInteractionManager::handleDocumentWithURL(QUrl::fromLocalFile(writePhotoRowDemoPDF()));
    // The pages come once the preview has looked at the file.
    QElapsedTimer waited;
    waited.start();
    // Waits the full 2.5 seconds, because the kind of screen that comes up depends on the device
    // and there is no single sign of being done.
    while (waited.elapsed() < 2500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    platform::ui::Animation::finishAll();
    // A last layout after the animations have been ended, so the picture shows the final
    // positions.
    window.layoutIfNeeded();
    return true;
}

} // namespace demo
#endif
