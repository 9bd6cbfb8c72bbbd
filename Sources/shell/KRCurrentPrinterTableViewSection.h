#pragma once

#include "KRJobNotificationsBinding.h"
#include "KRPrintersUIBinding.h"

#include "Sources/ui/KRTableViewSection.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

#include <QtCore/QPointer>

#include <memory>

class KRCurrentPrinterTableViewSection;

// What the section asks of its delegate, when the delegate answers it too.
class KRCurrentPrinterTableViewSectionDelegate
{
public:
    virtual ~KRCurrentPrinterTableViewSectionDelegate() = default;
    virtual void currentPrinterTableViewSectionShouldShowController(
        KRCurrentPrinterTableViewSection *, const std::shared_ptr<platform::ui::ViewController> &)
    { }
    virtual void currentPrinterTableViewSectionShouldDismissController(KRCurrentPrinterTableViewSection *) { }
};

// One row: the current printer, with the running job's progress as the section's header. Its row
// opens the printer selection screen. While no printer is chosen and one is being suggested, a
// newly available printer shows the searching indicator; choosing a printer hides it until
// browsing starts again.
class KRCurrentPrinterTableViewSection : public KRTableViewSection,
                                         public KRPrintJobNotificationControllerDelegate,
                                         public GBPrintersManagerDelegate
{
    Q_OBJECT

public:
    // Follows the printers manager (the shared one by default).
    explicit KRCurrentPrinterTableViewSection(GBPrintersManager *printersManager = nullptr);
    ~KRCurrentPrinterTableViewSection() override;

    bool showHeaderView();
    platform::ui::View *headerView() override;
    qreal heightForHeaderInTableView(platform::ui::TableView *tableView, qint64 sectionIndex) override;
    void updateAnimated(bool animated) override;
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;
    bool contentViewControllerForRowAtIndexIsModal(quint64 row) override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    quint64 numberOfRows() const override { return 1; }

    void printersManagerDidStart(GBPrintersManager *manager) override;
    void printersManagerDidStop(GBPrintersManager *manager) override;
    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32 availability) override;
    void printersManagerCurrentPrinterDidChange(GBPrintersManager *manager, const GBPrinter::Ptr &printer,
        const GBPrinter::Ptr &oldPrinter, qint32 reason) override;
    void printersManagerDidFailToFindSuggestedPrinter(GBPrintersManager *manager) override;

    void printJobNotificationControllerDidUpdate(KRPrintJobNotificationControllerBinding *controller) override;
    void printJobNotificationControllerWantToShowController(KRPrintJobNotificationControllerBinding *controller,
        const std::shared_ptr<platform::ui::ViewController> &viewController) override;
    void printJobNotificationControllerWantsToDismissController(
        KRPrintJobNotificationControllerBinding *controller) override;

    // The running job's progress view controller, made on first read; null without the job history.
    KRPrintJobNotificationControllerBinding *notificationViewController();
    // The row's cell once built.
    KRHomePrinterCellBinding *printerCell() const;

    bool cellShouldAdjustWidth() const { return m_cellShouldAdjustWidth; }
    void setCellShouldAdjustWidth(bool adjust) { m_cellShouldAdjustWidth = adjust; }
    double cellOffset() const { return m_cellOffset; }
    void setCellOffset(double offset) { m_cellOffset = offset; }
    bool showJobNotification() const { return m_showJobNotification; }
    void setShowJobNotification(bool show) { m_showJobNotification = show; }
    bool printerWasSelected() const { return m_printerWasSelected; }
    void setPrinterWasSelected(bool selected) { m_printerWasSelected = selected; }

private:
    KRCurrentPrinterTableViewSectionDelegate *sectionDelegate() const;

    GBPrintersManager &m_printersManager;
    bool m_cellShouldAdjustWidth = false;
    double m_cellOffset = 16.0;
    bool m_showJobNotification = false;
    bool m_printerWasSelected = false;
    std::unique_ptr<KRPrintJobNotificationControllerBinding> m_notificationViewController;
    bool m_notificationViewControllerMade = false;
};
