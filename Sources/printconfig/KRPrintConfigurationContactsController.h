#pragma once

#include "KRPrintersAddressBookManager.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "platform/Scheduler.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class GBPrintInfo;
class KRActivityViewController;
class KRPrintSettingTabBarItemBase;

// The tablet print-settings item of a cloud printer: one tap adds the printer's e-mail address to
// the contacts or takes it out again; the item never stays open. It becomes a node of the
// settings tree through registerRootChild().
class KRPrintConfigurationContactsController
{
public:
    using Ptr = std::shared_ptr<KRPrintConfigurationContactsController>;

    // Runs setup().
    static Ptr create(const std::shared_ptr<GBPrintInfo> &printInfo);
    explicit KRPrintConfigurationContactsController(const std::shared_ptr<GBPrintInfo> &printInfo);
    virtual ~KRPrintConfigurationContactsController();
    KRPrintConfigurationContactsController(const KRPrintConfigurationContactsController &) = delete;
    KRPrintConfigurationContactsController &operator=(const KRPrintConfigurationContactsController &) = delete;

    // Offers the item to the settings tree as the root's contacts child; `install` receives the
    // maker. Done once when the tree's slot is at hand.
    static void registerRootChild(
        const std::function<void(std::function<Ptr(const std::shared_ptr<GBPrintInfo> &)>)> &install);

    // Node hooks.
    bool isAvailable() const;
    bool shouldShowDoneButton() const { return false; }
    // The user tapped the item.
    void appearAnimated(bool animated);
    void setup();
    void update();
    GBPrinter::Ptr printer() const;
    void handleError(const platform::ErrorPtr &error);
    void showMessage(const QString &message, const QString &title);

    std::shared_ptr<GBPrintInfo> printInfo() const { return m_printInfo; }
    void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) { m_printInfo = printInfo; }
    KRPrintSettingTabBarItemBase *tabBarItem() const { return m_tabBarItem; }
    KRPrintersAddressBookManager &printersAddressBookManager();
    std::shared_ptr<KRActivityViewController> activityViewController() const { return m_activityViewController; }

    // What the parent node hears half a second after each tap.
    std::function<void()> didDisappear;

private:
    std::shared_ptr<GBPrintInfo> m_printInfo;
    QPointer<KRPrintSettingTabBarItemBase> m_tabBarItem;
    std::unique_ptr<KRPrintersAddressBookManager> m_printersAddressBookManager;
    std::shared_ptr<KRActivityViewController> m_activityViewController;
    std::unique_ptr<platform::Timer> m_didDisappearTimer;
    // Lets late answers of the contacts find out the item is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
