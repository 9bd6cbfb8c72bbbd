/*
 * Ties text-field rows to single fields of a mail account, in both directions. The cell is built
 * on first need, with the element as its delegate; updateAnimated() copies the account's value
 * into the text field, and an edit travels from the cell through editControlCellDidChangeValue()
 * into the account. The subclasses store the value first and call the base method second, so the
 * delegate hears of a change that the account already holds.
 */
#include "KREmailAccountEditSectionElement.h"

#include "platform/Bundle.h"

using platform::localizedString;

KREmailAccountEditSectionElement::~KREmailAccountEditSectionElement()
{
    // The cell can outlive the element or have another delegate by now, so only a link to this
    // element is cut.
    if (m_editCell && m_editCell->delegate() == this)
        m_editCell->setDelegate(nullptr);
}

platform::ui::TableViewCell *KREmailAccountEditSectionElement::cell()
{
    if (!m_editCell) {
        auto *made = new MPEditControlCell(QString(), keyboardType(), isSecureTextEntry());
        // Comes before set-up and update: the subclasses' updateAnimated() asks editControlCell()
        // for the cell, which has to find this one instead of building a second.
        setCell(made);
        setupEditControlCell(made);
        update();
    }
    return m_editCell;
}

// Passing null lets go of the current cell, and the next cell() call builds a new one.
void KREmailAccountEditSectionElement::setCell(MPEditControlCell *cell)
{
    if (m_editCell == cell)
        return;
    if (m_editCell && m_editCell->delegate() == this)
        m_editCell->setDelegate(nullptr);
    m_editCell = cell;
    if (cell)
        cell->setDelegate(this);
    KRTableViewSectionElement::setCell(cell);
}

void KREmailAccountEditSectionElement::setupEditControlCell(MPEditControlCell *cell)
{
    cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::None);
}

bool KREmailAccountEditSectionElement::isFirstResponder() const
{
    // Reads m_editCell directly, so that asking about the focus does not build a cell.
    return m_editCell && m_editCell->isFirstResponder();
}

bool KREmailAccountEditSectionElement::canBecomeFirstResponder() const
{
    // True even before a cell exists, since becomeFirstResponder() builds one through
    // editControlCell().
    return true;
}

void KREmailAccountEditSectionElement::resignFirstResponder()
{
    if (m_editCell)
        m_editCell->resignFirstResponder();
}

void KREmailAccountEditSectionElement::becomeFirstResponder()
{
    editControlCell()->becomeFirstResponder();
}

void KREmailAccountEditSectionElement::editControlCellWillReturn(MPEditControlCell *cell)
{
    // The field keeps the focus when the delegate refuses.
    if (askDelegateShouldResignFirstResponder())
        cell->valueTextField()->resignFirstResponder();
}

void KREmailAccountEditSectionElement::editControlCellDidBeginEditing(MPEditControlCell *)
{
    notifyDelegateDidBecomeFirstResponder();
}

void KREmailAccountEditSectionElement::editControlCellDidChangeValue(MPEditControlCell *, const QString &)
{
    // Passes false because the text field already shows what was typed.
    notifyDelegateDidChangeNeedReload(false);
}

void KREmailAccountEditSectionElement::editControlCellDidEndEditing(MPEditControlCell *)
{
    // Refreshes the row from the account, whose value can differ from the typed text, as with an
    // emptied port field.
    update();
}

// Address.

void KREmailAccountAddressSectionElement::setupEditControlCell(MPEditControlCell *cell)
{
    KREmailAccountEditSectionElement::setupEditControlCell(cell);
    cell->setLabelText(localizedString(QStringLiteral("cEmail")));
    const QString domain = emailAccount()->defaultDomain();
    // The hint carries the account's default domain where there is one, else the localised
    // example.
    cell->setValueTextFieldPlaceholder(
        domain.isEmpty() ? localizedString(QStringLiteral("cEmailExample")) : QStringLiteral("email@%1").arg(domain));
}

void KREmailAccountAddressSectionElement::updateAnimated(bool)
{
    editControlCell()->valueTextField()->setText(emailAccount()->address());
}

void KREmailAccountAddressSectionElement::editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value)
{
    emailAccount()->setAddress(value);
    KREmailAccountEditSectionElement::editControlCellDidChangeValue(cell, value);
}

// Description.

void KREmailAccountDescriptionSectionElement::setupEditControlCell(MPEditControlCell *cell)
{
    KREmailAccountEditSectionElement::setupEditControlCell(cell);
    cell->setLabelText(localizedString(QStringLiteral("cDescription")));
    cell->setValueTextFieldPlaceholder(localizedString(QStringLiteral("cMyEmailAccount")));
}

void KREmailAccountDescriptionSectionElement::updateAnimated(bool)
{
    editControlCell()->valueTextField()->setText(emailAccount()->accountDescription());
}

void KREmailAccountDescriptionSectionElement::editControlCellDidChangeValue(
    MPEditControlCell *cell, const QString &value)
{
    emailAccount()->setAccountDescription(value);
    KREmailAccountEditSectionElement::editControlCellDidChangeValue(cell, value);
}

// Host name.

void KREmailAccountHostnameSectionElement::setupEditControlCell(MPEditControlCell *cell)
{
    KREmailAccountEditSectionElement::setupEditControlCell(cell);
    cell->setLabelText(localizedString(QStringLiteral("cHostname")));
    const QString domain = emailAccount()->defaultDomain();
    // The domain serves only as a hint; the account's host name stays unset until something is
    // typed.
    cell->setValueTextFieldPlaceholder(domain.isEmpty() ? ExampleHostname : domain);
}

void KREmailAccountHostnameSectionElement::updateAnimated(bool)
{
    editControlCell()->valueTextField()->setText(emailAccount()->hostname());
}

void KREmailAccountHostnameSectionElement::editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value)
{
    emailAccount()->setHostname(value);
    KREmailAccountEditSectionElement::editControlCellDidChangeValue(cell, value);
}

// Password.

void KREmailAccountPasswordSectionElement::setupEditControlCell(MPEditControlCell *cell)
{
    KREmailAccountEditSectionElement::setupEditControlCell(cell);
    cell->setLabelText(localizedString(QStringLiteral("cPassword")));
    cell->setValueTextFieldPlaceholder(localizedString(QStringLiteral("cRequired")));
}

void KREmailAccountPasswordSectionElement::updateAnimated(bool)
{
    editControlCell()->valueTextField()->setText(emailAccount()->password());
}

void KREmailAccountPasswordSectionElement::editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value)
{
    emailAccount()->setPassword(value);
    KREmailAccountEditSectionElement::editControlCellDidChangeValue(cell, value);
}

// Port.

namespace {

// The leading decimal number of a text, as a port; 0 for no number or one no port can have.
quint32 emailPortFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    quint32 value = 0;
    // Stops at the first character outside 0 to 9, so "993x" gives 993 and "x993" gives 0.
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // The value is at most 65535 before this step, so the result is at most 655359 and fits in
        // 32 bits. For "70000" it grows from 7000 to 70000, and the whole text then counts as no
        // port.
        value = value * 10 + quint32(c.unicode() - '0');
        // Past any port: stop before the number can overflow.
        if (value > 65535)
            return 0;
    }
    return value;
}

} // namespace

void KREmailAccountPortSectionElement::setupEditControlCell(MPEditControlCell *cell)
{
    KREmailAccountEditSectionElement::setupEditControlCell(cell);
    cell->setLabelText(localizedString(QStringLiteral("cPort")));
}

void KREmailAccountPortSectionElement::updateAnimated(bool)
{
    // Shows the port in effect, so the row reads 993 for IMAP with SSL while nothing is stored.
    editControlCell()->valueTextField()->setText(QString::number(emailAccount()->port()));
}

void KREmailAccountPortSectionElement::editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value)
{
    // Runs on each reported change, so typing 25 stores 2 and then 25. An emptied field passes 0,
    // which puts port() back on the default.
    emailAccount()->setPort(emailPortFromText(value));
    KREmailAccountEditSectionElement::editControlCellDidChangeValue(cell, value);
}
