/*
 * Shows a switch row bound to the account's SSL flag. The cell is built on the first request and
 * filled from the account; flipping the switch writes the flag back and asks the section's
 * delegate for a reload.
 */
#include "KREmailAccountUseSSLSectionElement.h"

#include "platform/Bundle.h"

KREmailAccountUseSSLSectionElement::~KREmailAccountUseSSLSectionElement()
{
    if (m_switchCell && m_switchCell->delegate() == this)
        m_switchCell->setDelegate(nullptr);
}

platform::ui::TableViewCell *KREmailAccountUseSSLSectionElement::cell()
{
    if (!m_switchCell) {
        auto *made = new MPSwitchControlCell(QString());
        made->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::None);
        made->setLabelText(platform::localizedString(QStringLiteral("cUseSSL")));
        // The cell is stored before the update: updateAnimated reaches it through cell(), which
        // would build another one while m_switchCell is still empty.
        setCell(made);
        update();
    }
    return m_switchCell;
}

void KREmailAccountUseSSLSectionElement::setCell(MPSwitchControlCell *cell)
{
    if (m_switchCell == cell)
        return;
    if (m_switchCell && m_switchCell->delegate() == this)
        m_switchCell->setDelegate(nullptr);
    m_switchCell = cell;
    if (cell)
        cell->setDelegate(this);
    KRTableViewSectionElement::setCell(cell);
}

void KREmailAccountUseSSLSectionElement::updateAnimated(bool)
{
    switchControlCell()->setSwitchControlState(emailAccount()->isUsingSSL());
}

void KREmailAccountUseSSLSectionElement::switchControlCellDidChangeState(MPSwitchControlCell *, bool state)
{
    emailAccount()->setUsingSSL(state);
    notifyDelegateDidChangeNeedReload(true);
}
