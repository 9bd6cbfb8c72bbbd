/*
 * The backend and the scoped classes fill the shell's binding points in their constructors and set
 * them back to nullptr in their destructors, so they must be built before the shell code that asks
 * for them runs. The factories hand out small fakes with settable state and plain counters. They
 * keep a pointer to what they made without owning it, so a test can reach the screens and managers
 * the shell holds. Calls back into the shell go through the delegate it supplied.
 */
#pragma once

#include "Sources/shell/KRActivationManagerViewController.h"
#include "Sources/settings/KRAppServicesBinding.h"
#include "Sources/shell/KRContentSourceBase.h"
#include "Sources/shell/KRJobNotificationsBinding.h"
#include "Sources/shell/KRSignInCenterBinding.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRViewController.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>

// Stand-ins for the subsystems built after the shell (sign-in, job history, settings), installed
// for the scope of a test and recording what the shell asks of them.
namespace shelltest {

// A sign-in whose state the test sets.
class FakeOAuthBackend : public KRSignInCenterBackend
{
public:
    // Takes the one backend slot of the default center; with two of these alive, the destruction
    // of either would leave the center without a backend.
    FakeOAuthBackend() { KRSignInCenterBinding::defaultCenter().setBackend(this); }
    ~FakeOAuthBackend() override { KRSignInCenterBinding::defaultCenter().setBackend(nullptr); }
    bool isAuthorized() const override { return authorized; }
    void invalidate() override
    {
        // Counted even when nobody was signed in. Both members are atomic, but the two steps are
        // not one: another thread could see the new count with authorized still true.
        ++invalidations;
        authorized = false;
    }
    QString preferredActivationTitle() const override { return QStringLiteral("Sign In"); }

    std::atomic<bool> authorized { false };
    std::atomic<int> invalidations { 0 };
};

// A sign-in flow that only counts how often it was started.
class FakeActivationController : public KRActivationManagerViewController
{
    Q_OBJECT

public:
    void activate() override { ++(*activations); }
    // Empty until the factory below fills it in; activate() dereferences it, so a flow made by
    // hand needs a counter first.
    std::shared_ptr<int> activations;
};

class ScopedActivationFlows
{
public:
    ScopedActivationFlows()
    {
        // Captures a copy of the shared counter and not this, so a flow that outlives the scope
        // still has a valid count to raise.
        KRActivationManagerViewController::setActivationViewControllerFactory([count = activations] {
            auto flow = std::make_shared<FakeActivationController>();
            flow->activations = count;
            return flow;
        });
    }
    ~ScopedActivationFlows() { KRActivationManagerViewController::setActivationViewControllerFactory(nullptr); }
    // Counts starts, not flows made: a flow never activated adds 0, one activated twice adds 2.
    int started() const { return *activations; }

private:
    std::shared_ptr<int> activations = std::make_shared<int>(0);
};

// The usage-data consent screen: the test answers it.
class FakeDiagnosticController : public KRViewController
{
    Q_OBJECT

public:
    explicit FakeDiagnosticController(KRDiagnosticViewControllerDelegate *delegate)
        : m_delegate(delegate)
    { }
    void answer() { m_delegate->diagnosticViewControllerShouldDismiss(this); }

private:
    KRDiagnosticViewControllerDelegate *m_delegate;
};

// A screen a factory makes, to tell screens apart.
class NamedScreen : public KRViewController
{
    Q_OBJECT

public:
    explicit NamedScreen(const QString &name) { setTitle(name); }
};

// The settings subsystem's screens: the consent screen and the settings screen; URLs refused or
// accepted as the test says. Made screens are kept (weakly) in order.
class ScopedAppServices
{
public:
    ScopedAppServices()
    {
        // This factory and the two callbacks after it capture this, so the destructor has to unset
        // them before the lists they write to are gone.
        KRAppServicesBinding::setDiagnosticViewControllerFactory([this](KRDiagnosticViewControllerDelegate *delegate) {
            auto consent = std::make_shared<FakeDiagnosticController>(delegate);
            // The caller gets the only owning pointer. This entry turns null when the screen dies
            // but stays in the list, so the list's size counts the screens ever made.
            consentScreens << consent.get();
            return consent;
        });
        KRAppServicesBinding::setApplicationSettingsViewControllerFactory([this] {
            auto settings = std::make_shared<NamedScreen>(QStringLiteral("Settings"));
            settingsScreens << settings.get();
            return settings;
        });
        KRAppServicesBinding::setOpenURLHandler([this](const QUrl &url, const QString &source) {
            routed << url.toString() + QLatin1Char('|') + source;
            return acceptURLs;
        });
    }
    ~ScopedAppServices()
    {
        KRAppServicesBinding::setDiagnosticViewControllerFactory(nullptr);
        KRAppServicesBinding::setApplicationSettingsViewControllerFactory(nullptr);
        KRAppServicesBinding::setOpenURLHandler(nullptr);
    }
    FakeDiagnosticController *lastConsentScreen() const
    {
        // Null when none was made and also when the last one is gone; an earlier screen still
        // alive isn't returned.
        return consentScreens.isEmpty() ? nullptr : consentScreens.last().data();
    }

    QList<QPointer<FakeDiagnosticController>> consentScreens;
    QList<QPointer<NamedScreen>> settingsScreens;
    QStringList routed;
    bool acceptURLs = false;
};

// The job history's count of pending jobs.
class FakeJobNotificationsManager : public KRJobNotificationsManagerBinding
{
public:
    qint64 numberOfPendingJobs() const override { return count; }
    void setDelegate(KRJobNotificationsManagerDelegate *newDelegate) override { delegate = newDelegate; }
    // A recount of the history.
    void recount(qint64 newCount)
    {
        // Read before count is replaced, to spot a crossing between none and some: 0 to 3 reports
        // availability and then the number, 3 to 5 just the number, 3 to 0 both again. Without a
        // delegate only the count changes.
        const bool wasActive = count > 0;
        count = newCount;
        if (!delegate)
            return;
        if (wasActive != (count > 0))
            delegate->jobNotificationsManagerAvailabilityDidChange(this, true);
        delegate->jobNotificationsManagerDidUpdateNumberOfJobs(this);
    }

    qint64 count = 0;
    KRJobNotificationsManagerDelegate *delegate = nullptr;
};

class FakeBadge : public KRPendingJobsBadgeViewBinding
{
    Q_OBJECT

public:
    qint64 numberOfPendingJobs() const override { return number; }
    void setNumberOfPendingJobs(qint64 value) override { number = value; }
    // Starts at -1, so a test can tell a badge never given a number from one set to 0.
    qint64 number = -1;
};

// The running job's progress view.
class FakeJobProgress : public KRPrintJobNotificationControllerBinding
{
public:
    FakeJobProgress()
        : m_view(new platform::ui::View(QRectF(0, 0, 320, 40)))
    { }
    // Whoever takes the view into its hierarchy may delete it first; the QPointer is null then,
    // and deleting null does nothing.
    ~FakeJobProgress() override { delete m_view.data(); }
    bool isActive() const override { return active; }
    void update() override { ++updates; }
    platform::ui::View *view() override { return m_view.data(); }
    void setDelegate(KRPrintJobNotificationControllerDelegate *newDelegate) override { delegate = newDelegate; }

    bool active = false;
    int updates = 0;
    KRPrintJobNotificationControllerDelegate *delegate = nullptr;

private:
    QPointer<platform::ui::View> m_view;
};

class ScopedJobHistory
{
public:
    ScopedJobHistory()
    {
        KRJobNotificationsManagerBinding::setFactory([this] {
            auto manager = std::make_unique<FakeJobNotificationsManager>();
            // Only a bare pointer is kept, taken before ownership moves out with the return. It
            // doesn't turn null when the manager is deleted, unlike the entries for badges and
            // history screens.
            managers << manager.get();
            return manager;
        });
        KRPendingJobsBadgeViewBinding::setFactory([this] {
            auto *badge = new FakeBadge;
            badges << badge;
            return badge;
        });
        KRPrintJobNotificationControllerBinding::setFactory([this] {
            auto progress = std::make_unique<FakeJobProgress>();
            progresses << progress.get();
            return progress;
        });
        KRPrintJobHistoryBinding::setFactory([this] {
            auto history = std::make_shared<NamedScreen>(QStringLiteral("History"));
            historyScreens << history.get();
            return history;
        });
    }
    ~ScopedJobHistory()
    {
        KRJobNotificationsManagerBinding::setFactory(nullptr);
        KRPendingJobsBadgeViewBinding::setFactory(nullptr);
        KRPrintJobNotificationControllerBinding::setFactory(nullptr);
        KRPrintJobHistoryBinding::setFactory(nullptr);
    }

    // Made by the shell and owned by it; valid while their owner lives.
    QList<FakeJobNotificationsManager *> managers;
    QList<QPointer<FakeBadge>> badges;
    QList<FakeJobProgress *> progresses;
    QList<QPointer<NamedScreen>> historyScreens;
};

// A content source the test describes: its weight, whether it has a row, its screen.
class TestContentSource : public KRContentSourceBase
{
public:
    explicit TestContentSource(double weight = 0, bool listed = true, bool modal = false)
        : m_weight(weight)
        , m_modal(modal)
    {
        // An unlisted source has no cell, so contentCell() gives null. With a weight of 2 the row
        // reads "Source 2" and its screen is titled "Screen 2".
        if (listed) {
            m_cell = new KRContentSourceTableViewCell(QStringLiteral("KRContentSourceTableViewCell"));
            m_cell->textLabel()->setText(QStringLiteral("Source %1").arg(weight));
        }
    }
    ~TestContentSource() override { delete m_cell.data(); }

    QString name() const override { return m_name; }
    platform::ui::TableViewCell *contentCell() override { return m_cell.data(); }
    std::shared_ptr<platform::ui::ViewController> contentViewController() override
    {
        // Makes a new screen at each call, so the counter shows whether the shell asked again
        // instead of reusing one.
        ++screensMade;
        return std::make_shared<NamedScreen>(QStringLiteral("Screen %1").arg(m_weight));
    }
    bool isContentViewControllerModal() const override { return m_modal; }
    double weight() const override { return m_weight; }
    void contentSourceDidDismiss() override { ++dismissals; }
    void setName(const QString &name) { m_name = name; }

    using KRContentSourceBase::notifyAvailabilityDidChange;
    using KRContentSourceBase::notifyContentDidChange;
    using KRContentSourceBase::notifyDidUpdateCell;
    using KRContentSourceBase::notifyDidUpdateCustomView;
    using KRContentSourceBase::notifyShouldDismissContentViewController;
    using KRContentSourceBase::notifyWantModalAndPopoverControllersDismissal;
    using KRContentSourceBase::notifyWantToPresentModalViewController;
    using KRContentSourceBase::notifyWantToPresentViewController;

    int screensMade = 0;
    int dismissals = 0;

private:
    double m_weight;
    bool m_modal;
    QString m_name;
    QPointer<platform::ui::TableViewCell> m_cell;
};

} // namespace shelltest
