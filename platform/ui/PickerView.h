#pragma once

#include "View.h"

#include <optional>
#include <vector>

namespace platform::ui {

class PanGestureRecognizer;
class PickerView;

class PickerViewDataSource
{
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView *) = 0;
    virtual int numberOfRowsInComponent(PickerView *, int component) = 0;
};

class PickerViewDelegate
{
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<QString> titleForRow(PickerView *, int /*row*/, int /*component*/) { return std::nullopt; }
    // The user turned a wheel to a row (not told for selectRow()).
    virtual void didSelectRow(PickerView *, int /*row*/, int /*component*/) { }
};

// Wheels of rows side by side, one per component, each with one row selected in the middle band.
// A drag turns the wheel under it and it settles on the nearest row (inside a scroll view too); a tap
// on a row above or below the band turns to that row; the mouse wheel steps a row at a time.
class PickerView : public View
{
    Q_OBJECT

public:
    static constexpr qreal RowHeight = 36;
    static constexpr qreal DefaultHeight = 216;
    static constexpr qreal DefaultWidth = 320;

    explicit PickerView(const QRectF &frame = QRectF());

    PickerViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(PickerViewDataSource *dataSource);
    PickerViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(PickerViewDelegate *delegate);
    bool showsSelectionIndicator() const { return m_showsSelectionIndicator; }
    void setShowsSelectionIndicator(bool shows);

    int numberOfComponents() const;
    int numberOfRowsInComponent(int component) const;
    // -1 for a component without rows or beyond the count.
    int selectedRowInComponent(int component) const;
    // Clamped to the rows there are; an unknown component is ignored.
    void selectRow(int row, int component, bool animated);
    void reloadAllComponents();
    void reloadComponent(int component);
    // The rectangle of a component's wheel in the view's bounds.
    QRectF rectForComponent(int component) const;

    // The given width (DefaultWidth for none) by DefaultHeight.
    QSizeF sizeThatFits(const QSizeF &size) const override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    // Taps; drags go to the wheel's pan recognizer.
    void touchesBegan(const Touch &touch) override;
    void touchesMoved(const Touch &touch) override;
    void touchesEnded(const Touch &touch) override;
    void touchesCancelled(const Touch &touch) override;

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Wheel
    {
        int rows = 0;
        int selected = -1;
    };
    int componentAt(const QPointF &point) const;
    void panned(PanGestureRecognizer *pan);
    // Moves a wheel by the user and tells the delegate when the row changed.
    void turnTo(int component, int row);
    QString titleFor(int row, int component);

    PickerViewDataSource *m_dataSource = nullptr;
    PickerViewDelegate *m_delegate = nullptr;
    bool m_showsSelectionIndicator = false;
    std::vector<Wheel> m_wheels;
    // The drag in progress: its wheel and how far it has gone (points, down positive).
    int m_dragComponent = -1;
    qreal m_dragOffset = 0;
};

} // namespace platform::ui
