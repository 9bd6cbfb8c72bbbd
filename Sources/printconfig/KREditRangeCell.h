#pragma once

#include "Spoolcraft/PrintService/core/GBRange.h"

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

#include <QtCore/QPointer>

namespace platform::ui {
class Label;
class Toolbar;
} // namespace platform::ui

class KREditRangeCell;

class KREditRangeCellDelegate
{
public:
    virtual ~KREditRangeCellDelegate() = default;
    virtual void editRangeCellDidBeginEditing(KREditRangeCell *) { }
    virtual void editRangeCellDidChangeRange(KREditRangeCell *) { }
};

// A first and a last page number typed into two number fields with a label between them, and a
// previous/next/Done bar above the keyboard while either is edited. Page numbers count from 1.
class KREditRangeCell : public platform::ui::TableViewCell, public platform::ui::TextFieldDelegate
{
    Q_OBJECT

public:
    explicit KREditRangeCell(Style style = Style::Default, const QString &reuseIdentifier = QString());
    ~KREditRangeCell() override;

    KREditRangeCellDelegate *delegate() const { return m_delegate; }
    void setDelegate(KREditRangeCellDelegate *delegate) { m_delegate = delegate; }
    platform::ui::TextField *rangeBeginValueTextField() const { return m_beginField; }
    platform::ui::TextField *rangeEndValueTextField() const { return m_endField; }
    platform::ui::Label *rangeLabel() const { return m_label; }
    // Made on first use.
    platform::ui::Toolbar *accessoryToolbar();
    platform::ui::View *segmentedControl();

    // Location 1, length the page count.
    GBRange maxRange() const { return m_maxRange; }
    void setMaxRange(const GBRange &range) { m_maxRange = range; }
    QString labelText() const;
    // A null text is ignored.
    void setLabelText(const QString &text);
    // From the fields: location the first page number, length the number of pages; (0, 0) when not valid.
    GBRange range() const;
    // A valid range fills both fields, any other empties them.
    void setRange(const GBRange &range);
    bool isRangeValid(const GBRange &range) const;

    // The first-page field starts editing.
    bool becomeFirstResponder();
    void layoutSubviews() override;

    void done();
    void segmentedControlTap();
    void showInvalidRangeAlert();

    std::optional<bool> textFieldShouldChangeCharacters(
        platform::ui::TextField *field, int location, int length, const QString &replacement) override;
    void textFieldDidBeginEditing(platform::ui::TextField *field) override;
    std::optional<bool> textFieldShouldReturn(platform::ui::TextField *field) override;

private:
    void setupValueTextField(platform::ui::TextField *field);
    void setupTextLabel();
    void notifyRangeChange();
    void setSegmentEnabled(bool enabled, int segment);

    KREditRangeCellDelegate *m_delegate = nullptr;
    platform::ui::TextField *m_beginField = nullptr;
    platform::ui::TextField *m_endField = nullptr;
    platform::ui::Label *m_label = nullptr;
    QPointer<platform::ui::Toolbar> m_toolbar;
    QPointer<platform::ui::View> m_segmentedControl;
    GBRange m_maxRange;
};
