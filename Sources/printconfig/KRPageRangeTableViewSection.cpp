/*
 * Keeps the choice rows of the page-range screen, exactly one of them normally selected, and
 * inserts or removes picker rows at the request of the elements. The elements report to the
 * section as their delegate; the section turns their calls into row numbers, reloads and range
 * changes for its own delegate. Row numbers are positions in m_elements, so an inserted picker
 * shifts the rows after it.
 */
#include "KRPageRangeTableViewSection.h"

#include "KRPageRangeValues.h"

KRPageRangeTableViewSection::KRPageRangeTableViewSection(const GBRange &maxRange, const GBRange &initialRange)
    : m_maxRange(maxRange)
{
    m_elements << std::make_shared<KRPageRangeAllPagesSectionElement>(maxRange)
               << std::make_shared<KRPageRangeSinglePageSectionElement>(maxRange)
               << std::make_shared<KRPageRangeMultiplePagesSectionElement>(maxRange);
    for (const auto &element : m_elements)
        element->setDelegate(this);
    const auto choice = KRPageRangeValues::initialChoice(initialRange, maxRange);
    // The indexes rely on the order in which the three elements were added above. The result is a
    // copy of the shared pointer, so it stays valid if selecting the element changes the list.
    const auto initial = m_elements[choice == KRPageRangeValues::Choice::AllPages ? 0
            : choice == KRPageRangeValues::Choice::SinglePage                     ? 1
                                                                                  : 2];
    setSelectedElement(initial);
    initial->setSelectedRange(initialRange);
}

KRPageRangeTableViewSection::~KRPageRangeTableViewSection()
{
    // Elements are shared and can outlive the section, so their raw pointer back to it is cleared,
    // pickers included.
    for (const auto &element : m_elements)
        element->setDelegate(nullptr);
}

QList<std::shared_ptr<KRTableViewSectionElement>> KRPageRangeTableViewSection::elements() const
{
    QList<std::shared_ptr<KRTableViewSectionElement>> list;
    for (const auto &element : m_elements)
        list << element;
    return list;
}

GBRange KRPageRangeTableViewSection::selectedRange() const
{
    return m_selectedElement ? m_selectedElement->selectedRange() : GBRange {};
}

KRPageRangeTableViewSectionDelegate *KRPageRangeTableViewSection::pageRangeDelegate() const
{
    // Gives null when the delegate handles only the general section calls; callers then skip the
    // page-range notifications.
    return dynamic_cast<KRPageRangeTableViewSectionDelegate *>(delegate());
}

void KRPageRangeTableViewSection::setSelectedElement(const std::shared_ptr<KRPageRangeSectionElement> &element)
{
    // Choosing the selected element again sends no notification.
    if (element == m_selectedElement)
        return;
    if (m_selectedElement)
        m_selectedElement->setSelected(false);
    // Stored before setSelected(true), so a call back into the section during that step already
    // reads the new element's range.
    m_selectedElement = element;
    if (element)
        element->setSelected(true);
    if (auto *target = pageRangeDelegate())
        target->pageRangeTableViewSectionDidChangeRange(this);
}

void KRPageRangeTableViewSection::updateWithRowSelected(quint64 row)
{
    if (row >= quint64(m_elements.size()))
        return;
    // A copy rather than a reference, because selecting may insert or remove pickers in the list.
    const auto element = m_elements[qsizetype(row)];
    if (element->canSelectCellInTableView(nullptr))
        setSelectedElement(element);
}

void KRPageRangeTableViewSection::pageRangeSectionElementDidBecomeFirstResponder(KRPageRangeSectionElement *element)
{
    for (qsizetype i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i].get() == element) {
            if (auto *target = pageRangeDelegate())
                target->pageRangeTableViewSectionDidBecomeFirstResponder(this, quint64(i));
            return;
        }
    }
}

void KRPageRangeTableViewSection::pageRangeSectionElementShouldPresentElement(
    KRPageRangeSectionElement *element, const std::shared_ptr<KRPageRangeSectionElement> &picker)
{
    for (qsizetype i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i].get() == element) {
            // The picker goes directly below its owner: an owner in row 1 gets it in row 2, and
            // the former row 2 becomes row 3.
            m_elements.insert(i + 1, picker);
            picker->setDelegate(this);
            notifyDelegateNeedsReload();
            return;
        }
    }
}

void KRPageRangeTableViewSection::pageRangeSectionElementShouldHideElement(
    KRPageRangeSectionElement *, const std::shared_ptr<KRPageRangeSectionElement> &picker)
{
    picker->setDelegate(nullptr);
    // Reloads only when the picker was really in the list.
    if (m_elements.removeAll(picker) > 0)
        notifyDelegateNeedsReload();
}

void KRPageRangeTableViewSection::pageRangeSectionElementDidChangeRange(KRPageRangeSectionElement *)
{
    if (auto *target = pageRangeDelegate())
        target->pageRangeTableViewSectionDidChangeRange(this);
}
