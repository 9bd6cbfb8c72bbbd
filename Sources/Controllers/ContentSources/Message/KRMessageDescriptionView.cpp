/*
 * Keeps the print button's title and enabled state for a message header and passes them on to the
 * phone button once one has been added; a press travels the other way, through printButtonPressed
 * to the delegate.
 */
#include "KRMessageDescriptionView.h"

#include "Sources/ui/KRUIBuilder.h"
#include "platform/ui/Button.h"

KRMessageDescriptionView::KRMessageDescriptionView(const QRectF &frame)
    : platform::ui::View(frame)
{ }

void KRMessageDescriptionView::printButtonPressed()
{
    if (m_delegate && m_delegate->respondsToMessageDescriptionViewWantsToPrint())
        m_delegate->messageDescriptionViewWantsToPrint(this);
}

void KRMessageDescriptionView::setPrintButtonTitle(const QString &title)
{
    // Stored even without a button. addPhonePrintButton does not read the stored values, so a
    // button added later gets them only from the next call of the setters.
    m_printButtonTitle = title;
    if (m_phonePrintButton) {
        m_phonePrintButton->setTitle(title);
        // Called directly, so a header's own layout has run for the new title before the setter
        // returns.
        layoutSubviews();
    }
}

void KRMessageDescriptionView::setPrintButtonEnabled(bool enabled)
{
    m_printButtonEnabled = enabled;
    if (m_phonePrintButton)
        m_phonePrintButton->setEnabled(enabled);
}

platform::ui::Button *KRMessageDescriptionView::addPhonePrintButton()
{
    using namespace platform::ui;
    auto *button = new Button(Button::Type::Custom);
    button->addTarget([this](Control *) { printButtonPressed(); }, Control::TouchUpInside);
    KRUIBuilder().setupButton(button);
    platform::ResizableImage background = KRUIBuilder::stretchableImage(QStringLiteral("Button_blue_normal"));
    // The outer four points on the left and right keep their shape when the picture is stretched
    // to the button's width.
    background.capInsets = QMarginsF(4, 0, 4, 0);
    button->setBackgroundImage(background);
    button->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin | FlexibleBottomMargin);
    button->setHidden(true);
    addSubview(button);
    m_phonePrintButton = button;
    return button;
}

platform::ui::View *KRMessageDescriptionView::addBottomSeparator()
{
    using namespace platform::ui;
    // Only the height is set here; the width and position are left to the caller.
    auto *separator = new View(QRectF(0, 0, 0, 1));
    separator->setAutoresizingMask(FlexibleWidth);
    separator->setBackgroundColor(QColor::fromRgbF(0.84, 0.84, 0.84));
    addSubview(separator);
    return separator;
}
