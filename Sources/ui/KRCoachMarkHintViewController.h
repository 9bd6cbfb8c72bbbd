#pragma once

#include "KRCoachMarkHint.h"

#include "platform/KeyValueObserving.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

// Gives the hint views the view they are put into.
class KRCoachMarkHintViewControllerAppearance
{
public:
    virtual ~KRCoachMarkHintViewControllerAppearance() = default;
    virtual platform::ui::View *holderView() = 0;
};

// Draws one hint of a coach mark into the appearance's holder view: a stack of labels with an
// optional background image, placed relative to a point of the related view, and placed again
// whenever that view's frame changes or it moves on screen with a superview (a scroll view bringing
// it into view). The controller owns its views; its own view is unused.
class KRCoachMarkHintViewController : public platform::ui::ViewController, public platform::KeyValueObserver
{
    Q_OBJECT

public:
    // The controller of the hint's kind; null for a hint of no known kind.
    static std::shared_ptr<KRCoachMarkHintViewController> coachMarkHintViewControllerWithHint(
        const std::shared_ptr<KRCoachMarkHint> &hint);

    explicit KRCoachMarkHintViewController(std::shared_ptr<KRCoachMarkHint> hint);
    ~KRCoachMarkHintViewController() override;

    // Puts the views into the holder and follows the related view.
    virtual void show();
    // Takes the views out again; nothing while not visible.
    virtual void dismiss();
    // Places the text block (and the kind's images) for the related view's current frame.
    virtual void layoutHint();
    // The related view's anchor in the holder view's coordinates.
    QPointF anchorPointOfRelatedView() const;

    bool isVisible() const { return m_visible; }
    const std::shared_ptr<KRCoachMarkHint> &hint() const { return m_hint; }
    KRCoachMarkHintViewControllerAppearance *appearance() const { return m_appearance; }
    void setAppearance(KRCoachMarkHintViewControllerAppearance *appearance) { m_appearance = appearance; }
    platform::ui::ImageView *textBackgroundImageView() const { return m_textBackgroundImageView; }
    const std::vector<QPointer<platform::ui::Label>> &hintLabels() const { return m_hintLabels; }
    // Where the text block went at the last layout, in the holder's coordinates.
    QRectF textBlockFrame() const { return m_textBlockFrame; }
    // The gap kept between a bubble and the edges of the screen.
    static constexpr double EdgeMargin = 8.0;
    // How far the rectangle moves to lie inside the area.
    static QPointF shiftInside(const QRectF &rect, const QRectF &area);

    void observeValueForKeyPath(
        const QString &keyPath, QObject *object, const QVariantMap &change, void *context) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    platform::ui::View *holder() const;
    // Adds the view to the holder (when there is one).
    void addToHolder(platform::ui::View *view) const;

private:
    void setup();
    platform::KeyValueObserver *observer();
    void followSuperviews(platform::ui::View *related);
    void stopFollowingSuperviews();

    std::shared_ptr<KRCoachMarkHint> m_hint;
    KRCoachMarkHintViewControllerAppearance *m_appearance = nullptr;
    QPointer<platform::ui::ImageView> m_textBackgroundImageView;
    std::vector<QPointer<platform::ui::Label>> m_hintLabels;
    QPointer<platform::ui::View> m_observedView;
    // The related view and its superviews: a move of any of them moves the anchor on screen.
    std::vector<QPointer<platform::ui::View>> m_followedViews;
    QRectF m_textBlockFrame;
    bool m_visible = false;
};
