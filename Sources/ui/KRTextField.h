#pragma once

#include "platform/ui/TextField.h"

#include <QtCore/QPointF>

// A text field whose text, left view, clear button and placeholder can be moved by fixed insets
// and offsets. The text insets are the field's own (textInsets()/setTextInsets()).
class KRTextField : public platform::ui::TextField
{
    Q_OBJECT

public:
    explicit KRTextField(const QRectF &frame = QRectF());

    // Horizontal and vertical offsets.
    QPointF leftViewOffset() const { return m_leftViewOffset; }
    void setLeftViewOffset(const QPointF &offset);
    QPointF clearButtonOffset() const { return m_clearButtonOffset; }
    void setClearButtonOffset(const QPointF &offset);

    QRectF leftViewRectForBounds(const QRectF &bounds) const override;
    // The field's own clear button, moved by the offset: drawn and tapped there.
    QRectF clearButtonRectForBounds(const QRectF &bounds) const override;
    // From the field's own placeholder origin to the bounds' right and bottom edges.
    QRectF placeholderRectForBounds(const QRectF &bounds) const override;

private:
    QPointF m_leftViewOffset;
    QPointF m_clearButtonOffset;
};
