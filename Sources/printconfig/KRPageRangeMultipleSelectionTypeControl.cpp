/*
 * Shows a range as a row of two labels and two number fields and reads typed numbers back.
 * update() fills the fields from selectedRange(), and a typed number is passed on when its field
 * ends editing, not at each keystroke.
 */
#include "KRPageRangeMultipleSelectionTypeControl.h"

#include "KRPageRangeSelectionGeometry.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

using namespace platform::ui;
namespace pageRangeGeometry = KRPageRangeSelectionGeometry;

KRPageRangeMultipleSelectionTypeControl::KRPageRangeMultipleSelectionTypeControl(const GBRange &maxRange)
    : KRPageRangeSelectionTypeControl(maxRange)
{
    // Called from this constructor because a virtual call made in the base constructor would not
    // reach this class.
    setup();
}

void KRPageRangeMultipleSelectionTypeControl::setup()
{
    m_fromLabel = KRPageRangeSelectionTypeControl::label();
    m_fromLabel->setText(platform::localizedString(QStringLiteral("cPageSingle")));
    m_minimumTextField = KRPageRangeSelectionTypeControl::textField();
    m_toLabel = KRPageRangeSelectionTypeControl::label();
    m_toLabel->setText(platform::localizedString(QStringLiteral("cToLowerCase")));
    m_maximumTextField = KRPageRangeSelectionTypeControl::textField();
    for (TextField *field : { m_minimumTextField, m_maximumTextField }) {
        field->setKeyboardType(TextField::KeyboardType::NumberPad);
        field->setDelegate(this);
    }
    // rowItems() returns the member pointers as they are, so the four views must all exist before
    // this loop.
    for (View *item : rowItems())
        addSubview(item);
}

QList<View *> KRPageRangeMultipleSelectionTypeControl::rowItems() const
{
    return { m_fromLabel, m_minimumTextField, m_toLabel, m_maximumTextField };
}

QList<TextField *> KRPageRangeMultipleSelectionTypeControl::textFields() const
{
    return { m_minimumTextField, m_maximumTextField };
}

void KRPageRangeMultipleSelectionTypeControl::update()
{
    const GBRange selected = selectedRange();
    m_minimumTextField->setText(QString::number(selected.location));
    // A range with location 3 and length 5 shows as 3 and 7.
    m_maximumTextField->setText(QString::number(pageRangeGeometry::lastValue(selected)));
}

std::optional<bool> KRPageRangeMultipleSelectionTypeControl::textFieldShouldReturn(TextField *field)
{
    // Giving up the focus ends editing, which is what passes the typed number on in
    // textFieldDidEndEditing(). Return in the first field then moves to the second; in the second
    // it just ends editing.
    field->resignFirstResponder();
    if (field == m_minimumTextField)
        m_maximumTextField->becomeFirstResponder();
    return false;
}

void KRPageRangeMultipleSelectionTypeControl::textFieldDidEndEditing(TextField *field)
{
    if (field == m_minimumTextField)
        setMinValue(pageRangeGeometry::integerValue(field->text()));
    else if (field == m_maximumTextField)
        setMaxValue(pageRangeGeometry::integerValue(field->text()));
}
