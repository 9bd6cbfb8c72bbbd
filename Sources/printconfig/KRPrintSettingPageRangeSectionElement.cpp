#include "KRPrintSettingPageRangeSectionElement.h"

#include "KRPageRangeValues.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"

namespace {
const bool pageRangeRowRegistered = [] {
    KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
        [](const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo) {
            return std::make_shared<KRPrintSettingPageRangeSectionElement>(setting, printInfo);
        },
        QStringLiteral("selectedPageRange"));
    return true;
}();
} // namespace

bool KRPrintSettingPageRangeSectionElement::isAvailable() const
{
    const auto printer = printInfo() ? std::dynamic_pointer_cast<GBPrinter>(printInfo()->printer()) : nullptr;
    return printer && printer->isAvailable() && GBPrinterKinds::isWiFiPrinter(*printer);
}

bool KRPrintSettingPageRangeSectionElement::offersChoice() const
{
    return printInfo() && printInfo()->documentPageCount() != 0;
}

QString KRPrintSettingPageRangeSectionElement::valueText() const
{
    if (!printInfo())
        return {};
    return KRPageRangeValues::rowValueText(printInfo()->selectedPageRange(), printInfo()->documentPageCount());
}
