/*
 * Styles a table cell with a title and places the subclass's segmented control as its accessory,
 * then passes value changes on to an optional delegate.
 */
#include "KRSegmentedControlCellBase.h"

#include "KRSegmentedControl.h"

#include "MPUIManager.h"
#include "platform/ui/Label.h"

KRSegmentedControlCellBase::KRSegmentedControlCellBase(const QString &reuseIdentifier)
    : KRTableViewCell(Style::Default, reuseIdentifier)
{ }

void KRSegmentedControlCellBase::setupCell()
{
    // The control comes from a virtual call, which during this base's own constructor would still
    // give null.
    if (KRSegmentedControl *control = segmentedControl())
        setAccessoryView(control);
    textLabel()->setFont(UIBuilderOrPlain(this)->boldDefaultFontOfSize(16));
    textLabel()->setBackgroundColor(Qt::transparent);
    textLabel()->setTextColor(Qt::black);
    setSelectionStyle(SelectionStyle::None);
    // Runs last, when the control is already in place to be updated.
    update();
}

QString KRSegmentedControlCellBase::titleText() const
{
    return textLabel()->text();
}

void KRSegmentedControlCellBase::setTitleText(const QString &text)
{
    textLabel()->setText(text);
}

void KRSegmentedControlCellBase::notifydidChangeValue(qint64 value, qint64 oldValue)
{
    if (m_delegate)
        m_delegate->segmentedControllCellDidChangeValue(this, value, oldValue);
}
