#pragma once

#include "GBPrinter.h"

#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

namespace platform::ui {
class View;
}
class KRCrossPromoManager;

// A promotion panel shown while printing. The app services subsystem makes them.
class KRCrossPromoViewController
{
public:
    virtual ~KRCrossPromoViewController() = default;
    // The panel; owned by the promotion.
    virtual platform::ui::View *view() = 0;
    virtual bool isAvailable() const = 0;
    // Off turns the panel's action button off.
    virtual void setAvailable(bool available) = 0;
    // The user chose the action while printing; it waits for the end.
    virtual bool hasPendingAction() const = 0;
    // The action leaves the application.
    virtual bool shouldCloseAppForAction() const = 0;
    // Opens the companion application (no call back), else its store page (called back when it
    // closes), else calls back at once.
    virtual void performPendingActionWithCompletion(std::function<void()> completion) = 0;
};

using KRCrossPromoViewControllerPtr = std::shared_ptr<KRCrossPromoViewController>;

class KRCrossPromoManagerDataSource
{
public:
    virtual ~KRCrossPromoManagerDataSource() = default;
    virtual quint64 numberOfPrintedDocumentsForCrossPromoManager(KRCrossPromoManager *manager) = 0;
};

// Chooses the promotion panel for one print request. The app services subsystem installs the
// factory at start-up; until then no manager is made and no panel is ever chosen.
class KRCrossPromoManager
{
public:
    using SelectionHandler = std::function<void(KRCrossPromoManager *, const KRCrossPromoViewControllerPtr &)>;
    using Factory = std::function<std::unique_ptr<KRCrossPromoManager>(const GBPrinter::Ptr &, SelectionHandler)>;

    virtual ~KRCrossPromoManager() = default;

    static void setFactory(Factory factory);
    // Null without a handler, and while no factory is installed.
    static std::unique_ptr<KRCrossPromoManager> create(const GBPrinter::Ptr &printer, SelectionHandler handler);

    // Not owned.
    virtual void setDataSource(KRCrossPromoManagerDataSource *dataSource) = 0;
    // Restarts the monitors; the handler hears the chosen panel, if any.
    virtual void selectCrossPromo() = 0;
    virtual void stopPromoSelection() = 0;
};

class KRRateApplicationManager;

class KRRateApplicationManagerDelegate
{
public:
    virtual ~KRRateApplicationManagerDelegate() = default;
    // 1 rate, 2 later, 3 no thanks; told once.
    virtual void rateApplicationpManagerDidComplete(KRRateApplicationManager *manager, int state)
    {
        Q_UNUSED(manager);
        Q_UNUSED(state);
    }
};

// The rate-the-app prompt of the app services subsystem; absent until that subsystem installs it.
class KRRateApplicationManager
{
public:
    virtual ~KRRateApplicationManager() = default;

    // Null while nothing is installed. The caller owns what it installs.
    static KRRateApplicationManager *sharedRateAppManager();
    static void setSharedRateAppManager(KRRateApplicationManager *manager);

    virtual void incrementCounter() = 0;
    virtual void resetCounter() = 0;
    // NO while the counter is below its trigger; else the delegate is kept and the prompt shows.
    virtual bool showRateApplicationDialogIfRequired(
        KRRateApplicationManagerDelegate *delegate, const QVariantMap &userInfo = {})
        = 0;
    virtual QVariantMap userInfo() const = 0;
    virtual void setDelegate(KRRateApplicationManagerDelegate *delegate) = 0;
};
