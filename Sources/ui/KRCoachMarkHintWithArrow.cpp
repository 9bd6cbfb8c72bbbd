/*
 * Builds a hint whose text lines share one set of attributes, chosen once in the constructor by
 * device kind. The static maker only wraps that constructor in a shared pointer. The arrow's
 * image, angle, offset and anchor point are not touched here and keep their defaults until the
 * setters are called.
 */
#include "KRCoachMarkHintWithArrow.h"

#include "TextAttributesAdditions.h"

#include "platform/Device.h"
#include "platform/ui/Font.h"

std::shared_ptr<KRCoachMarkHintWithArrow> KRCoachMarkHintWithArrow::coachmarkHintWithText(
    const QStringList &text, platform::ui::View *relatedView)
{
    return std::make_shared<KRCoachMarkHintWithArrow>(text, relatedView);
}

KRCoachMarkHintWithArrow::KRCoachMarkHintWithArrow(const QStringList &text, platform::ui::View *relatedView)
    : KRCoachMarkHint(text, relatedView)
{
    const bool phone = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Phone;
    QVariantMap attributes;
    TextAttributesAdditions::setFont(
        attributes, platform::ui::Font::fontWithName(QStringLiteral("REDaruraveza-Regular"), 19));
    TextAttributesAdditions::setTextColor(attributes, Qt::white);
    // Common to both device kinds; the branch below adds only the alignment and, on a phone, the
    // shadow.
    attributes.insert(KRTextAttributeTextLinesNumberKey, 0);
    if (phone) {
        // Centred text with a black shadow reads better over the phone's busier screens.
        attributes.insert(TextAttributesAdditions::shadowKey(),
            QVariantMap { { TextAttributesAdditions::ShadowColorKey, QColor(Qt::black) },
                { TextAttributesAdditions::ShadowOffsetKey, QSizeF(0, 1) } });
        attributes.insert(KRTextAttributeTextAlignmentKey, 1);
    } else {
        attributes.insert(KRTextAttributeTextAlignmentKey, 0);
    }
    // Attributes are stored per line index, so the same map is given once for each line; an empty
    // list sets none.
    for (int i = 0; i < text.size(); ++i)
        setTextAttributes(attributes, i);
}
