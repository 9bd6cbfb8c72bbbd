/*
 * Declares the page badge's controller, whose setters refresh the text or the placement at once
 * while showing and hiding change only opacity and the timer. A caller sets the total, then the
 * page number, adds the badge to a parent and shows it.
 */
#pragma once

#include "platform/Scheduler.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QPointer>
#include <QtGui/QTransform>

#include <memory>

class KRAttributedLabel;

// The page badge: "n of m" on a rounded translucent box that fades in when shown and fades out on
// its own after the time given.
class KRPageNavigationViewController : public platform::ui::ViewController
{
    Q_OBJECT

public:
    // Seconds, for the fade in as well as the fade out.
    static constexpr double FadeDuration = 0.5;
    // Fixed height of the badge; its width follows the text.
    static constexpr double Height = 26;

    KRPageNavigationViewController();
    ~KRPageNavigationViewController() override;

    quint64 totalPagesCount() const { return m_totalPagesCount; }
    void setTotalPagesCount(quint64 total);
    quint64 currentPageNumber() const { return m_currentPageNumber; }
    // Capped at the total.
    void setCurrentPageNumber(quint64 number);
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation);
    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(const QPointF &point);
    void setOrientation(int orientation, const QPointF &anchorPoint);
    // The time given to the last animated showing; showing without animation leaves it as it was.
    double showTime() const { return m_showTime; }
    QTransform viewRotation() const;
    KRAttributedLabel *messageLabel();
    bool isDismissTimerRunning() const { return m_dismissTimer != nullptr && m_dismissTimer->isValid(); }

    void loadView() override;
    void showForTime(double seconds, bool animated);
    void hide(bool animated);
    void addToParentView(platform::ui::View *parent);
    void removeFromParentView();
    void dismissNavigationView();
    void updateViews();

private:
    void updateText();
    void startDismissTimer(double seconds);

    quint64 m_totalPagesCount = 0;
    quint64 m_currentPageNumber = 0;
    // 1 is upright; viewRotation() turns the badge for 2, 3 and 4.
    int m_orientation = 1;
    QPointF m_anchorPoint;
    double m_showTime = 0;
    std::unique_ptr<platform::Timer> m_dismissTimer;
    // Becomes null by itself when the label is destroyed.
    QPointer<KRAttributedLabel> m_messageLabel;
};
