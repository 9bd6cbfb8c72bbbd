/*
 * Lets the user type one page number next to a caption. The selection goes into the field through
 * update(), and the typed number comes back through textFieldDidEndEditing(), which hands it to
 * setValue(). The control is the field's delegate, and the return key takes the same way by giving
 * up the focus.
 */
#include "KRPageRangeSingleSelectionTypeControl.h"

#include "KRPageRangeSelectionGeometry.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

KRPageRangeSingleSelectionTypeControl::KRPageRangeSingleSelectionTypeControl(const GBRange &maxRange)
    : KRPageRangeSelectionTypeControl(maxRange)
{
    setup();
}

void KRPageRangeSingleSelectionTypeControl::setup()
{
    // The qualified name is needed: a plain label() here would be this class's getter, which still
    // returns null. The same goes for textField() below.
    m_label = KRPageRangeSelectionTypeControl::label();
    m_label->setText(platform::localizedString(QStringLiteral("cPageSingle")));
    addSubview(m_label);
    m_textField = KRPageRangeSelectionTypeControl::textField();
    m_textField->setDelegate(this);
    addSubview(m_textField);
}

QList<View *> KRPageRangeSingleSelectionTypeControl::rowItems() const
{
    return { m_label, m_textField };
}

QList<TextField *> KRPageRangeSingleSelectionTypeControl::textFields() const
{
    return { m_textField };
}

void KRPageRangeSingleSelectionTypeControl::update()
{
    // Needs the field, so setup() must have run before the first update.
    m_textField->setText(QString::number(selectedRange().location));
}

std::optional<bool> KRPageRangeSingleSelectionTypeControl::textFieldShouldReturn(TextField *field)
{
    // Giving up the focus ends the editing, and that is what commits the number.
    field->resignFirstResponder();
    return false;
}

void KRPageRangeSingleSelectionTypeControl::textFieldDidEndEditing(TextField *field)
{
    setValue(KRPageRangeSelectionGeometry::integerValue(field->text()));
}
