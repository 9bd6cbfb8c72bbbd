#include "DemoScreen.h"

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
        m_button->setTitleColor(QColor(255, 255, 255, 128), Control::Highlighted);
        m_button->setAutoresizingMask(FlexibleWidth);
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
    std::optional<QString> titleForFooterInSection(TableView *, int section) override
    {
        return section == 1 ? std::optional<QString>(QObject::tr("Online printers print when you are away."))
                            : std::nullopt;
    }

    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &path) override
    {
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
        if (style != TableViewCell::EditingStyle::Delete)
            return;
        m_sections[path.section].second.removeAt(path.row);
        table->deleteRowsAtIndexPaths({ path });
    }

    void didSelectRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        navigationController()->pushViewController(
            std::make_shared<DetailController>(m_sections[path.section].second[path.row]), true);
    }

private:
    QList<QPair<QString, QStringList>> m_sections;
    int m_added = 0;
};

} // namespace

QStringList screenNames()
{
    return { QStringLiteral("printers"), QStringLiteral("detail"), QStringLiteral("editing"), QStringLiteral("alert"),
        QStringLiteral("sheet") };
}

bool showScreen(Window &window, const QString &name)
{
    if (!screenNames().contains(name))
        return false;
    auto printers = std::make_shared<PrintersController>();
    auto navigation = std::make_shared<NavigationController>(printers);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    if (name == QLatin1String("detail")) {
        navigation->pushViewController(std::make_shared<DetailController>(QObject::tr("Office Laser")), false);
    } else if (name == QLatin1String("editing")) {
        printers->setEditing(true, false);
    } else if (name == QLatin1String("alert")) {
        auto *alert
            = new AlertView(QObject::tr("No Printer"), QObject::tr("Turn the printer on and join the same network."),
                nullptr, QObject::tr("Cancel"), { QObject::tr("Try Again") });
        alert->show();
    } else if (name == QLatin1String("sheet")) {
        auto *sheet = new ActionSheet(QObject::tr("Print the document"), nullptr, QObject::tr("Cancel"),
            QObject::tr("Remove Printer"), { QObject::tr("Print"), QObject::tr("Preview") });
        sheet->showFromRect(QRectF(0, 0, 44, 44), printers->view(), false);
    }
    return true;
}

} // namespace demo
