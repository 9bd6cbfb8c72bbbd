/*
 * Creates the disclosure row on first request and returns the same cell afterwards.
 */
#include "KRDisclosureTableViewSectionElement.h"

#include "platform/Bundle.h"

KRDisclosureTableViewCell *KRDisclosureTableViewSectionElement::disclosureCell()
{
    // Names the base's cell() because this class's override calls disclosureCell() and would
    // recurse.
    if (auto *cell = qobject_cast<KRDisclosureTableViewCell *>(KRTableViewSectionElement::cell()))
        return cell;
    const platform::Bundle &bundle = platform::Bundle::main();
    auto *cell = new KRDisclosureTableViewCell(bundle.localizedString(QStringLiteral("cLessOptions"), QString()),
        bundle.localizedString(QStringLiteral("cMoreOptions"), QString()));
    setCell(cell);
    return cell;
}
