#pragma once

#include "KREditRangeCell.h"

#include "Sources/ui/KRTableViewSectionElement.h"
#include "Spoolcraft/PrintService/core/GBRange.h"

#include "platform/ui/PickerView.h"

#include <memory>

class KRPageRangeSectionElement;

class KRPageRangeSectionElementDelegate
{
public:
    virtual ~KRPageRangeSectionElementDelegate() = default;
    virtual void pageRangeSectionElementDidBecomeFirstResponder(KRPageRangeSectionElement *) { }
    virtual void pageRangeSectionElementShouldPresentElement(
        KRPageRangeSectionElement *, const std::shared_ptr<KRPageRangeSectionElement> &)
    { }
    virtual void pageRangeSectionElementShouldHideElement(
        KRPageRangeSectionElement *, const std::shared_ptr<KRPageRangeSectionElement> &)
    { }
    virtual void pageRangeSectionElementDidChangeRange(KRPageRangeSectionElement *) { }
};

// A row of the page-range list. maxRange holds page indexes: location 0, length the page count. A choice row may
// present a picker row below itself while it is selected.
class KRPageRangeSectionElement : public KRTableViewSectionElement
{
public:
    explicit KRPageRangeSectionElement(const GBRange &maxRange)
        : m_maxRange(maxRange)
    { }

    GBRange maxRange() const { return m_maxRange; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    KRPageRangeSectionElementDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPageRangeSectionElementDelegate *delegate) { m_delegate = delegate; }

    // Null in the base.
    virtual std::shared_ptr<KRPageRangeSectionElement> elementToPresent() { return nullptr; }
    bool canSelectCellInTableView(platform::ui::TableView *tableView) override;
    // Passed to the presented row.
    virtual GBRange selectedRange();
    virtual void setSelectedRange(const GBRange &range);

protected:
    void notifyDelegateDidBecomeFirstResponder();
    void notifyDelegateDidChangeRange();

private:
    GBRange m_maxRange;
    bool m_selected = false;
    KRPageRangeSectionElementDelegate *m_delegate = nullptr;
};

// A choice row showing its text with a checkmark while selected.
class KRPageRangeTextSectionElement : public KRPageRangeSectionElement
{
public:
    KRPageRangeTextSectionElement(const GBRange &maxRange, const QString &textKey);
    QString text() const { return m_text; }
    // The text with a checkmark while selected; light grey while it cannot be chosen.
    platform::ui::TableViewCell *cell() override;
    void updateAnimated(bool animated) override;

private:
    QString m_text;
};

class KRPageRangeAllPagesSectionElement : public KRPageRangeTextSectionElement
{
public:
    explicit KRPageRangeAllPagesSectionElement(const GBRange &maxRange);
    bool canSelectCellInTableView(platform::ui::TableView *) override { return true; }
    GBRange selectedRange() override { return maxRange(); }
};

// The wheel of single pages; the selected row is the page index.
class KRPageRangeSinglePagePickerSectionElement : public KRPageRangeSectionElement,
                                                  public platform::ui::PickerViewDataSource,
                                                  public platform::ui::PickerViewDelegate
{
public:
    using KRPageRangeSectionElement::KRPageRangeSectionElement;
    ~KRPageRangeSinglePagePickerSectionElement() override;
    bool canSelectCellInTableView(platform::ui::TableView *) override { return false; }
    // Made on first use; its cell has no selection style and is as high as the wheel.
    platform::ui::PickerView *singlePagePickerView();
    platform::ui::TableViewCell *cell() override;
    void updateAnimated(bool animated) override;
    qreal cellHeightInTableView(platform::ui::TableView *tableView) override;
    int numberOfComponentsInPickerView(platform::ui::PickerView *) override { return 1; }
    int numberOfRowsInComponent(platform::ui::PickerView *, int) override { return int(numberOfRows()); }
    std::optional<QString> titleForRow(platform::ui::PickerView *, int row, int) override
    {
        return titleForRow(quint64(row));
    }
    void didSelectRow(platform::ui::PickerView *, int row, int) override { didSelectRow(quint64(row)); }
    GBRange selectedRange() override { return { m_selectedRow, 1 }; }
    void setSelectedRange(const GBRange &range) override;
    quint64 numberOfRows() const { return maxRange().length; }
    static QString titleForRow(quint64 row) { return QString::number(row + 1); }
    // Turning the wheel.
    void didSelectRow(quint64 row);

private:
    quint64 m_selectedRow = 0;
    QPointer<platform::ui::PickerView> m_picker;
};

// The first and last page typed as page numbers.
class KRPageRangeMultiplePagesPickerSectionElement : public KRPageRangeSectionElement, public KREditRangeCellDelegate
{
public:
    explicit KRPageRangeMultiplePagesPickerSectionElement(const GBRange &maxRange);
    ~KRPageRangeMultiplePagesPickerSectionElement() override;
    bool canSelectCellInTableView(platform::ui::TableView *) override { return false; }
    // A range cell from 1 to the page count labelled "to"; it shows the texts kept here.
    platform::ui::TableViewCell *cell() override;
    KREditRangeCell *editRangeCell() { return static_cast<KREditRangeCell *>(cell()); }
    void updateAnimated(bool animated) override;
    void editRangeCellDidBeginEditing(KREditRangeCell *) override;
    void editRangeCellDidChangeRange(KREditRangeCell *cell) override;
    GBRange selectedRange() override;
    void setSelectedRange(const GBRange &range) override;
    QString firstText() const { return m_firstText; }
    QString lastText() const { return m_lastText; }
    // A field's text changed.
    void setTexts(const QString &first, const QString &last);

private:
    GBRange pageNumberRange() const { return { maxRange().location + 1, maxRange().length }; }
    QString m_firstText;
    QString m_lastText;
};

class KRPageRangeSinglePageSectionElement : public KRPageRangeTextSectionElement
{
public:
    explicit KRPageRangeSinglePageSectionElement(const GBRange &maxRange);
    std::shared_ptr<KRPageRangeSectionElement> elementToPresent() override;

private:
    std::shared_ptr<KRPageRangeSinglePagePickerSectionElement> m_picker;
};

class KRPageRangeMultiplePagesSectionElement : public KRPageRangeTextSectionElement
{
public:
    explicit KRPageRangeMultiplePagesSectionElement(const GBRange &maxRange);
    std::shared_ptr<KRPageRangeSectionElement> elementToPresent() override;

private:
    std::shared_ptr<KRPageRangeMultiplePagesPickerSectionElement> m_picker;
};
