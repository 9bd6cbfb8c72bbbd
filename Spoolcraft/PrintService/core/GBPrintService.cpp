/*
 * Builds the storage key, the equality test and the debug text of a print service from its virtual
 * identifier and type key, so a subclass's own answers flow through without overriding these
 * methods.
 */
#include "GBPrintService.h"

#include <typeinfo>

QString GBPrintService::storageIdentifier() const
{
    const QString identifier = this->identifier();
    const QString type = printServiceType();
    if (identifier.isNull() || type.isNull())
        return {};
    return QStringLiteral("%1_%2").arg(identifier, type);
}

bool GBPrintService::isEqual(const GBPrintService &other) const
{
    if (&other == this)
        return true;
    if (!isKindOfClassOf(other))
        return false;
    const QString identifier = this->identifier();
    const QString otherIdentifier = other.identifier();
    // Two distinct objects that both lack an identifier stay unequal, even when their type keys
    // match.
    return !identifier.isNull() && !otherIdentifier.isNull() && identifier == otherIdentifier
        && printServiceType() == other.printServiceType();
}

QString GBPrintService::description() const
{
    return QStringLiteral("<%1 %2: %3, %4>")
        .arg(QString::fromLatin1(typeid(*this).name()), QString::number(reinterpret_cast<quintptr>(this), 16), name(),
            printServiceType());
}
