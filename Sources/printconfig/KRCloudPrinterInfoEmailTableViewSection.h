#pragma once

#include "KRPrintersAddressBookManager.h"

#include "Sources/ui/KRTableViewSection.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"

#include <QtCore/QPointer>

#include <memory>

class KRActivityViewController;
class KRCloudPrinterInfoEmailView;

// The phone print-settings section of a cloud printer: its e-mail address in the header and one
// row that adds the address to the contacts or takes it out again.
class KRCloudPrinterInfoEmailTableViewSection : public KRTableViewSection, public GBPrinterDelegate
{
    Q_OBJECT

public:
    explicit KRCloudPrinterInfoEmailTableViewSection(const GBPrinter::Ptr &printer);
    ~KRCloudPrinterInfoEmailTableViewSection() override;
    // Null for no printer.
    static std::shared_ptr<KRCloudPrinterInfoEmailTableViewSection> sectionWithCloudPrinter(
        const GBPrinter::Ptr &printer);

    // The section's look; done when the library loads and again by screens that reset the builders.
    static void registerUIBuilder();

    GBPrinter::Ptr printer() const { return m_printer; }
    KRCloudPrinterInfoEmailView *emailInfoView();
    platform::ui::TableViewCell *manageAccountCell();
    KRPrintersAddressBookManager &printersAddressBookManager();
    std::shared_ptr<KRActivityViewController> activityViewController() const { return m_activityViewController; }

    quint64 numberOfRows() const override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal heightForHeaderInTableView(platform::ui::TableView *tableView, qint64 sectionIndex) override;
    platform::ui::View *headerView() override;
    // The row's tap: adds or removes; nothing is pushed.
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;
    void updateAnimated(bool animated) override;

    void handleError(const platform::ErrorPtr &error);
    void showMessage(const QString &message, const QString &title);

    void printerAttributesDidChange(GBPrinter *printer, const std::optional<QVariantMap> &changes) override;

private:
    bool isCloudPrinter() const;

    GBPrinter::Ptr m_printer;
    QPointer<platform::ui::View> m_headerView;
    QPointer<KRCloudPrinterInfoEmailView> m_emailInfoView;
    std::unique_ptr<KRPrintersAddressBookManager> m_printersAddressBookManager;
    std::shared_ptr<KRActivityViewController> m_activityViewController;
};
