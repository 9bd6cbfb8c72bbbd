#pragma once

#include "GBPrinter.h"
#include "Sources/settings/KRRateApplicationManager.h"

#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

namespace platform::ui {
class View;
}
class KRCrossPromoManagerBinding;

// A promotion panel shown while printing. The app services subsystem makes them.
class KRCrossPromoViewControllerBinding
{
public:
    virtual ~KRCrossPromoViewControllerBinding() = default;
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

using KRCrossPromoViewControllerBindingPtr = std::shared_ptr<KRCrossPromoViewControllerBinding>;

class KRCrossPromoManagerBindingDataSource
{
public:
    virtual ~KRCrossPromoManagerBindingDataSource() = default;
    virtual quint64 numberOfPrintedDocumentsForCrossPromoManager(KRCrossPromoManagerBinding *manager) = 0;
};

// Chooses the promotion panel for one print request. The app services subsystem installs the
// factory at start-up; until then no manager is made and no panel is ever chosen.
class KRCrossPromoManagerBinding
{
public:
    using SelectionHandler = std::function<void(KRCrossPromoManagerBinding *, const KRCrossPromoViewControllerBindingPtr &)>;
    using Factory = std::function<std::unique_ptr<KRCrossPromoManagerBinding>(const GBPrinter::Ptr &, SelectionHandler)>;

    virtual ~KRCrossPromoManagerBinding() = default;

    // Answers the factory it replaces, so that a test can put it back.
    static Factory setFactory(Factory factory);
    // Null without a handler, and while no factory is installed.
    static std::unique_ptr<KRCrossPromoManagerBinding> create(const GBPrinter::Ptr &printer, SelectionHandler handler);

    // Not owned.
    virtual void setDataSource(KRCrossPromoManagerBindingDataSource *dataSource) = 0;
    // Restarts the monitors; the handler hears the chosen panel, if any.
    virtual void selectCrossPromo() = 0;
    virtual void stopPromoSelection() = 0;
};
