#pragma once

#include "KRMSVPrinterInfoTableViewSection.h"

#include <functional>

// One row that opens a print location's disclaimers, kept at the bottom of the table.
class KRMSVPrinterLegalInfoTableViewSection : public KRMSVPrinterTableViewSection
{
    Q_OBJECT

public:
    // Makes the disclaimers screen of a print location; set at start-up.
    using DisclaimersScreenMaker
        = std::function<std::shared_ptr<platform::ui::ViewController>(const GBPrinter::Ptr &printer)>;
    static void setDisclaimersScreenMaker(DisclaimersScreenMaker maker);
    static DisclaimersScreenMaker disclaimersScreenMaker();
    // None without disclaimers or before a maker is set.
    static std::shared_ptr<platform::ui::ViewController> newDisclaimersViewController(const GBPrinter::Ptr &printer);
    static bool hasDisclaimers(const GBPrinter::Ptr &printer);

    // None unless the printer is a print location with disclaimers.
    static std::shared_ptr<KRMSVPrinterLegalInfoTableViewSection> create(const GBPrinter::Ptr &printer);

    explicit KRMSVPrinterLegalInfoTableViewSection(GBPrinter::Ptr printer)
        : KRMSVPrinterTableViewSection(std::move(printer))
    { }
    ~KRMSVPrinterLegalInfoTableViewSection() override;

    const QString &GANScreenName() const { return m_GANScreenName; }
    void setGANScreenName(const QString &name) { m_GANScreenName = name; }

    quint64 numberOfRows() const override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;
    qreal heightForHeaderInTableView(platform::ui::TableView *tableView, qint64 sectionIndex) override;
    platform::ui::View *headerView() override;

private:
    QString m_GANScreenName;
    QPointer<platform::ui::TableViewCell> m_cell;
    QPointer<platform::ui::View> m_headerView;
};
