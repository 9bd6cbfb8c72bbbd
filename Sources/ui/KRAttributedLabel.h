#pragma once

#include "platform/ui/Label.h"

#include <QtCore/QList>

#include <optional>

class QTextDocument;

// Text with attributes over ranges of it: font, foreground colour and underline.
struct KRAttributedString
{
    struct Run
    {
        int location = 0;
        int length = 0;
        std::optional<QFont> font;
        std::optional<QColor> foregroundColor;
        bool underline = false;
        friend bool operator==(const Run &, const Run &) = default;
    };

    QString string;
    QList<Run> runs;

    bool isNull() const { return string.isNull(); }
    // Whether the first character carries an underline.
    bool firstCharacterUnderlined() const;
    friend bool operator==(const KRAttributedString &, const KRAttributedString &) = default;
};

// The attributes a label lays over its whole attributed string before measuring or drawing.
struct KRAttributedLabelAttributes
{
    std::optional<QFont> font;
    std::optional<QColor> foregroundColor;
    platform::ui::TextAlignment alignment = platform::ui::TextAlignment::Left;
    platform::ui::LineBreakMode lineBreakMode = platform::ui::LineBreakMode::WordWrap;
};

// A label that draws an attributed string, by default in the label's own font and colour for
// its state; without an attributed string it is a plain label.
class KRAttributedLabel : public platform::ui::Label
{
    Q_OBJECT

public:
    explicit KRAttributedLabel(const QRectF &frame = QRectF());
    ~KRAttributedLabel() override;

    const std::optional<KRAttributedString> &attributedString() const { return m_attributedString; }
    // Also sets the plain text; setting an equal string changes nothing.
    void setAttributedString(const std::optional<KRAttributedString> &string);

    bool isApplyingAttributedStringColor() const { return m_applyingColor; }
    void setApplyingAttributedStringColor(bool apply);
    bool isApplyingAttributedStringFont() const { return m_applyingFont; }
    void setApplyingAttributedStringFont(bool apply);
    QColor disabledStateColor() const { return m_disabledStateColor; }
    void setDisabledStateColor(const QColor &color);

    KRAttributedLabelAttributes attributes() const;
    // The attributed string with the label's attributes laid over it, as drawn.
    KRAttributedString attributedStringForDrawing() const;

    void setHighlighted(bool highlighted);

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void drawTextInRect(QPainter &painter, const QRectF &rect) override;

    void touchesBegan(const platform::ui::Touch &touch) override;
    void touchesEnded(const platform::ui::Touch &touch) override;

private:
    std::unique_ptr<QTextDocument> makeDocument(qreal width) const;

    std::optional<KRAttributedString> m_attributedString;
    bool m_applyingColor = false;
    bool m_applyingFont = false;
    QColor m_disabledStateColor;
};
