#include "KRPrintSettingOrientationSectionElement.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

namespace {
const bool orientationRowRegistered = [] {
    KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
        [](const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo) {
            return std::make_shared<KRPrintSettingOrientationSectionElement>(setting, printInfo);
        },
        QStringLiteral("orientation"));
    return true;
}();
} // namespace

bool KRPrintSettingOrientationSectionElement::offersChoice() const
{
    return printInfo() && printInfo()->printOrientationMode() == 1;
}
