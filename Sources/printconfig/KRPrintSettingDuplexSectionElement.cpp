/*
 * Adds the "duplex-mode" row to the registry and hides it for certain papers. Display and choice
 * are inherited from the default row.
 */
#include "KRPrintSettingDuplexSectionElement.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

namespace {
const bool duplexRowRegistered = [] {
    KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
        [](const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo) {
            return std::make_shared<KRPrintSettingDuplexSectionElement>(setting, printInfo);
        },
        QStringLiteral("duplex-mode"));
    return true;
}();
} // namespace

bool KRPrintSettingDuplexSectionElement::isAvailable() const
{
    if (!KRPrintSettingDefaultSectionElement::isAvailable())
        return false;
    // The paper is matched by name against the default photo sizes. With no paper option set, the
    // row stays.
    const auto option = printInfo()->paperOption();
    return !option || !GBPrintInfo::defaultPhotoPaperSizes().contains(option->name());
}
