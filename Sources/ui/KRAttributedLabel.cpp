#include "KRAttributedLabel.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <cmath>

using platform::ui::LineBreakMode;
using platform::ui::TextAlignment;

bool KRAttributedString::firstCharacterUnderlined() const
{
    if (string.isEmpty())
        return false;
    for (const Run &run : runs)
        if (run.underline && run.location <= 0 && run.location + run.length > 0)
            return true;
    return false;
}

KRAttributedLabel::KRAttributedLabel(const QRectF &frame)
    : Label(frame)
{ }

KRAttributedLabel::~KRAttributedLabel() = default;

void KRAttributedLabel::setAttributedString(const std::optional<KRAttributedString> &string)
{
    if (string == m_attributedString)
        return;
    m_attributedString = string;
    setText(string ? string->string : QString());
    setNeedsDisplay();
}

void KRAttributedLabel::setApplyingAttributedStringColor(bool apply)
{
    m_applyingColor = apply;
    setNeedsDisplay();
}

void KRAttributedLabel::setApplyingAttributedStringFont(bool apply)
{
    m_applyingFont = apply;
    setNeedsDisplay();
}

void KRAttributedLabel::setDisabledStateColor(const QColor &color)
{
    m_disabledStateColor = color;
    setNeedsDisplay();
}

void KRAttributedLabel::setHighlighted(bool highlighted)
{
    Label::setHighlighted(highlighted);
    setNeedsDisplay();
}

KRAttributedLabelAttributes KRAttributedLabel::attributes() const
{
    KRAttributedLabelAttributes attributes;
    if (!m_applyingFont)
        attributes.font = font();
    if (!m_applyingColor) {
        QColor colour = !isEnabled() ? m_disabledStateColor : isHighlighted() ? highlightedTextColor() : textColor();
        attributes.foregroundColor = colour.isValid() ? colour : textColor();
    }
    attributes.alignment = textAlignment();
    attributes.lineBreakMode = lineBreakMode();
    return attributes;
}

KRAttributedString KRAttributedLabel::attributedStringForDrawing() const
{
    KRAttributedString drawn = m_attributedString.value_or(KRAttributedString {});
    const KRAttributedLabelAttributes over = attributes();
    for (KRAttributedString::Run &run : drawn.runs) {
        if (over.font)
            run.font = over.font;
        if (over.foregroundColor)
            run.foregroundColor = over.foregroundColor;
    }
    // The whole string carries the override, also where no run was given.
    KRAttributedString::Run whole { 0, int(drawn.string.size()), over.font, over.foregroundColor, false };
    if (over.font || over.foregroundColor)
        drawn.runs.prepend(whole);
    return drawn;
}

std::unique_ptr<QTextDocument> KRAttributedLabel::makeDocument(qreal width) const
{
    const KRAttributedString drawn = attributedStringForDrawing();
    const KRAttributedLabelAttributes over = attributes();
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(font());
    QTextOption option;
    switch (over.alignment) {
    case TextAlignment::Center:
        option.setAlignment(Qt::AlignHCenter);
        break;
    case TextAlignment::Right:
        option.setAlignment(Qt::AlignRight);
        break;
    default:
        option.setAlignment(Qt::AlignLeft);
        break;
    }
    switch (over.lineBreakMode) {
    case LineBreakMode::WordWrap:
        option.setWrapMode(QTextOption::WordWrap);
        break;
    case LineBreakMode::CharWrap:
        option.setWrapMode(QTextOption::WrapAnywhere);
        break;
    default:
        option.setWrapMode(QTextOption::NoWrap);
        break;
    }
    document->setDefaultTextOption(option);
    document->setPlainText(drawn.string);
    if (width > 0)
        document->setTextWidth(width);

    const int length = int(drawn.string.size());
    for (const KRAttributedString::Run &run : drawn.runs) {
        // Ranges from outside may reach past the text; only the part inside it counts.
        const int start = std::clamp(run.location, 0, length);
        const int end = std::clamp(run.location + std::max(run.length, 0), start, length);
        if (end == start)
            continue;
        QTextCursor cursor(document.get());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        if (run.font)
            format.setFont(*run.font);
        if (run.foregroundColor)
            format.setForeground(*run.foregroundColor);
        if (run.underline)
            format.setFontUnderline(true);
        cursor.mergeCharFormat(format);
    }
    return document;
}

QSizeF KRAttributedLabel::sizeThatFits(const QSizeF &size) const
{
    if (!m_attributedString)
        return Label::sizeThatFits(size);
    auto document = makeDocument(size.width());
    QSizeF needed = document->size();
    if (size.width() > 0)
        needed.setWidth(std::min(needed.width(), document->idealWidth()));
    if (m_attributedString->firstCharacterUnderlined())
        needed.rheight() += 3;
    return QSizeF(std::ceil(needed.width()), std::ceil(needed.height()));
}

void KRAttributedLabel::drawTextInRect(QPainter &painter, const QRectF &rect)
{
    if (!m_attributedString) {
        Label::drawTextInRect(painter, rect);
        return;
    }
    auto document = makeDocument(rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    painter.setClipRect(QRectF(QPointF(), rect.size()));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, textColor());
    document->documentLayout()->draw(&painter, context);
    painter.restore();
}

void KRAttributedLabel::touchesBegan(const platform::ui::Touch &)
{
    setHighlighted(true);
}

void KRAttributedLabel::touchesEnded(const platform::ui::Touch &)
{
    setHighlighted(false);
}
