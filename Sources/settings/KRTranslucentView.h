#pragma once

#include "Sources/ui/KRView.h"

// A screen's root view that, while translucent, lets touches on its own empty area through to the
// views behind it.
class KRTranslucentView : public KRView
{
    Q_OBJECT

public:
    explicit KRTranslucentView(const QRectF &frame = QRectF());

    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent) { m_translucent = translucent; }

    platform::ui::View *hitTest(const QPointF &point) override;

private:
    bool m_translucent = true;
};
