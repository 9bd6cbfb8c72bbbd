#include "KRPageRangeSectionElement.h"

#include "KRPageRangeValues.h"

#include "platform/Bundle.h"

void KRPageRangeSectionElement::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    const auto picker = elementToPresent();
    if (picker && m_delegate) {
        if (selected)
            m_delegate->pageRangeSectionElementShouldPresentElement(this, picker);
        else
            m_delegate->pageRangeSectionElementShouldHideElement(this, picker);
    }
}

bool KRPageRangeSectionElement::canSelectCellInTableView(platform::ui::TableView *)
{
    return m_maxRange.length > 0;
}

GBRange KRPageRangeSectionElement::selectedRange()
{
    const auto picker = elementToPresent();
    return picker ? picker->selectedRange() : GBRange {};
}

void KRPageRangeSectionElement::setSelectedRange(const GBRange &range)
{
    if (const auto picker = elementToPresent())
        picker->setSelectedRange(range);
}

void KRPageRangeSectionElement::notifyDelegateDidBecomeFirstResponder()
{
    if (m_delegate)
        m_delegate->pageRangeSectionElementDidBecomeFirstResponder(this);
}

void KRPageRangeSectionElement::notifyDelegateDidChangeRange()
{
    if (m_delegate)
        m_delegate->pageRangeSectionElementDidChangeRange(this);
}

KRPageRangeTextSectionElement::KRPageRangeTextSectionElement(const GBRange &maxRange, const QString &textKey)
    : KRPageRangeSectionElement(maxRange)
    , m_text(platform::localizedString(textKey))
{ }

KRPageRangeAllPagesSectionElement::KRPageRangeAllPagesSectionElement(const GBRange &maxRange)
    : KRPageRangeTextSectionElement(maxRange, QStringLiteral("cAllPages"))
{ }

void KRPageRangeSinglePagePickerSectionElement::setSelectedRange(const GBRange &range)
{
    const GBRange max = maxRange();
    if (range.location >= max.location && range.location + range.length <= max.location + max.length
        && range.length == 1)
        m_selectedRow = range.location;
}

void KRPageRangeSinglePagePickerSectionElement::didSelectRow(quint64 row)
{
    if (row >= numberOfRows())
        return;
    m_selectedRow = row;
    notifyDelegateDidChangeRange();
}

KRPageRangeMultiplePagesPickerSectionElement::KRPageRangeMultiplePagesPickerSectionElement(const GBRange &maxRange)
    : KRPageRangeSectionElement(maxRange)
{
    // Opens on all pages.
    const auto texts = KRPageRangeValues::fieldsForRange(pageNumberRange(), pageNumberRange());
    m_firstText = texts.first;
    m_lastText = texts.second;
}

GBRange KRPageRangeMultiplePagesPickerSectionElement::selectedRange()
{
    GBRange range = KRPageRangeValues::rangeFromFields(m_firstText, m_lastText, pageNumberRange());
    if (range.length != 0)
        range.location -= 1;
    return range;
}

void KRPageRangeMultiplePagesPickerSectionElement::setSelectedRange(const GBRange &range)
{
    const auto texts = KRPageRangeValues::fieldsForRange({ range.location + 1, range.length }, pageNumberRange());
    m_firstText = texts.first;
    m_lastText = texts.second;
}

void KRPageRangeMultiplePagesPickerSectionElement::setTexts(const QString &first, const QString &last)
{
    m_firstText = first;
    m_lastText = last;
    notifyDelegateDidChangeRange();
}

KRPageRangeSinglePageSectionElement::KRPageRangeSinglePageSectionElement(const GBRange &maxRange)
    : KRPageRangeTextSectionElement(maxRange, QStringLiteral("cSinglePage"))
{ }

std::shared_ptr<KRPageRangeSectionElement> KRPageRangeSinglePageSectionElement::elementToPresent()
{
    if (!m_picker)
        m_picker = std::make_shared<KRPageRangeSinglePagePickerSectionElement>(maxRange());
    return m_picker;
}

KRPageRangeMultiplePagesSectionElement::KRPageRangeMultiplePagesSectionElement(const GBRange &maxRange)
    : KRPageRangeTextSectionElement(maxRange, QStringLiteral("cMultiplePages"))
{ }

std::shared_ptr<KRPageRangeSectionElement> KRPageRangeMultiplePagesSectionElement::elementToPresent()
{
    if (!m_picker)
        m_picker = std::make_shared<KRPageRangeMultiplePagesPickerSectionElement>(maxRange());
    return m_picker;
}
