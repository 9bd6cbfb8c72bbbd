#pragma once

#include "KRPrintersListViewController.h"
#include "KRPrintersViewController.h"

#include "Sources/ui/KRSegmentedControl.h"

#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QtCore/QPointer>

#include <memory>

class KRAllPrintersListViewController;

// The tablet printers sheet: a header with the title, the add button and the segments over the
// chosen list. It takes itself off once the user has picked another printer.
class KRiPadPrintersViewController : public KRPrintersViewController,
                                     public GBPrintersManagerDelegate,
                                     public KRPrintersListViewControllerOwner
{
    Q_OBJECT

public:
    static constexpr qreal HeaderHeight = 89;
    static constexpr qreal HeaderInset = 13;

    // Registers the tablet printers list's builder for the sheet and the screens inside it.
    static void registerUIBuilders();

    explicit KRiPadPrintersViewController(GBPrintersManager *printersManager = nullptr);
    ~KRiPadPrintersViewController() override;

    platform::ui::View *headerView() const { return m_headerView; }
    platform::ui::ImageView *backroundView() const { return m_backroundView; }
    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Button *addPrinterButton() const { return m_addPrinterButton; }
    KRSegmentedControl *segmentedControl() const { return m_segmentedControl; }
    KRAllPrintersListViewController *allPrintersListController();
    // Null while no one makes the print-locations list.
    KRPrintersListViewController *MSRPrintersListController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void layoutViews() override;
    void setupHeaderView();

    // Shows the list of the sender's selected segment.
    void changeListViewController(KRSegmentedControl *sender);
    void addPrinter();

    // The lists put no bar buttons anywhere.
    platform::ui::NavigationItem *activeNavigationItem() override { return nullptr; }

    void printersManagerCurrentPrinterDidChange(GBPrintersManager *manager, const GBPrinter::Ptr &printer,
        const GBPrinter::Ptr &oldPrinter, qint32 reason) override;

private:
    void showList(KRPrintersListViewController *list);
    void hideList(KRPrintersListViewController *list);

    QPointer<platform::ui::View> m_headerView;
    QPointer<platform::ui::ImageView> m_backroundView;
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::Button> m_addPrinterButton;
    QPointer<KRSegmentedControl> m_segmentedControl;
    std::shared_ptr<KRAllPrintersListViewController> m_allPrintersListController;
    std::shared_ptr<KRPrintersListViewController> m_MSRPrintersListController;
    bool m_MSRPrintersListMade = false;
};
