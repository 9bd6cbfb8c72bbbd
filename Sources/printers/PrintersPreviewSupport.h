#pragma once

#include "Sources/printers/KRPrintersListViewController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

// What the screen previews of the printers and the libraries above them set up alike.
namespace demo {

// A printer of the previews: on the local network, taking no job and listing no papers unless
// Self says otherwise; of a kind with the printers of Self's class.
template <class Self> class PreviewPrintService : public GBPrintServiceBase
{
public:
    QString printServiceType() const override { return GBPrintService::TRAKPrintServiceType; }
    bool startJob(const JobPtr &) override { return false; }

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const Self *>(&other) != nullptr;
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

// The printers manager of a preview host, in a base of its own ahead of the view controller: the
// controller's children (the list, which stops listening to the manager when it goes) are released
// by the controller's destructor, which runs before this base's.
struct PrintersListPreviewManager
{
    GBPrintersManager m_manager;
};

// A "Printers" screen holding a printers list of its own manager as the printers screen holds it:
// PhoneList or TabletList for the device, filling the view, active while shown.
template <class List, class PhoneList, class TabletList>
class PrintersListPreviewHost : protected PrintersListPreviewManager,
                                public platform::ui::ViewController,
                                public KRPrintersListViewControllerOwner
{
public:
    ~PrintersListPreviewHost() override
    {
        if (m_list) {
            m_list->setActive(false);
            m_list->setOwner(nullptr);
        }
    }

    platform::ui::NavigationItem *activeNavigationItem() override { return navigationItem(); }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        if (MPUIBuilder::isTablet())
            m_list = std::make_shared<TabletList>(&m_manager);
        else
            m_list = std::make_shared<PhoneList>(&m_manager);
        m_list->setOwner(this);
        addChildViewController(m_list);
        m_list->view()->setFrame(view()->bounds());
        if (m_resizesList)
            m_list->view()->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        view()->addSubview(m_list->view());
        m_list->didMoveToParentViewController(this);
    }
    void viewWillAppear(bool animated) override
    {
        ViewController::viewWillAppear(animated);
        m_list->setActive(true);
    }

protected:
    // resizesList: the list follows the screen's size.
    explicit PrintersListPreviewHost(bool resizesList = true)
        : m_resizesList(resizesList)
    {
        setTitle(QObject::tr("Printers"));
    }

    std::shared_ptr<List> m_list;

private:
    bool m_resizesList;
};

} // namespace demo
