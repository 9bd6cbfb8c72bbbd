#pragma once

#include "KRTableViewCell.h"

#include "platform/Scheduler.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

namespace platform::ui {
class Button;
class TableView;
class TapGestureRecognizer;
} // namespace platform::ui

class KRNotMovedLongGestureRecognizer;
class KRScrollButtonsHolder;
class KRTableViewCellScrollView;

// A cell whose content the user drags to the left to uncover a row of buttons along its right
// edge. A sideways scroll view inside the cell carries the content; since it takes the touches,
// a tap and a long press select the row in place of the table. Opening one cell closes the other
// visible ones of its table.
class KRScrolledTableViewCell : public KRTableViewCell,
                                public platform::ui::ScrollViewDelegate,
                                public platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT

public:
    explicit KRScrolledTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString());
    ~KRScrolledTableViewCell() override;

    // Left to right. The cell owns the buttons it shows.
    QList<platform::ui::Button *> rightButtons() const;
    void setRightButtons(const QList<platform::ui::Button *> &buttons);
    void showRightButtonsAnimated(bool animated);
    // Deselects the cell and closes it; it animates only from fully open.
    void hideRightButtonsAnimated(bool animated);

    // The table showing the cell, set by its owner (the table's own back reference otherwise).
    platform::ui::TableView *tableView() const;
    void setTableView(platform::ui::TableView *tableView);
    bool canShowRightButtons() const { return m_canShowRightButtons; }
    void setCanShowRightButtons(bool can);
    bool isContentScrolled() const;
    // The accessory the cell had before its buttons were uncovered; put back when it closes.
    AccessoryType savedAccessoryType() const { return m_savedAccessoryType; }
    void setSavedAccessoryType(AccessoryType type) { m_savedAccessoryType = type; }

    KRTableViewCellScrollView *scrollView() const { return m_scrollView; }
    platform::ui::View *scrollViewContentView() const { return m_scrollViewContentView; }
    KRScrollButtonsHolder *buttonsHolder() const { return m_buttonsHolder; }
    platform::ui::TapGestureRecognizer *tapGestureRecognizer() const { return m_tapGestureRecognizer; }
    KRNotMovedLongGestureRecognizer *longPressGestureRecognizer() const { return m_longPressGestureRecognizer; }

    // Selection is shown as highlight.
    bool isSelected() const override { return isHighlighted(); }
    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;
    void setEditing(bool editing, bool animated = false) override;
    void layoutSubviews() override;

    void scrollViewDidScroll(platform::ui::ScrollView *scrollView) override;
    void scrollViewWillEndDragging(
        platform::ui::ScrollView *scrollView, const QPointF &velocity, QPointF *targetContentOffset) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView *scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView *scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView *scrollView) override;

    std::optional<bool> gestureRecognizerShouldReceiveTouch(
        platform::ui::GestureRecognizer *recognizer, const platform::ui::Touch &touch) override;

protected:
    void initializeScroll();
    void tap(platform::ui::GestureRecognizer *recognizer);
    void longPress(platform::ui::GestureRecognizer *recognizer);

private:
    qreal buttonsWidth() const;
    // Scrolling and the recognisers come back once the content stops moving.
    void movementDidEnd();
    void tellDidEndEditing();
    void restoreAccessory();

    bool m_canShowRightButtons = true;
    KRTableViewCellScrollView *m_scrollView = nullptr;
    platform::ui::View *m_scrollViewContentView = nullptr;
    KRScrollButtonsHolder *m_buttonsHolder = nullptr;
    platform::ui::TapGestureRecognizer *m_tapGestureRecognizer = nullptr;
    KRNotMovedLongGestureRecognizer *m_longPressGestureRecognizer = nullptr;
    QPointer<platform::ui::TableView> m_tableView;
    AccessoryType m_savedAccessoryType = AccessoryType::None;
    platform::Scheduler::TimerId m_selectTimer = 0;
    platform::Scheduler::TimerId m_closeTimer = 0;
};
