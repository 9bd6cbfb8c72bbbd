/*
 * Declares the table section for choosing pages and the delegate that hears about its changes. The
 * section owns the row elements, listens to them as their delegate and passes focus and range
 * changes on.
 */
#pragma once

#include "KRPageRangeSectionElement.h"

#include "Sources/ui/KRElementsTableViewSection.h"

class KRPageRangeTableViewSection;

// Both calls have empty defaults, so a delegate overrides just what it needs.
class KRPageRangeTableViewSectionDelegate : public KRTableViewSectionDelegate
{
public:
    // The row counts the pickers shown above it as well as the choices.
    virtual void pageRangeTableViewSectionDidBecomeFirstResponder(KRPageRangeTableViewSection *, quint64 /*row*/) { }
    virtual void pageRangeTableViewSectionDidChangeRange(KRPageRangeTableViewSection *) { }
};

// All pages, a single page or a run of pages, with the picker of the chosen row below it.
class KRPageRangeTableViewSection : public KRElementsTableViewSection, public KRPageRangeSectionElementDelegate
{
    Q_OBJECT

public:
    KRPageRangeTableViewSection(const GBRange &maxRange, const GBRange &initialRange);
    ~KRPageRangeTableViewSection() override;

    QList<std::shared_ptr<KRTableViewSectionElement>> elements() const override;
    QList<std::shared_ptr<KRPageRangeSectionElement>> pageRangeElements() const { return m_elements; }
    GBRange maxRange() const { return m_maxRange; }
    // The range of the selected element, or a default GBRange when none is selected.
    GBRange selectedRange() const;
    std::shared_ptr<KRPageRangeSectionElement> selectedElement() const { return m_selectedElement; }
    // Deselects the previous element first and then notifies the delegate; null clears the
    // selection.
    void setSelectedElement(const std::shared_ptr<KRPageRangeSectionElement> &element);
    // Selects the element of that row when it is a choice row that can be selected.
    void updateWithRowSelected(quint64 row);
    KRPageRangeTableViewSectionDelegate *pageRangeDelegate() const;

    void pageRangeSectionElementDidBecomeFirstResponder(KRPageRangeSectionElement *element) override;
    void pageRangeSectionElementShouldPresentElement(
        KRPageRangeSectionElement *element, const std::shared_ptr<KRPageRangeSectionElement> &picker) override;
    void pageRangeSectionElementShouldHideElement(
        KRPageRangeSectionElement *element, const std::shared_ptr<KRPageRangeSectionElement> &picker) override;
    void pageRangeSectionElementDidChangeRange(KRPageRangeSectionElement *element) override;

private:
    GBRange m_maxRange;
    // The rows in display order, with any presented picker directly after its owner.
    QList<std::shared_ptr<KRPageRangeSectionElement>> m_elements;
    std::shared_ptr<KRPageRangeSectionElement> m_selectedElement;
};
