/*
 * Builds sample screens over made-up data and offers them to the preview registry under short
 * names. showUIScreen takes one of two paths: widgets and search install the grouped look and then
 * wrap a new root in a navigation controller, while the other names start from the printers list
 * and may add a detail, edit mode, an alert or a sheet. The table controllers answer from fixed or
 * in-memory lists, so their row counts, heights and cells have to agree by section and row.
 */
#include "UIPreviews.h"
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
    explicit DetailController(const QString &name)
        : m_name(name)
    {
        setTitle(name);
    }

    // Creates the views without frames; viewWillLayoutSubviews places them from the current width.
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
        // The left margin takes up any change in width, which keeps the switch at the right edge.
        m_switch->setAutoresizingMask(FlexibleLeftMargin);
        root->addSubview(m_switch);
        m_button = new Button(Button::Type::Custom);
        m_button->setTitle(QObject::tr("Print"));
        m_button->setBackgroundColor(QColor(0, 152, 210));
        m_button->setCornerRadius(6);
        // White at about half opacity (128 of 255), so the title dims while the button is pressed.
        m_button->setTitleColor(QColor(255, 255, 255, 128), Control::Highlighted);
        m_button->setAutoresizingMask(FlexibleWidth);
        // The handler captures nothing, so it does not depend on this controller still being
        // there.
        m_button->addTarget(
            [](Control *) {
                auto *alert = new AlertView(QObject::tr("Print"), QObject::tr("The document was sent to the printer."),
                    nullptr, QObject::tr("OK"));
                alert->show();
            },
            Control::TouchUpInside);
        root->addSubview(m_button);
    }

    void viewWillLayoutSubviews() override
    {
        // Positions from the top are fixed and only widths follow the view. At a width of 320 the
        // label, field and button are each 280 wide.
        const QRectF b = view()->bounds();
        m_label->setFrame(QRectF(20, 20, b.width() - 40, 24));
        m_field->setFrame(QRectF(20, 60, b.width() - 40, 36));
        // Ends 80 before the right edge, while the switch starts at 20 plus its own width before
        // it. The two stay apart as long as Switch::Width is at most 60.
        m_switchLabel->setFrame(QRectF(20, 112, b.width() - 100, 31));
        m_switch->setFrame(QRectF(b.width() - 20 - Switch::Width, 112, Switch::Width, Switch::Height));
        m_button->setFrame(QRectF(20, 164, b.width() - 40, 44));
    }

private:
    QString m_name;
    // Null until viewDidLoad has made the views. viewWillLayoutSubviews uses them without a check,
    // so it counts on running afterwards.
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
    PrintersController()
        : TableViewController(TableView::Style::Grouped)
    {
        setTitle(QObject::tr("Printers"));
        // The table's whole content. The order matters: the add button appends to section 0, and
        // the footer and the detail texts are chosen by section number.
        m_sections = { { QObject::tr("Nearby"),
                           { QObject::tr("Office Laser"), QObject::tr("Photo Inkjet"), QObject::tr("Label Printer") } },
            { QObject::tr("Online"), { QObject::tr("Library"), QObject::tr("Copy Shop") } } };
        navigationItem()->setRightBarButtonItem(editButtonItem());
        // The handler captures this, so the button must not fire once the controller is gone.
        navigationItem()->setLeftBarButtonItem(
            std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::Add, [this](BarButtonItem *) {
                // The row joins the list before the table is told, so that the counts the table
                // asks for already include it. With the three first rows, one tap appends "Printer
                // 1" and inserts row 3.
                auto &rows = m_sections[0].second;
                rows.append(QObject::tr("Printer %1").arg(++m_added));
                tableView()->insertRowsAtIndexPaths({ { 0, int(rows.size()) - 1 } });
            }));
    }

    int numberOfSectionsInTableView(TableView *) override { return int(m_sections.size()); }
    int numberOfRowsInSection(TableView *, int section) override { return int(m_sections[section].second.size()); }
    std::optional<QString> titleForHeaderInSection(TableView *, int section) override
    {
        return m_sections[section].first;
    }
    // Only the second section has a footer; no value stands for none.
    std::optional<QString> titleForFooterInSection(TableView *, int section) override
    {
        return section == 1 ? std::optional<QString>(QObject::tr("Online printers print when you are away."))
                            : std::nullopt;
    }

    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &path) override
    {
        // A reused cell still carries the texts of its former row, so everything that depends on
        // the row is set again below, whether the cell is new or not.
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
        // Deleting is the one edit handled here; any other style leaves the list and the table
        // alone.
        if (style != TableViewCell::EditingStyle::Delete)
            return;
        // The list shrinks before the table does, so the row count already agrees when the table
        // asks for it. The other order would report a deletion while the old count still stood.
        m_sections[path.section].second.removeAt(path.row);
        table->deleteRowsAtIndexPaths({ path });
    }

    void didSelectRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        // Relies on the controller being inside a navigation controller, as showPrintersDemo sets
        // it up. The detail gets only a copy of the name, so later edits to the list do not reach
        // it.
        navigationController()->pushViewController(
            std::make_shared<DetailController>(m_sections[path.section].second[path.row]), true);
    }

private:
    // Section title and its rows, in display order.
    QList<QPair<QString, QStringList>> m_sections;
    // Counts the rows ever added, not those present, so a number is not used twice after a
    // deletion.
    int m_added = 0;
};

// Three formatted buttons side by side, separated by thin lines.
class ButtonsCell : public TableViewCell
{
public:
    ButtonsCell()
    {
        // The row itself shows no selection; its three buttons take the taps.
        setSelectionStyle(SelectionStyle::None);
        const QStringList titles { QObject::tr("Print"), QObject::tr("Settings"), QObject::tr("Status") };
        // Images pair with titles by index, so both lists and the loop's count of 3 have to change
        // together.
        const QStringList images { QStringLiteral("Portrait"), QStringLiteral("Configuration"),
            QStringLiteral("Check") };
        for (int i = 0; i < 3; ++i) {
            auto *button = new KRFormattedButton();
            button->setTitle(titles[i]);
            button->setTitleColor(QColor(0, 122, 255));
            button->titleLabel()->setFont(Font::systemFont(13));
            button->setImage(platform::NamedImageCache::imageNamed(images[i]));
            // The first button gets no separator colour, which leaves lines only between buttons:
            // two lines for three buttons.
            if (i > 0)
                button->setSeparatorColor(QColor(200, 199, 204));
            // A clear background on a view that is not opaque lets the cell's own background show
            // through.
            button->setBackgroundColor(Qt::transparent);
            button->setOpaque(false);
            contentView()->addSubview(button);
            m_buttons.append(button);
        }
    }

    void layoutSubviews() override
    {
        // The base layout runs first, as the content view's bounds are read right after it.
        TableViewCell::layoutSubviews();
        const QRectF b = contentView()->bounds();
        const qreal width = b.width() / m_buttons.size();
        // Starts are rounded from the exact multiple, so the error does not add up. At a width of
        // 320 each share is 106.67: the buttons start at 0, 107 and 213, are 107 wide, and the
        // last one ends exactly at 320.
        for (int i = 0; i < m_buttons.size(); ++i)
            m_buttons[i]->setFrame(QRectF(std::round(i * width), 0, std::round(width), b.height()));
    }

private:
    QList<KRFormattedButton *> m_buttons;
};

// The UI kit's widgets in one grouped table: content-source rows, progress cells, cells that
// fit their text, a row of formatted buttons, a label that offers Copy and a text-and-link footer.
class WidgetsController : public KRTableViewController
{
    Q_OBJECT

public:
    WidgetsController()
        : KRTableViewController(1)
    {
        setTitle(QObject::tr("Widgets"));
    }

    int numberOfSectionsInTableView(TableView *) override { return 4; }
    int numberOfRowsInSection(TableView *, int section) override
    {
        // One entry for each of the four sections. A change here also needs a look at
        // heightForRowAtIndexPath and cellForRowAtIndexPath, which choose by the same section and
        // row numbers.
        static const int rows[] = { 1, 2, 2, 2 };
        return rows[section];
    }
    std::optional<QString> titleForHeaderInSection(TableView *, int section) override
    {
        // One title per section, in the order of the row counts above. Translation happens on each
        // call, so the language in force at that time applies.
        static const char *const titles[] = { "Print from", "Progress", "Printer", "Details" };
        return QObject::tr(titles[section]);
    }
    std::optional<qreal> heightForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        // Rows with special content get their height here before the builder is asked. What is
        // left for the builder is the first progress row, the address row and the account row.
        if (path.section == 0)
            return KRContentSourceTableViewCell::height();
        // The progress row that has a value.
        if (path.section == 1 && path.row == 1)
            return 56;
        // The row with the long text about the network.
        if (path.section == 3 && path.row == 1)
            return 88;
        // The row of formatted buttons, whose frames take the full height of the cell's content
        // view.
        if (path.section == 2 && path.row == 0)
            return 86;
        if (auto builder = UIBuilder(this))
            return builder->heightForRowAtIndexPath(path, tableView());
        return std::nullopt;
    }
    // Rows, section titles and their heights as the screen's builder lays them out.
    void willDisplayCell(TableView *table, TableViewCell *cell, const IndexPath &path) override
    {
        // Asked for again on each call rather than stored, so a builder registered later takes
        // effect. It may be null, in which case the cell keeps the look it was made with.
        if (auto builder = UIBuilder(this))
            builder->setupCell(cell, table, path);
    }
    View *viewForHeaderInSection(TableView *table, int section) override
    {
        auto builder = UIBuilder(this);
        // Makes a new view on each call and hands it to the table.
        return builder ? builder->headerForSection(section, table) : nullptr;
    }
    std::optional<qreal> heightForHeaderInSection(TableView *table, int section) override
    {
        auto builder = UIBuilder(this);
        // Built only to learn whether the section has a header at all, then freed on return; the
        // one displayed comes from viewForHeaderInSection. A header can only come from a builder,
        // so past the null check the builder is known to exist.
        std::unique_ptr<View> header(builder ? builder->headerForSection(section, table) : nullptr);
        if (!header)
            return std::nullopt;
        return builder->headerHeightForSection(section, table);
    }
    std::optional<qreal> heightForFooterInSection(TableView *, int section) override
    {
        // Has to match the height of 60 that viewForFooterInSection gives its view.
        return section == 3 ? std::optional<qreal>(60) : std::nullopt;
    }
    View *viewForFooterInSection(TableView *table, int section) override
    {
        // Only the last section has a footer, in step with heightForFooterInSection.
        if (section != 3)
            return nullptr;
        auto *footer = new KRViewWithTextAndLabel(QRectF(0, 0, table->bounds().width(), 60));
        footer->textLabel()->setText(QObject::tr("Signed in as someone@example.com"));
        footer->textLabel()->setTextColor(QColor(109, 109, 114));
        footer->textLabel()->setFont(Font::systemFont(13));
        footer->linkLabel()->setLinkText(QObject::tr("Sign out"));
        return footer;
    }

    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        // Folds section and row into one number: section 3, row 1 becomes 31. This stays
        // unambiguous while a section has fewer than ten rows.
        switch (path.section * 10 + path.row) {
        case 0:
        case 1: {
            // Cells here are made anew rather than reused, which is affordable for a table of
            // seven rows and leaves no old content to reset.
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
            // The first row passes no value, for work whose length is not known. The second passes
            // 40.0, which is page 2 of 5 as a percentage.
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
            // Shows wrapped text beside an image. heightForRowAtIndexPath gives this row a fixed
            // 88, so a much longer text means looking at that number too.
            auto *cell = new KRResizableTableViewCell();
            cell->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("WIFIPrinterIcon")));
            cell->textLabel()->setText(
                QObject::tr("Keep the printer and this device on the same network to print without cables."));
            cell->textLabel()->setFont(Font::systemFont(14));
            cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
            return cell;
        }
        case 20:
            // A cell of its own class, as it lays out three buttons in place of the usual labels.
            return new ButtonsCell();
        // With the present row counts only section 2, row 1 arrives here, as 21. A row added
        // without its own case would show this address as well.
        default: {
            auto *cell = new TableViewCell(TableViewCell::Style::Value1);
            cell->textLabel()->setText(QObject::tr("Address"));
            // The frame's size matters, since the label is used as the accessory view and no later
            // code here sizes it.
            auto *address = new KRLabelWithCopy(QRectF(0, 0, 140, 24));
            address->setText(QStringLiteral("192.168.1.20"));
            address->setTextColor(QColor(142, 142, 147));
            address->setTextAlignment(TextAlignment::Right);
            // Lets the row's background show behind the address.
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
        // The base class does its own set-up before the sample views are added.
        KRViewController::viewDidLoad();
        auto *searching = new MPActivityView();
        searching->textLabel()->setText(QObject::tr("Searching the network"));
        // Only the position counts: sizeToFit replaces the 10 by 10 size. It is called after the
        // text is set because the fitting size depends on it.
        searching->setFrame(QRectF(20, 120, 10, 10));
        searching->sizeToFit();
        searching->startActivity();
        m_activity = searching;
        view()->addSubview(searching);

        auto *progress = new KRProgressBar();
        // A provisional width; layoutViews stretches the bar to the view less 20 on each side. It
        // ends at 180, above the search screen that showUIScreen places from 220 down.
        progress->setFrame(QRectF(20, 170, 200, 10));
        progress->setProgress(0.65f);
        m_progress = progress;
        view()->addSubview(progress);
    }

    void layoutViews() override
    {
        // The pointer is null before viewDidLoad and becomes null again if the bar is destroyed,
        // so a layout at either time skips it.
        if (m_progress)
            m_progress->setFrame(QRectF(20, 170, view()->bounds().width() - 40, 10));
    }

private:
    QPointer<View> m_activity;
    QPointer<KRProgressBar> m_progress;
};

// Shows the same rows whatever the search text is, as they come from a fixed list.
class DemoSearchController : public KRSearchViewController
{
public:
    int numberOfRowsInSection(TableView *, int) override { return m_results.size(); }
    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        auto *cell = new TableViewCell(TableViewCell::Style::Subtitle);
        cell->textLabel()->setText(m_results[path.row]);
        cell->detailTextLabel()->setText(QObject::tr("Wi-Fi"));
        cell->detailTextLabel()->setTextColor(QColor(142, 142, 147));
        return cell;
    }

private:
    QStringList m_results { QObject::tr("Office Laser"), QObject::tr("Office Colour") };
};

// The widgets list is a grouped screen and looks like the application's grouped screens.
void installWidgetsBuilder()
{
    // Comes first so that classes without a builder of their own have a default to fall back on.
    installDefaultBuilder();
    // Registered for exactly this class. The key needs the Q_OBJECT in WidgetsController: without
    // it staticMetaObject would be the one inherited from the base class, and other table screens
    // would take on this look too. Calling again replaces the earlier builder.
    MPUIManager::sharedManager().setUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(KRUIBuilder::currentDeviceIdiom()),
        &WidgetsController::staticMetaObject);
}

// Answers true for any name. One that matches no branch, "printers" among them, shows the plain
// printers list, so a misspelt name does not show up as a failure.
bool showUIScreen(Window &window, const QString &name)
{
    if (name == QLatin1String("widgets") || name == QLatin1String("search")) {
        // Done before the controllers exist, since they ask for their builder as soon as their
        // tables are laid out. The search screen needs it only for the default look and the bar
        // height.
        installWidgetsBuilder();
        std::shared_ptr<ViewController> root;
        if (name == QLatin1String("widgets")) {
            root = std::make_shared<WidgetsController>();
        } else {
            auto host = std::make_shared<SearchHostController>();
            root = host;
        }
        auto navigation = std::make_shared<NavigationController>(root);
        // The window shows the root before the search is presented, because the search takes its
        // size from the root view's bounds.
        showRoot(window, navigation);
        if (name == QLatin1String("search")) {
            // Static so that the search controller outlives this call, as no other owner is given
            // one here. Showing the preview again replaces the earlier controller.
            static std::shared_ptr<DemoSearchController> search;
            search = std::make_shared<DemoSearchController>();
            search->setSearchPlaceholder(QObject::tr("Printer name or address"));
            // Leaves the top 220 of the host visible, with its activity label and progress bar. A
            // root view 480 high gives the search the lower 260.
            search->presentInView(root->view(),
                QRectF(0, 220, root->view()->bounds().width(), root->view()->bounds().height() - 220), false);
            // Fills in the text as if it had been typed, then has the table read its rows again.
            search->searchBar()->setText(QObject::tr("Office"));
            search->tableView()->reloadData();
        }
        return true;
    }
    // The remaining names share this start, and each branch below changes the list or puts
    // something over it.
    auto printers = showPrintersDemo(window);
    if (name == QLatin1String("detail")) {
        // Pushed without animation, so the detail is in place at once for a screenshot.
        printers.navigation->pushViewController(std::make_shared<DetailController>(QObject::tr("Office Laser")), false);
    } else if (name == QLatin1String("editing")) {
        // Also without animation, for the same reason.
        printers.printers->setEditing(true, false);
    } else if (name == QLatin1String("alert")) {
        auto *alert
            = new AlertView(QObject::tr("No Printer"), QObject::tr("Turn the printer on and join the same network."),
                nullptr, QObject::tr("Cancel"), { QObject::tr("Try Again") });
        alert->show();
    } else if (name == QLatin1String("sheet")) {
        auto *sheet = new ActionSheet(QObject::tr("Print the document"), nullptr, QObject::tr("Cancel"),
            QObject::tr("Remove Printer"), { QObject::tr("Print"), QObject::tr("Preview") });
        // The sheet is anchored to a 44 by 44 square in the top left corner of the list's view.
        sheet->showFromRect(QRectF(0, 0, 44, 44), printers.printers->view(), false);
    }
    return true;
}

} // namespace

// Answers both controllers, as callers need the navigation to push onto and the list to switch
// into editing.
PrintersDemo showPrintersDemo(Window &window)
{
    auto printers = std::make_shared<PrintersController>();
    auto navigation = std::make_shared<NavigationController>(printers);
    showRoot(window, navigation);
    return { navigation, printers };
}

} // namespace demo

void registerUIPreviews()
{
    // Nothing is registered until this is called, and calling it twice only replaces the same
    // entries. Each name here has to match the text compared in showUIScreen, apart from
    // "printers", which relies on matching no branch.
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("ui"),
        { QStringLiteral("printers"), QStringLiteral("detail"), QStringLiteral("editing"), QStringLiteral("alert"),
            QStringLiteral("sheet"), QStringLiteral("widgets"), QStringLiteral("search") },
        &demo::showUIScreen);
}

#include "UIPreviews.moc"
