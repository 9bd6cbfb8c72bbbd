/*
 * Draws one wheel of rows per component and turns it by drag, tap or mouse wheel. The reload
 * methods cache the data source's row counts in m_wheels, while titles are asked from the delegate
 * during drawing. A drag only moves m_dragOffset, and the row is settled when it ends. All three
 * inputs go through turnTo(), which tells the delegate about a new row; selectRow() and the
 * reloads change the selection without telling it.
 */
#include "PickerView.h"

#include "Font.h"
#include "PanGestureRecognizer.h"
#include "Touch.h"

#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <cmath>

namespace platform::ui {

PickerView::PickerView(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::white);
    setClipsToBounds(true);
    // A recognizer of its own, so that the wheel turns before a scroll view around it scrolls.
    auto *pan
        = new PanGestureRecognizer([this](GestureRecognizer *r) { panned(static_cast<PanGestureRecognizer *>(r)); });
    addGestureRecognizer(pan);
}

void PickerView::setDataSource(PickerViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    reloadAllComponents();
}

void PickerView::setDelegate(PickerViewDelegate *delegate)
{
    m_delegate = delegate;
    update();
}

void PickerView::setShowsSelectionIndicator(bool shows)
{
    m_showsSelectionIndicator = shows;
    update();
}

int PickerView::numberOfComponents() const
{
    return int(m_wheels.size());
}

int PickerView::numberOfRowsInComponent(int component) const
{
    return component >= 0 && component < numberOfComponents() ? m_wheels[size_t(component)].rows : 0;
}

int PickerView::selectedRowInComponent(int component) const
{
    // -1 stands both for a component out of range and for a wheel without rows.
    return component >= 0 && component < numberOfComponents() ? m_wheels[size_t(component)].selected : -1;
}

void PickerView::selectRow(int row, int component, bool)
{
    if (component < 0 || component >= numberOfComponents())
        return;
    Wheel &wheel = m_wheels[size_t(component)];
    // Row 12 in a wheel of 10 rows becomes 9. The row count is tested first because std::clamp
    // needs its lower bound not to exceed the upper one.
    wheel.selected = wheel.rows > 0 ? std::clamp(row, 0, wheel.rows - 1) : -1;
    update();
}

void PickerView::reloadAllComponents()
{
    const int count = m_dataSource ? std::max(0, m_dataSource->numberOfComponentsInPickerView(this)) : 0;
    // Wheels that remain keep their selection through the resize, and reloadComponent() then fits
    // it to the new row count.
    m_wheels.resize(size_t(count));
    for (int c = 0; c < count; ++c)
        reloadComponent(c);
    update();
}

void PickerView::reloadComponent(int component)
{
    if (component < 0 || component >= numberOfComponents())
        return;
    Wheel &wheel = m_wheels[size_t(component)];
    // A negative count is taken as no rows. A selection of 7 with 5 rows left becomes 4, and a
    // wheel that was empty, at -1, restarts at row 0.
    wheel.rows = m_dataSource ? std::max(0, m_dataSource->numberOfRowsInComponent(this, component)) : 0;
    // The selection stays on its row while that row still exists.
    wheel.selected = wheel.rows > 0 ? std::clamp(wheel.selected, 0, wheel.rows - 1) : -1;
    update();
}

QRectF PickerView::rectForComponent(int component) const
{
    const int count = numberOfComponents();
    if (component < 0 || component >= count)
        return QRectF();
    // The check above also rules out a count of zero. In a view 300 wide with three components,
    // component 1 covers x 100 to 200.
    const qreal width = bounds().width() / count;
    return QRectF(bounds().left() + component * width, bounds().top(), width, bounds().height());
}

QSizeF PickerView::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width() > 0 ? size.width() : DefaultWidth, DefaultHeight);
}

QString PickerView::titleFor(int row, int component)
{
    if (!m_delegate)
        return QString();
    return m_delegate->titleForRow(this, row, component).value_or(QString());
}

void PickerView::drawRect(QPainter &painter, const QRectF &rect)
{
    View::drawRect(painter, rect);
    const qreal middle = bounds().center().y();
    const QRectF band(bounds().left(), middle - RowHeight / 2, bounds().width(), RowHeight);
    if (m_showsSelectionIndicator) {
        painter.fillRect(band, QColor(0, 0, 0, 12));
        painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
        painter.drawLine(band.topLeft(), band.topRight());
        painter.drawLine(band.bottomLeft(), band.bottomRight());
    }
    painter.setFont(Font::systemFont(21));
    for (int c = 0; c < numberOfComponents(); ++c) {
        const Wheel &wheel = m_wheels[size_t(c)];
        if (wheel.selected < 0)
            continue;
        const QRectF column = rectForComponent(c);
        const qreal offset = c == m_dragComponent ? m_dragOffset : 0;
        // Rows needed on each side of the middle, plus one for a row partly in view: a view five
        // rows high gives ceil(2.5) + 1 = 4.
        const int reach = int(std::ceil(bounds().height() / RowHeight / 2)) + 1;
        // Moves the range of drawn rows along with the drag. With row 10 selected, a reach of 4
        // and a drag two rows down, rows 4 to 12 are tried.
        const int shift = int(std::round(offset / RowHeight));
        for (int row = wheel.selected - shift - reach; row <= wheel.selected - shift + reach; ++row) {
            if (row < 0 || row >= wheel.rows)
                continue;
            const qreal y = middle + (row - wheel.selected) * RowHeight + offset;
            // Runs from 0 at the middle to 1 at the upper and lower edge, so the ink fades from
            // full to a quarter; halfway out it is 0.625.
            const qreal distance = std::min(1.0, std::abs(y - middle) / (bounds().height() / 2));
            QColor ink(Qt::black);
            ink.setAlphaF(1.0 - 0.75 * distance);
            painter.setPen(ink);
            const QRectF cell(column.left(), y - RowHeight / 2, column.width(), RowHeight);
            painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, titleFor(row, c));
        }
    }
}

int PickerView::componentAt(const QPointF &point) const
{
    // QRectF::contains includes the edges, so a point on the border of two columns goes to the
    // left one.
    for (int c = 0; c < numberOfComponents(); ++c) {
        if (rectForComponent(c).contains(point))
            return c;
    }
    return -1;
}

void PickerView::turnTo(int component, int row)
{
    // The rows are compared after clamping, so turning past either end or tapping the selected row
    // does not call the delegate.
    const int before = selectedRowInComponent(component);
    selectRow(row, component, true);
    const int after = selectedRowInComponent(component);
    if (after != before && after >= 0 && m_delegate)
        m_delegate->didSelectRow(this, after, component);
}

void PickerView::panned(PanGestureRecognizer *pan)
{
    switch (pan->state()) {
    case GestureRecognizer::State::Began:
        // Location less translation is the point the pan counts from. The wheel is looked up only
        // here, so a finger drifting sideways keeps turning the same one.
        m_dragComponent = componentAt(pan->locationInView(this) - pan->translationInView(this));
        m_dragOffset = pan->translationInView(this).y();
        break;
    case GestureRecognizer::State::Changed:
        m_dragOffset = pan->translationInView(this).y();
        break;
    case GestureRecognizer::State::Ended:
        if (m_dragComponent >= 0 && selectedRowInComponent(m_dragComponent) >= 0) {
            // Dragging down brings earlier rows into the band.
            const int rows = int(std::round(pan->translationInView(this).y() / RowHeight));
            // The drag state is cleared before turnTo() calls the delegate, which then finds the
            // wheel at rest, so the component is copied out first. With row 5 selected, a drag 1.6
            // rows down rounds to 2 and selects row 3.
            const int component = m_dragComponent;
            m_dragComponent = -1;
            m_dragOffset = 0;
            turnTo(component, selectedRowInComponent(component) - rows);
        }
        m_dragComponent = -1;
        m_dragOffset = 0;
        break;
    default:
        // A pan that stops in another way, such as a cancelled one, drops the offset and leaves
        // the selection as it was.
        m_dragComponent = -1;
        m_dragOffset = 0;
        break;
    }
    update();
}

// The wheel keeps its touches from the views around it.
void PickerView::touchesBegan(const Touch &) { }
void PickerView::touchesMoved(const Touch &) { }
void PickerView::touchesCancelled(const Touch &) { }

void PickerView::touchesEnded(const Touch &touch)
{
    // A touch the pan did not take is a tap: it turns to the row tapped.
    const QPointF point = touch.locationInView(this);
    const int component = componentAt(point);
    // A component of -1 is accepted here and answers -1, so one check below covers both cases.
    const int selected = selectedRowInComponent(component);
    if (component < 0 || selected < 0)
        return;
    // A tap 1.2 rows below the middle rounds to 1 and selects the next row; one inside the band
    // rounds to 0 and changes nothing.
    turnTo(component, selected + int(std::round((point.y() - bounds().center().y()) / RowHeight)));
}

void PickerView::wheelEvent(QWheelEvent *event)
{
    const int component = componentAt(event->position());
    // Qt reports 120 for one notch of a common mouse wheel. Integer division drops smaller turns:
    // 240 gives 2 steps, 90 gives none.
    const int steps = event->angleDelta().y() / 120;
    if (component < 0 || steps == 0 || selectedRowInComponent(component) < 0) {
        // Nothing here can turn, so the event is left for others to handle.
        event->ignore();
        return;
    }
    // Turning the wheel away from the user moves to earlier rows, as dragging down does.
    turnTo(component, selectedRowInComponent(component) - steps);
    // Accepted even at the first or last row, where the clamped selection does not change.
    event->accept();
}

} // namespace platform::ui
