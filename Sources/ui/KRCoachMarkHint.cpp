/*
 * Holds the data of one hint. The strings are fixed at construction and the attribute list is
 * sized to match, so one index serves both. The two width setters keep the preferred width within
 * the largest text width, whichever is called first.
 */
#include "KRCoachMarkHint.h"

#include "platform/ui/View.h"

#include <limits>

namespace {
constexpr double kUnlimited = std::numeric_limits<double>::max();
}

std::shared_ptr<KRCoachMarkHint> KRCoachMarkHint::coachmarkHintWithText(
    const QStringList &text, platform::ui::View *relatedView)
{
    return std::make_shared<KRCoachMarkHint>(text, relatedView);
}

KRCoachMarkHint::KRCoachMarkHint(const QStringList &text, platform::ui::View *relatedView)
    : m_hintStrings(text)
    , m_relatedView(relatedView)
    , m_preferredWidth(kUnlimited)
    , m_maxTextSize(kUnlimited, kUnlimited)
{
    // Entries start without a value, which is different from holding an empty map.
    m_textAttributes.resize(size_t(text.size()));
}

KRCoachMarkHint::~KRCoachMarkHint() = default;

void KRCoachMarkHint::setPreferredWidth(double width)
{
    if (width <= m_maxTextSize.width())
        m_preferredWidth = width;
}

void KRCoachMarkHint::setMaxTextSize(const QSizeF &size)
{
    m_maxTextSize = size;
    // Only ever lowers the width: after a limit of 200, raising it to 300 leaves the preferred
    // width at 200.
    if (m_preferredWidth > size.width())
        m_preferredWidth = size.width();
}

void KRCoachMarkHint::setTextAttributes(const QVariantMap &attributes, int index)
{
    if (index < 0 || size_t(index) >= m_textAttributes.size())
        return;
    m_textAttributes[size_t(index)] = attributes;
}

std::optional<QVariantMap> KRCoachMarkHint::textAttributesForHintStingAtIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_textAttributes.size())
        return std::nullopt;
    return m_textAttributes[size_t(index)];
}
