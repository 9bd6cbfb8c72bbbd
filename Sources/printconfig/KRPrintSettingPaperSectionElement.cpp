#include "KRPrintSettingPaperSectionElement.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"

namespace {
const bool paperRowRegistered = [] {
    KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
        [](const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo) {
            return std::make_shared<KRPrintSettingPaperSectionElement>(setting, printInfo);
        },
        QStringLiteral("paper-option"));
    return true;
}();
} // namespace

bool KRPrintSettingPaperSectionElement::offersChoice() const
{
    return printInfo() && !printInfo()->availablePaperOptions().isEmpty();
}

QString KRPrintSettingPaperSectionElement::valueText() const
{
    const auto option = printInfo() ? printInfo()->paperOption() : std::nullopt;
    return option ? option->humanReadableName() : platform::localizedString(QStringLiteral("cNotAvailable"));
}
