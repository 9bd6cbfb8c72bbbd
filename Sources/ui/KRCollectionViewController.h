#pragma once

#include "KRNavigationItem.h"
#include "ViewControllerNavigationAdditions.h"
#include "ViewControllerUIAdditions.h"

#include "platform/ui/CollectionViewController.h"

#include <QtCore/QMap>

#include <memory>

// The base of grid screens: styled by the builder of its class, with the back and close buttons.
// Its phase record only tells which phases were ever entered: it never sets one back to false.
class KRCollectionViewController : public platform::ui::CollectionViewController,
                                   public KRCustomNavigationItemHolder,
                                   public KRNavigationAdditionsHooks
{
    Q_OBJECT

public:
    KRCollectionViewController();
    ~KRCollectionViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;

    void close();

    // On a tablet, keeps the grid's top out from under the status bar.
    void statusBarIntersectionAvoidIfNeeded();

    QMap<int, bool> &viewAppearanceState() { return m_viewAppearanceState; }
    KRNavigationItem *customNavigationItem() override;

    virtual int closeButtonSide() const { return 0; }
    virtual int shouldSetupCloseButton() const { return 0; }

private:
    QMap<int, bool> m_viewAppearanceState;
    std::unique_ptr<KRNavigationItem> m_customNavigationItem;
};
