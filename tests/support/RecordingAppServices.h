#pragma once

// Recording stand-ins for the app services' promotion manager, promotion panel and rate-the-app
// prompt, as the print progress screens use them. Header-only: they need the jobs library.
#include "KRCrossPromoManagerBinding.h"

#include "platform/ui/View.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

namespace testsupport {

// A promotion panel whose answers the test sets; it records what it is asked.
class RecordingCrossPromoPanel : public KRCrossPromoViewControllerBinding
{
public:
    RecordingCrossPromoPanel()
        : m_view(new platform::ui::View(QRectF(0, 0, 320, 300)))
    { }
    ~RecordingCrossPromoPanel() override { delete m_view.data(); }

    QStringList calls;
    bool available = true;
    bool pendingAction = false;
    bool closesApp = false;
    // Held back until the test calls it, as the store page would.
    std::function<void()> pendingCompletion;

    platform::ui::View *view() override { return m_view; }
    bool isAvailable() const override { return available; }
    void setAvailable(bool v) override
    {
        available = v;
        calls << (v ? QStringLiteral("available") : QStringLiteral("unavailable"));
    }
    bool hasPendingAction() const override { return pendingAction; }
    bool shouldCloseAppForAction() const override { return closesApp; }
    void performPendingActionWithCompletion(std::function<void()> completion) override
    {
        calls << QStringLiteral("perform");
        pendingCompletion = std::move(completion);
    }

private:
    QPointer<platform::ui::View> m_view;
};

// Installs a promotion manager factory for the scope of a test; each manager records its calls
// and chooses `panel` when asked to select, when one is set.
class ScopedRecordingCrossPromo
{
public:
    QStringList calls;
    std::shared_ptr<RecordingCrossPromoPanel> panel;
    KRCrossPromoManagerBindingDataSource *dataSource = nullptr;

    ScopedRecordingCrossPromo()
    {
        m_previous = KRCrossPromoManagerBinding::setFactory(
            [this](const GBPrinter::Ptr &, KRCrossPromoManagerBinding::SelectionHandler handler) {
                return std::make_unique<Manager>(*this, std::move(handler));
            });
    }
    // The app services' own factory comes back for the tests that follow.
    ~ScopedRecordingCrossPromo() { KRCrossPromoManagerBinding::setFactory(std::move(m_previous)); }

private:
    class Manager : public KRCrossPromoManagerBinding
    {
    public:
        Manager(ScopedRecordingCrossPromo &owner, SelectionHandler handler)
            : m_owner(owner)
            , m_handler(std::move(handler))
        { }
        void setDataSource(KRCrossPromoManagerBindingDataSource *source) override { m_owner.dataSource = source; }
        void selectCrossPromo() override
        {
            m_owner.calls << QStringLiteral("select");
            if (m_owner.panel)
                m_handler(this, m_owner.panel);
        }
        void stopPromoSelection() override { m_owner.calls << QStringLiteral("stop"); }

    private:
        ScopedRecordingCrossPromo &m_owner;
        SelectionHandler m_handler;
    };
    KRCrossPromoManagerBinding::Factory m_previous;
};

// A rate-the-app prompt installed for the scope of a test: it shows when the counter has reached
// `trigger`, records its calls and is answered by the test with answer().
class ScopedRecordingRateApp : public KRRateApplicationManager
{
public:
    QStringList calls;
    int counter = 0;
    int trigger = 1000;
    KRRateApplicationManagerDelegate *delegate = nullptr;
    QVariantMap storedUserInfo;

    ScopedRecordingRateApp()
        : m_previous(KRRateApplicationManager::sharedRateAppManager())
    {
        KRRateApplicationManager::setSharedRateAppManager(this);
    }
    ~ScopedRecordingRateApp() override { KRRateApplicationManager::setSharedRateAppManager(m_previous); }

    void incrementCounter() override
    {
        ++counter;
        calls << QStringLiteral("increment");
    }
    void resetCounter() override
    {
        counter = 0;
        calls << QStringLiteral("reset");
    }
    bool showRateApplicationDialogIfRequired(KRRateApplicationManagerDelegate *d, const QVariantMap &userInfo) override
    {
        storedUserInfo = userInfo;
        if (counter < trigger)
            return false;
        delegate = d;
        calls << QStringLiteral("prompt");
        return true;
    }
    QVariantMap userInfo() const override { return storedUserInfo; }
    void setDelegate(KRRateApplicationManagerDelegate *d) override { delegate = d; }
    // The user's answer: 1 rate, 2 later, 3 no thanks.
    void answer(int state)
    {
        if (auto *d = std::exchange(delegate, nullptr))
            d->rateApplicationpManagerDidComplete(this, state);
    }

private:
    KRRateApplicationManager *m_previous;
};

} // namespace testsupport
