#pragma once

#include "KRiPadPrintConfigurationDetailsViewController.h"

#include "Spoolcraft/PrintService/core/GBRange.h"

class KRPageRangeSelectionControl;
class KRPageRangeSelectionTouchControll;
class KRPageRangeSelectionTypeControl;

// The page-range details over the tablet preview: a type control above a touch control, both editing the print
// info's page range and kept in step. The controls count pages from 1 (first page and last minus first); the
// print info keeps a 0-based first page and a count.
class KRPrintConfigurationPageRangeViewController : public KRiPadPrintConfigurationDetailsViewController
{
    Q_OBJECT

public:
    using KRiPadPrintConfigurationDetailsViewController::KRiPadPrintConfigurationDetailsViewController;

    KRPageRangeSelectionTouchControll *touchPageSelectionControll() const { return m_touchPageSelectionControll; }
    // The control takes the old one's place in the view and its action.
    void setTouchPageSelectionControll(KRPageRangeSelectionTouchControll *control);
    KRPageRangeSelectionTypeControl *typePageSelectionControll() const { return m_typePageSelectionControll; }
    void setTypePageSelectionControll(KRPageRangeSelectionTypeControl *control);

    // Pages 1 to the document's page count.
    GBRange maxRange() const;
    GBRange selectedRange() const;
    // Into the print info, which keeps only a range inside the document.
    void setSelectedRange(const GBRange &range);

    void viewWillAppear(bool animated) override;
    // Both controls take the allowed range and the print info's selection, then the views are placed again.
    void update() override;
    void layoutViews() override;
    // The action of both controls.
    void selectedRangeDidChange(KRPageRangeSelectionControl *control);

private:
    // Swaps one control for another in the view, moving the action; answers the new action's id.
    int replaceControl(KRPageRangeSelectionControl *old, KRPageRangeSelectionControl *control, int oldTarget);

    KRPageRangeSelectionTouchControll *m_touchPageSelectionControll = nullptr;
    KRPageRangeSelectionTypeControl *m_typePageSelectionControll = nullptr;
    int m_touchTarget = 0;
    int m_typeTarget = 0;
};

// One page: the print info is narrowed to its first page at once.
class KRPrintConfigurationSinglePageRangeViewController : public KRPrintConfigurationPageRangeViewController
{
    Q_OBJECT

public:
    explicit KRPrintConfigurationSinglePageRangeViewController(const std::shared_ptr<GBPrintInfo> &printInfo);
    void viewDidLoad() override;
};

// A run of pages; "All Pages" stands in place of the number fields while every page is chosen.
class KRPrintConfigurationMultiplePageRangeViewController : public KRPrintConfigurationPageRangeViewController
{
    Q_OBJECT

public:
    using KRPrintConfigurationPageRangeViewController::KRPrintConfigurationPageRangeViewController;

    void viewDidLoad() override;
    void layoutViews() override;
    platform::ui::Label *allPagesLabel() const { return m_allPagesLabel; }

private:
    platform::ui::Label *m_allPagesLabel = nullptr;
};
