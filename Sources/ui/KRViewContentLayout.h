#pragma once

#include "platform/ui/View.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QTransform>

// Places a rectangle into a view as the view's content mode places its content.
class KRViewContentLayout
{
public:
    explicit KRViewContentLayout(platform::ui::View *view);

    platform::ui::View *view() const { return m_view; }
    // (0, 0) for a rectangle under one point wide or high, or without a view.
    QSizeF scaleForRect(const QRectF &rect) const;
    // Maps a point p to (sx * p.x + tx, sy * p.y + ty).
    QTransform contentTransformForRect(const QRectF &rect) const;

private:
    QPointer<platform::ui::View> m_view;
};
