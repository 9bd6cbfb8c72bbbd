#pragma once

#include "OVSection.h"

#include "Sources/printers/KRMSVPrinterCalloutViewController.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRiPadUIBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

#include <QtCore/QPointer>

// The map callout of a print location on phones: the location's row and address, buttons to open
// it in the maps application and to choose it for printing, and a link to its legal information.
class KRiPhoneMSVPrinterCalloutViewController : public KRMSVPrinterCalloutViewController,
                                               public platform::ui::TableViewDataSource,
                                               public platform::ui::TableViewDelegate
{
    Q_OBJECT

public:
    static constexpr qreal PrinterRowHeight = 53;
    static constexpr qreal AddressRowHeight = 48;
    static constexpr qreal ButtonHeight = 40;
    static constexpr qreal ButtonSpacing = 9;

    // The device's class: the tablet one on tablets. None unless the printer is a print location.
    static std::shared_ptr<KRMSVPrinterCalloutViewController> calloutViewControllerWithMSVPrinter(
        const GBPrinter::Ptr &printer);
    static QSizeF deviceContentSize();

    explicit KRiPhoneMSVPrinterCalloutViewController(GBPrinter::Ptr printer);
    ~KRiPhoneMSVPrinterCalloutViewController() override;

    static QSizeF contentSize() { return QSizeF(300, 200); }
    QMarginsF contentInsets() const override { return QMarginsF(13, -2, 13, 8); }

    // The service's first "ADDRESS" section, its title and its tags' texts joined by " - ".
    OVSectionPtr addressSection() const;
    QString addressTitle() const;
    QString address() const;

    platform::ui::TableView *tableView() const { return m_tableView; }
    platform::ui::Button *openInMapsButton() const { return m_openInMapsButton; }
    platform::ui::Button *selectButton() const { return m_selectButton; }
    // Only when the location has disclaimers.
    KRLinkLabel *legalInfoLabel() const { return m_legalInfoLabel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutViews() override;

    void openInMaps();
    void selectToPrint();
    void seeLegalInfo();

    int numberOfRowsInSection(platform::ui::TableView *, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *, const platform::ui::IndexPath &indexPath) override;

protected:
    // Where the legal information goes on this device.
    virtual void showLegalInfoController(const std::shared_ptr<platform::ui::ViewController> &controller);

private:
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<platform::ui::Button> m_openInMapsButton;
    QPointer<platform::ui::Button> m_selectButton;
    QPointer<KRLinkLabel> m_legalInfoLabel;
};

// The tablet callout: wider, and the legal information opens inside the callout.
class KRiPadMSVPrinterCalloutViewController : public KRiPhoneMSVPrinterCalloutViewController
{
    Q_OBJECT

public:
    using KRiPhoneMSVPrinterCalloutViewController::KRiPhoneMSVPrinterCalloutViewController;

    static QSizeF contentSize() { return QSizeF(370, PrinterRowHeight + 120); }
    QMarginsF contentInsets() const override { return QMarginsF(13, -2, 13, 0); }

protected:
    void showLegalInfoController(const std::shared_ptr<platform::ui::ViewController> &controller) override;
};

// Styles the callouts: clear grounds, no separators, a plain background behind the first row.
class KRMSVPrinterCalloutUIBuilder : public KRiPadUIBuilder
{
    Q_OBJECT

public:
    // Registers a builder for both device classes, once.
    static void registerForCalloutClasses();

    void setupHolderView(platform::ui::View *view) override;
    void setupTableView(platform::ui::TableView *tableView) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
        const platform::ui::IndexPath &indexPath) override;
};
