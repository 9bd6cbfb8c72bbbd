#pragma once

#include "KRNavigationBar.h"
#include "KRWelcomeBaseViewController.h"

#include "platform/ui/Label.h"

#include <QtCore/QMarginsF>

#include <memory>

// A tablet welcome page built in code: a bar with the flow's title across the top and, below it,
// a white area with the page's title, message and moving pictures, laid out for the page's width.
class KRiPadWelcomeBaseViewController : public KRWelcomeBaseViewController
{
    Q_OBJECT

public:
    KRiPadWelcomeBaseViewController();
    ~KRiPadWelcomeBaseViewController() override;

    // The bar's only item, made on first use.
    std::shared_ptr<KRNavigationItem> welcomeScreenNavigationItem();

    void viewDidLoad() override;
    void layoutViews() override;
    platform::ui::View *animableViewsHolder() override;
    // Pages compute their records' points for the current width here.
    virtual void updateAnimatableViews() { }
    void updateWithContentOffset(const QPointF &offset) override;
    // Styles the views; pages then set their texts.
    virtual void setup();

    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Label *messageLabel() const { return m_messageLabel; }
    KRNavigationBar *welcomeNavigationBar() const { return m_welcomeNavigationBar; }
    platform::ui::View *holderView() const { return m_holderView; }
    QMarginsF contentInsets() const { return m_contentInsets; }
    void setContentInsets(const QMarginsF &insets) { m_contentInsets = insets; }
    QPointF currentOffset() const { return m_currentOffset; }
    void setCurrentOffset(const QPointF &offset) { m_currentOffset = offset; }

private:
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::Label> m_messageLabel;
    QPointer<KRNavigationBar> m_welcomeNavigationBar;
    std::shared_ptr<KRNavigationItem> m_welcomeScreenNavigationItem;
    QPointer<platform::ui::View> m_holderView;
    QMarginsF m_contentInsets;
    QPointF m_currentOffset;
};

// Placing a view inside a content rectangle, for the tablet welcome screens.
namespace KRiPadWelcomeViewController {

enum Side { SideLeft = 1, SideRight = 2, SideCentre = 3 };

// The view keeps its height and goes to the rectangle's top, no wider than the rectangle, at the
// side's edge (or centred); any other side fills the rectangle's width.
void layoutView(platform::ui::View *view, const QRectF &contentRect, int side);
// With sizeToFit the view first takes the rectangle as its frame and sizes itself to fit.
void layoutView(platform::ui::View *view, const QRectF &contentRect, bool sizeToFit, int side);

} // namespace KRiPadWelcomeViewController
