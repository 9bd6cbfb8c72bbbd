#pragma once

#include "platform/ResizableImage.h"
#include "platform/ui/View.h"

#include <QtCore/QMarginsF>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <memory>
#include <optional>
#include <vector>

// Keys of a hint string's text attributes beside the font, colour and shadow keys.
inline const QString KRTextAttributeTextLinesNumberKey = QStringLiteral("KRTextAttributeTextLinesNumberKey");
inline const QString KRTextAttributeTextAlignmentKey = QStringLiteral("KRTextAttributeTextAlignmentKey");

// One hint of a coach mark: text labels stacked top to bottom, placed relative to a point of the
// view they explain. Sizes and points are in points; anchor points are in unit coordinates.
class KRCoachMarkHint
{
public:
    static std::shared_ptr<KRCoachMarkHint> coachmarkHintWithText(
        const QStringList &text, platform::ui::View *relatedView);
    KRCoachMarkHint(const QStringList &text, platform::ui::View *relatedView);
    virtual ~KRCoachMarkHint();

    const QStringList &hintStrings() const { return m_hintStrings; }
    platform::ui::View *relatedView() const { return m_relatedView; }

    QPointF relatedViewAnchorPoint() const { return m_relatedViewAnchorPoint; }
    void setRelatedViewAnchorPoint(const QPointF &point) { m_relatedViewAnchorPoint = point; }
    QPointF textOffset() const { return m_textOffset; }
    void setTextOffset(const QPointF &offset) { m_textOffset = offset; }
    QPointF textAnchorPoint() const { return m_textAnchorPoint; }
    void setTextAnchorPoint(const QPointF &point) { m_textAnchorPoint = point; }
    double textAngle() const { return m_textAngle; }
    void setTextAngle(double radians) { m_textAngle = radians; }

    double preferredWidth() const { return m_preferredWidth; }
    // Ignored when wider than the largest text width.
    void setPreferredWidth(double width);
    QSizeF maxTextSize() const { return m_maxTextSize; }
    // Lowers the preferred width to the new largest width when it was wider.
    void setMaxTextSize(const QSizeF &size);
    double minTextWidth() const { return m_minTextWidth; }
    void setMinTextWidth(double width) { m_minTextWidth = width; }

    QColor textBackgroundColor() const { return m_textBackgroundColor; }
    void setTextBackgroundColor(const QColor &color) { m_textBackgroundColor = color; }
    const platform::ResizableImage &textBackgroundImage() const { return m_textBackgroundImage; }
    void setTextBackgroundImage(const platform::ResizableImage &image) { m_textBackgroundImage = image; }
    // Around the text block; negative values make the image larger than the block.
    QMarginsF textBackgroundImageInsets() const { return m_textBackgroundImageInsets; }
    void setTextBackgroundImageInsets(const QMarginsF &insets) { m_textBackgroundImageInsets = insets; }

    // One entry per string; an index outside the strings is ignored.
    void setTextAttributes(const QVariantMap &attributes, int index);
    // None for an index outside the strings or one never given attributes.
    std::optional<QVariantMap> textAttributesForHintStingAtIndex(int index) const;
    const std::vector<std::optional<QVariantMap>> &mutableTextAttributes() const { return m_textAttributes; }

private:
    QStringList m_hintStrings;
    QPointer<platform::ui::View> m_relatedView;
    QPointF m_relatedViewAnchorPoint;
    QPointF m_textOffset;
    QPointF m_textAnchorPoint { 0.5, 0 };
    double m_textAngle = 0;
    double m_preferredWidth;
    QSizeF m_maxTextSize;
    double m_minTextWidth = 0;
    QColor m_textBackgroundColor { Qt::transparent };
    platform::ResizableImage m_textBackgroundImage;
    QMarginsF m_textBackgroundImageInsets;
    std::vector<std::optional<QVariantMap>> m_textAttributes;
};
