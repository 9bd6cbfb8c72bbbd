#pragma once

#include "KRNavigationItem.h"
#include "KRView.h"

#include "platform/ui/ViewController.h"

#include <QtCore/QMap>

#include <functional>
#include <memory>

// Appearance phases recorded by the base controllers.
enum KRViewAppearancePhase { KRViewWillAppear = 0, KRViewDidAppear = 1, KRViewWillDisappear = 2, KRViewDidDisappear = 3 };

// The base of plain screens: styled by the builder of its class, records its appearance phases,
// runs one-shot handlers on appearing and disappearing, and limits rotation by device idiom.
class KRViewController : public platform::ui::ViewController, public KRViewDelegate
{
    Q_OBJECT

public:
    KRViewController();
    ~KRViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;

    // Phase -> entered; created empty on first read.
    QMap<int, bool> &viewAppearanceState() { return m_viewAppearanceState; }

    std::function<void()> completionBlockOnDidAppear() const { return m_completionBlockOnDidAppear; }
    void setCompletionBlockOnDidAppear(std::function<void()> block) { m_completionBlockOnDidAppear = std::move(block); }
    std::function<void()> completionBlockOnDidDisappear() const { return m_completionBlockOnDidDisappear; }
    void setCompletionBlockOnDidDisappear(std::function<void()> block)
    {
        m_completionBlockOnDidDisappear = std::move(block);
    }

    // Made on first read with the title at that moment.
    KRNavigationItem *customNavigationItem();

    QSizeF popoverContentSize() const { return m_popoverContentSize; }

    // Hooks for subclasses.
    virtual void layoutViews() {}
    virtual int closeButtonSide() const { return 0; }
    virtual QString closeButtonTitle() const { return {}; }
    virtual int shouldSetupCloseButton() const { return 0; }

    void layoutSubviews(KRView *view) override;

private:
    QMap<int, bool> m_viewAppearanceState;
    std::function<void()> m_completionBlockOnDidAppear;
    std::function<void()> m_completionBlockOnDidDisappear;
    std::unique_ptr<KRNavigationItem> m_customNavigationItem;
    QSizeF m_popoverContentSize { 320, 420 };
};
