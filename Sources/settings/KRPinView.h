#pragma once

#include "platform/ui/Control.h"

#include <QtCore/QPointer>

class KRViewWithLabel;

namespace platform::ui {
class ImageView;
}

// One digit place: a box that shows a dot once its digit has been typed.
class KRPinViewBox : public platform::ui::View
{
    Q_OBJECT

public:
    KRPinViewBox();

    bool isPinState() const;
    void setPinState(bool pinState);

    platform::ui::ImageView *backgroundView() const { return m_backgroundView; }
    platform::ui::ImageView *pinView() const { return m_pinView; }

    // The background image's natural size.
    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;

private:
    platform::ui::ImageView *m_backgroundView;
    platform::ui::ImageView *m_pinView;
};

// A row of digit boxes under a title and a hint line. While it is first responder it takes the
// digits typed (or pasted) and Backspace, and a number pad of our own is announced through the
// keyboard notifications. Every change made by typing sends ValueChanged.
class KRPinView : public platform::ui::Control
{
    Q_OBJECT

public:
    static constexpr unsigned defaultPinLength = 4;
    // Heights of the announced number pad.
    static constexpr qreal phoneKeyboardHeight = 216;
    static constexpr qreal tabletKeyboardHeight = 264;

    explicit KRPinView(const QRectF &frame = QRectF(), unsigned pinLength = defaultPinLength);
    ~KRPinView() override;

    QString pin() const { return m_pin; }
    unsigned pinLength() const { return m_pinLength; }
    const QList<KRPinViewBox *> &pinBoxes() const { return m_pinBoxes; }

    // Taken whole when every character is a decimal digit and there is room; else dropped.
    void insertText(const QString &text);
    void deleteBackward();
    bool hasText() const { return !m_pin.isEmpty(); }
    // Empties the PIN without ValueChanged.
    void resetPin();

    QString text() const;
    void setText(const QString &text);
    QString hint() const;
    void setHint(const QString &hint);
    QColor textColor() const;
    void setTextColor(const QColor &color);
    KRViewWithLabel *textView() const { return m_textView; }
    KRViewWithLabel *hintView() const { return m_hintView; }

    qreal pinXOffset() const { return m_pinXOffset; }
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);
    // The system's number pad.
    int keyboardType() const { return 4; }

    bool canBecomeFirstResponder() const { return true; }
    bool isFirstResponder() const { return m_firstResponder; }
    // Takes the key input over from another PIN view without hiding the number pad.
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // Keeps origin and width: insets, the title line and the tallest box.
    void sizeToFit();
    void layoutSubviews() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void endTracking(const platform::ui::Touch &touch) override;

private:
    void updatePin(bool notify);
    void setLineText(KRViewWithLabel *line, const QString &text);

    QString m_pin;
    unsigned m_pinLength;
    QList<KRPinViewBox *> m_pinBoxes;
    KRViewWithLabel *m_textView;
    KRViewWithLabel *m_hintView;
    qreal m_pinXOffset = 10.0;
    platform::ui::EdgeInsets m_contentInsets;
    bool m_firstResponder = false;
};
