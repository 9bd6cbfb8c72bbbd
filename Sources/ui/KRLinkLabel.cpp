/*
 * Styles a clickable label as a link with the default builder's font and colours, and turns plain
 * text into an attributed string with an optional underline. The underline lives inside that
 * string, so changing the flag rebuilds the string from its current text. A click prefers a valid
 * URL over the inherited click handling.
 */
#include "KRLinkLabel.h"

#include "MPUIManager.h"

#include "platform/ui/Application.h"

KRLinkLabel::KRLinkLabel(const QRectF &frame)
    : KRClickableAttributedLabel(frame)
{
    setUp();
}

void KRLinkLabel::setUp()
{
    if (auto builder = MPUIManager::sharedManager().defaultUIBuilder()) {
        setFont(builder->boldDefaultFontOfSize(16));
        if (builder->linkTextColor().isValid())
            setTextColor(builder->linkTextColor());
        setHighlightedTextColor(builder->blueTextColor());
        setDisabledStateColor(builder->greyTextColor());
        m_underLined = builder->linkIsUnderlined();
    }
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
}

std::optional<KRAttributedString> KRLinkLabel::linkStringWithText(const QString &text) const
{
    if (text.isNull())
        return std::nullopt;
    KRAttributedString link { text, {} };
    // One run covers the whole text: "Help" gives 0 and 4.
    if (m_underLined)
        link.runs << KRAttributedString::Run { 0, int(text.size()), std::nullopt, std::nullopt, true };
    return link;
}

void KRLinkLabel::setLinkText(const QString &text)
{
    setAttributedString(linkStringWithText(text));
}

void KRLinkLabel::setUnderLined(bool underLined)
{
    if (underLined == m_underLined)
        return;
    m_underLined = underLined;
    // Without an attributed string the null QString gives nullopt again, so no empty link appears.
    setLinkText(attributedString() ? attributedString()->string : QString());
}

void KRLinkLabel::onClick()
{
    if (m_linkURL.isValid())
        platform::ui::Application::shared().openURL(m_linkURL);
    else
        KRClickableAttributedLabel::onClick();
}
