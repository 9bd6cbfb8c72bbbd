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
    // Where the clear button sits: a 19-point square centred at the right, moved by the offset.
    virtual QRectF clearButtonRectForBounds(const QRectF &bounds) const;
    // From the text's origin to the bounds' right and bottom edges.
    virtual QRectF placeholderRectForBounds(const QRectF &bounds) const;

private:
    QPointF m_leftViewOffset;
    QPointF m_clearButtonOffset;
};
