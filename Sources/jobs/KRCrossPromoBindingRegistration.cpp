// Puts the app services' promotion manager and panels behind the interfaces the progress screens
// use.
#include "KRCrossPromoManagerBinding.h"

#include "Sources/settings/KRCrossPromoManager.h"

namespace {

// Forwards each call to the wrapped panel and shares its ownership, so the panel lives at least as
// long as this wrapper.
class CrossPromoPanelBinding : public KRCrossPromoViewControllerBinding
{
public:
    explicit CrossPromoPanelBinding(KRCrossPromoViewControllerPtr panel)
        : m_panel(std::move(panel))
    {
    }
    platform::ui::View *view() override { return m_panel->view(); }
    bool isAvailable() const override { return m_panel->isAvailable(); }
    void setAvailable(bool available) override { m_panel->setAvailable(available); }
    bool hasPendingAction() const override { return m_panel->hasPendingAction(); }
    bool shouldCloseAppForAction() const override { return m_panel->shouldCloseAppForAction(); }
    void performPendingActionWithCompletion(std::function<void()> completion) override
    {
        m_panel->performPendingActionWithCompletion(std::move(completion));
    }

private:
    KRCrossPromoViewControllerPtr m_panel;
};

// Stands between the two interfaces: calls go down to m_manager, while its choices and its
// questions about printed documents come back up. The lambda and the data source both hold this
// object's address, so it must not be moved.
class CrossPromoManagerBinding : public KRCrossPromoManagerBinding, public KRCrossPromoManagerDataSource
{
public:
    CrossPromoManagerBinding(const GBPrinter::Ptr &printer, SelectionHandler handler)
        : m_handler(std::move(handler))
        , m_manager(printer, [this](KRCrossPromoManager *, const KRCrossPromoViewControllerPtr &panel) {
            // A null panel stays null for the handler. A panel chosen twice gets two wrappers, so
            // comparing wrapper pointers does not tell whether the panel is the same.
            m_handler(this, panel ? std::make_shared<CrossPromoPanelBinding>(panel) : nullptr);
        })
    {
        m_manager.setDataSource(this);
    }
    void setDataSource(KRCrossPromoManagerBindingDataSource *dataSource) override { m_dataSource = dataSource; }
    void selectCrossPromo() override { m_manager.selectCrossPromo(); }
    void stopPromoSelection() override { m_manager.stopPromoSelection(); }
    quint64 numberOfPrintedDocumentsForCrossPromoManager(KRCrossPromoManager *) override
    {
        // Without a data source the count is 0.
        return m_dataSource ? m_dataSource->numberOfPrintedDocumentsForCrossPromoManager(this) : 0;
    }

private:
    SelectionHandler m_handler;
    KRCrossPromoManagerBindingDataSource *m_dataSource = nullptr;
    // Declared last so that it is built after and destroyed before m_handler and m_dataSource,
    // which its callbacks read.
    KRCrossPromoManager m_manager;
};

// Initialising this constant is what runs the lambda and installs the factory.
const bool kCrossPromoBindingRegistered = [] {
    KRCrossPromoManagerBinding::setFactory(
        [](const GBPrinter::Ptr &printer, KRCrossPromoManagerBinding::SelectionHandler handler)
            -> std::unique_ptr<KRCrossPromoManagerBinding> {
            return std::make_unique<CrossPromoManagerBinding>(printer, std::move(handler));
        });
    return true;
}();

} // namespace
