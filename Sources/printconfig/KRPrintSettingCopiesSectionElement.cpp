#include "KRPrintSettingCopiesSectionElement.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"

namespace {
const bool copiesRowRegistered = [] {
    KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
        [](const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo) {
            return std::make_shared<KRPrintSettingCopiesSectionElement>(setting, printInfo);
        },
        QStringLiteral("numberOfCopies"));
    return true;
}();
} // namespace

QString KRPrintSettingCopiesSectionElement::titleText() const
{
    const quint64 copies = printInfo() ? printInfo()->numberOfCopies() : 1;
    if (copies == 1)
        return platform::localizedString(QStringLiteral("cOneCopy"));
    return platform::localizedString(QStringLiteral("cNumberCopies")).arg(copies);
}

void KRPrintSettingCopiesSectionElement::didChangeValue(quint64 value, quint64 oldValue)
{
    if (!printInfo())
        return;
    value = qBound(minimumCopies, value, maximumCopies);
    printInfo()->setNumberOfCopies(value);
    notifyDelegateDidChangeSetting(
        QStringLiteral("numberOfCopies"), QVariant::fromValue(oldValue), QVariant::fromValue(value));
    update();
}
