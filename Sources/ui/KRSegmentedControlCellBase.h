#pragma once

#include "KRTableViewCell.h"

class KRSegmentedControl;
class KRSegmentedControlCellBase;

class KRSegmentedControlCellDelegate
{
public:
    virtual ~KRSegmentedControlCellDelegate() = default;
    virtual void segmentedControllCellDidChangeValue(
        KRSegmentedControlCellBase *, qint64 /*value*/, qint64 /*oldValue*/)
    { }
};

// A title with a segmented control as the accessory; the subclass supplies the control. Subclasses
// call setupCell() at the end of their constructor, once their control can be made.
class KRSegmentedControlCellBase : public KRTableViewCell
{
    Q_OBJECT

public:
    explicit KRSegmentedControlCellBase(const QString &reuseIdentifier = QString());

    QString titleText() const;
    void setTitleText(const QString &text);
    // Null in the base.
    virtual KRSegmentedControl *segmentedControl() { return nullptr; }
    // Brings the control up to date; empty in the base.
    virtual void update() { }
    void notifydidChangeValue(qint64 value, qint64 oldValue);

    KRSegmentedControlCellDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRSegmentedControlCellDelegate *delegate) { m_delegate = delegate; }

protected:
    void setupCell();

private:
    KRSegmentedControlCellDelegate *m_delegate = nullptr;
};
