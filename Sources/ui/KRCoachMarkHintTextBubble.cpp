/*
 * Fills a plain hint with the look of a bubble: the same font, colour and layout attributes for
 * every string, a stretchable background and a tail image. All of it is set in the constructor
 * through ordinary setters, so a caller can replace any part afterwards.
 */
#include "KRCoachMarkHintTextBubble.h"

#include "TextAttributesAdditions.h"

#include "foundation/ImageExtension.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Font.h"

std::shared_ptr<KRCoachMarkHintTextBubble> KRCoachMarkHintTextBubble::coachmarkHintWithText(
    const QStringList &text, platform::ui::View *relatedView)
{
    return std::make_shared<KRCoachMarkHintTextBubble>(text, relatedView);
}

KRCoachMarkHintTextBubble::KRCoachMarkHintTextBubble(const QStringList &text, platform::ui::View *relatedView)
    : KRCoachMarkHint(text, relatedView)
{
    QVariantMap attributes;
    TextAttributesAdditions::setFont(
        attributes, platform::ui::Font::fontWithName(QStringLiteral("REDaruraveza-Regular"), 16));
    TextAttributesAdditions::setTextColor(attributes, Qt::white);
    attributes.insert(KRTextAttributeTextLinesNumberKey, 0);
    // Code 0 is laid out as left-aligned by the hint's view controller.
    attributes.insert(KRTextAttributeTextAlignmentKey, 0);
    for (int i = 0; i < text.size(); ++i)
        setTextAttributes(attributes, i);

    setTextBackgroundImage(
        GBExtension::stretchableImage(platform::NamedImageCache::imageNamed(QStringLiteral("Coachmark_Bubble"))));
    // Negative insets push the image out beyond the text: a block of 100 by 40 gets a bubble of
    // 136 by 58.
    setTextBackgroundImageInsets(QMarginsF(-18, -8, -18, -10));
    m_tailImage = platform::NamedImageCache::imageNamed(QStringLiteral("Coachmark_tail"));
}
