/*
 * Implements the rows of a page-range list: choice rows with a checkmark, and the picker rows that
 * two of them present. Selecting a choice row with a picker asks the delegate to show that picker,
 * and deselecting it asks the delegate to hide it. A choice row holds no range itself but forwards
 * reads and writes to its picker. User changes in a picker go to the picker's own delegate, while
 * ranges set from code are stored without a notification. Ranges passed between rows are 0-based
 * page indexes, and page numbers starting at 1 appear just in what the user sees or types.
 */
#include "KRPageRangeSectionElement.h"

#include "KRPageRangeValues.h"

#include "Sources/ui/KRTableViewCell.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

void KRPageRangeSectionElement::setSelected(bool selected)
{
    // Setting the same state again must not present or hide the picker a second time.
    if (selected == m_selected)
        return;
    // Stored before the delegate is called, so a delegate that asks isSelected() sees the new
    // state.
    m_selected = selected;
    const auto picker = elementToPresent();
    // Rows without a picker, such as the all-pages row, change their flag without telling the
    // delegate.
    if (picker && m_delegate) {
        if (selected)
            m_delegate->pageRangeSectionElementShouldPresentElement(this, picker);
        else
            m_delegate->pageRangeSectionElementShouldHideElement(this, picker);
    }
}

bool KRPageRangeSectionElement::canSelectCellInTableView(platform::ui::TableView *)
{
    // With a page count of 0 there is nothing to choose; the all-pages row overrides this and
    // stays selectable.
    return m_maxRange.length > 0;
}

// Picker rows override this with their own value; a choice row that has no picker and no override
// gives an empty range.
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

platform::ui::TableViewCell *KRPageRangeTextSectionElement::cell()
{
    // The qualified call reads the cell stored by the base. An unqualified cell() would come back
    // to this method and recurse without end.
    if (!KRPageRangeSectionElement::cell()) {
        auto *cell = new KRTableViewCell(platform::ui::TableViewCell::Style::Default);
        cell->textLabel()->setText(m_text);
        setCell(cell);
    }
    return KRPageRangeSectionElement::cell();
}

void KRPageRangeTextSectionElement::updateAnimated(bool)
{
    platform::ui::TableViewCell *row = cell();
    // Builds the row first if needed, then derives both checkmark and colour from the current
    // state. No table view is at hand, so null is passed; the overrides for the text rows do not
    // look at it. The all-pages row therefore stays black even when the page count is 0.
    row->setAccessoryType(isSelected() ? platform::ui::TableViewCell::AccessoryType::Checkmark
                                       : platform::ui::TableViewCell::AccessoryType::None);
    row->textLabel()->setTextColor(canSelectCellInTableView(nullptr) ? QColor(Qt::black) : QColor(Qt::lightGray));
}

KRPageRangeAllPagesSectionElement::KRPageRangeAllPagesSectionElement(const GBRange &maxRange)
    : KRPageRangeTextSectionElement(maxRange, QStringLiteral("cAllPages"))
{ }

KRPageRangeSinglePagePickerSectionElement::~KRPageRangeSinglePagePickerSectionElement()
{
    // The wheel may outlive this element, and it was given this object as data source and
    // delegate, so both links are cut. m_picker is a QPointer and reads as null if the wheel was
    // destroyed first.
    if (m_picker) {
        m_picker->setDataSource(nullptr);
        m_picker->setDelegate(nullptr);
    }
}

platform::ui::PickerView *KRPageRangeSinglePagePickerSectionElement::singlePagePickerView()
{
    if (!m_picker) {
        auto *picker = new platform::ui::PickerView();
        // The fitted height set here matters later: cell() and updateAnimated() keep it while
        // changing the width, and cellHeightInTableView() reports it as the row height.
        picker->setFrame(QRectF(QPointF(), picker->sizeThatFits(QSizeF())));
        picker->setAutoresizingMask(platform::ui::FlexibleWidth);
        picker->setShowsSelectionIndicator(true);
        picker->setDataSource(this);
        picker->setDelegate(this);
        // Comes after the data source is set, so the wheel has rows to select from. It also shows
        // a page that was set before the wheel existed.
        picker->selectRow(int(m_selectedRow), 0, false);
        m_picker = picker;
    }
    return m_picker;
}

platform::ui::TableViewCell *KRPageRangeSinglePagePickerSectionElement::cell()
{
    if (!KRPageRangeSectionElement::cell()) {
        auto *cell = new KRTableViewCell(platform::ui::TableViewCell::Style::Default);
        cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::None);
        // The wheel is placed inside the cell's content view before the cell is stored, so a
        // stored cell already has its wheel.
        platform::ui::PickerView *picker = singlePagePickerView();
        picker->setFrame(QRectF(0, 0, cell->contentView()->bounds().width(), picker->frame().height()));
        cell->contentView()->addSubview(picker);
        setCell(cell);
    }
    return KRPageRangeSectionElement::cell();
}

void KRPageRangeSinglePagePickerSectionElement::updateAnimated(bool)
{
    platform::ui::TableViewCell *row = cell();
    platform::ui::PickerView *picker = singlePagePickerView();
    // The wheel spans the cell's content width.
    picker->setFrame(QRectF(0, 0, row->contentView()->bounds().width(), picker->frame().height()));
    picker->selectRow(int(m_selectedRow), 0, false);
}

qreal KRPageRangeSinglePagePickerSectionElement::cellHeightInTableView(platform::ui::TableView *)
{
    // Builds the wheel if necessary but not the cell, so a height can be asked for before the row
    // is shown.
    return singlePagePickerView()->frame().height();
}

void KRPageRangeSinglePagePickerSectionElement::setSelectedRange(const GBRange &range)
{
    const GBRange max = maxRange();
    // Accepts exactly one page inside the allowed range and silently ignores anything else. With
    // 10 pages (location 0, length 10), {9, 1} passes because 9 + 1 <= 10, while {2, 3} is refused
    // for its length. The location serves directly as the wheel row because the allowed range
    // starts at index 0.
    if (range.location >= max.location && range.location + range.length <= max.location + max.length
        && range.length == 1) {
        m_selectedRow = range.location;
        if (m_picker)
            m_picker->selectRow(int(m_selectedRow), 0, true);
    }
}

void KRPageRangeSinglePagePickerSectionElement::didSelectRow(quint64 row)
{
    // A negative row from the wheel turns into a huge unsigned number in the cast and is rejected
    // here too.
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

KRPageRangeMultiplePagesPickerSectionElement::~KRPageRangeMultiplePagesPickerSectionElement()
{
    // Uses the stored cell, since the plain cell() would build a new one during destruction. The
    // cell may still be on screen, so it must not keep a pointer to this element.
    if (auto *range = static_cast<KREditRangeCell *>(KRPageRangeSectionElement::cell()))
        range->setDelegate(nullptr);
}

platform::ui::TableViewCell *KRPageRangeMultiplePagesPickerSectionElement::cell()
{
    if (!KRPageRangeSectionElement::cell()) {
        auto *range = new KREditRangeCell(platform::ui::TableViewCell::Style::Default);
        range->setLabelText(platform::localizedString(QStringLiteral("cToLowerCase")));
        range->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::None);
        range->setMaxRange(pageNumberRange());
        range->setRange(pageNumberRange());
        // Attached after the range is set, so callbacks during setMaxRange() and setRange() cannot
        // replace the texts kept here.
        range->setDelegate(this);
        // Must precede updateAnimated(), which reaches the cell through cell(); with nothing
        // stored yet, that would build another cell and recurse. The update then replaces the full
        // range with the kept texts, which may have been set before the cell existed.
        setCell(range);
        updateAnimated(false);
    }
    return KRPageRangeSectionElement::cell();
}

void KRPageRangeMultiplePagesPickerSectionElement::updateAnimated(bool)
{
    KREditRangeCell *range = editRangeCell();
    // Only what changed: putting the same text back would move the caret of a field being edited.
    if (range->rangeBeginValueTextField()->text() != m_firstText)
        range->rangeBeginValueTextField()->setText(m_firstText);
    if (range->rangeEndValueTextField()->text() != m_lastText)
        range->rangeEndValueTextField()->setText(m_lastText);
}

void KRPageRangeMultiplePagesPickerSectionElement::editRangeCellDidBeginEditing(KREditRangeCell *)
{
    notifyDelegateDidBecomeFirstResponder();
}

void KRPageRangeMultiplePagesPickerSectionElement::editRangeCellDidChangeRange(KREditRangeCell *range)
{
    // The texts are kept as typed, even if they do not form a range; they are interpreted when
    // selectedRange() is called.
    setTexts(range->rangeBeginValueTextField()->text(), range->rangeEndValueTextField()->text());
}

GBRange KRPageRangeMultiplePagesPickerSectionElement::selectedRange()
{
    GBRange range = KRPageRangeValues::rangeFromFields(m_firstText, m_lastText, pageNumberRange());
    // Turns page numbers back into indexes, so {3, 3} becomes {2, 3}. A length of 0 means there is
    // no usable range, and its location is left alone because subtracting 1 from an unsigned 0
    // would wrap.
    if (range.length != 0)
        range.location -= 1;
    return range;
}

void KRPageRangeMultiplePagesPickerSectionElement::setSelectedRange(const GBRange &range)
{
    // Moves from indexes to page numbers before making the texts: {2, 3} is handed over as {3, 3},
    // pages 3 to 5.
    const auto texts = KRPageRangeValues::fieldsForRange({ range.location + 1, range.length }, pageNumberRange());
    m_firstText = texts.first;
    m_lastText = texts.second;
    // Without a cell the texts simply wait for cell() to show them; calling updateAnimated() now
    // would build the cell early.
    if (KRPageRangeSectionElement::cell())
        updateAnimated(false);
}

void KRPageRangeMultiplePagesPickerSectionElement::setTexts(const QString &first, const QString &last)
{
    m_firstText = first;
    m_lastText = last;
    // Sent for whatever was typed, so a listener should be ready for selectedRange() to have
    // length 0.
    notifyDelegateDidChangeRange();
}

KRPageRangeSinglePageSectionElement::KRPageRangeSinglePageSectionElement(const GBRange &maxRange)
    : KRPageRangeTextSectionElement(maxRange, QStringLiteral("cSinglePage"))
{ }

std::shared_ptr<KRPageRangeSectionElement> KRPageRangeSinglePageSectionElement::elementToPresent()
{
    // Made once and kept, so the chosen page survives hiding and showing the picker, and the
    // delegate is asked to hide the same object it presented. A new picker starts at row 0, page
    // 1.
    if (!m_picker)
        m_picker = std::make_shared<KRPageRangeSinglePagePickerSectionElement>(maxRange());
    return m_picker;
}

KRPageRangeMultiplePagesSectionElement::KRPageRangeMultiplePagesSectionElement(const GBRange &maxRange)
    : KRPageRangeTextSectionElement(maxRange, QStringLiteral("cMultiplePages"))
{ }

std::shared_ptr<KRPageRangeSectionElement> KRPageRangeMultiplePagesSectionElement::elementToPresent()
{
    // Kept for the life of this row, so typed texts are still there when the row is selected
    // again.
    if (!m_picker)
        m_picker = std::make_shared<KRPageRangeMultiplePagesPickerSectionElement>(maxRange());
    return m_picker;
}
