#include "KRPrintSettingNumberOfImagesSectionElement.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"

namespace {
const bool numberOfImagesRowRegistered = [] {
    KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
        [](const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo) {
            return std::make_shared<KRPrintSettingNumberOfImagesSectionElement>(setting, printInfo);
        },
        QStringLiteral("numberOfImages"));
    return true;
}();
} // namespace

quint64 KRPrintSettingNumberOfImagesSectionElement::steppedValue(quint64 value, bool up)
{
    if (up)
        return qMin(value + stepUpFrom(value), maximumImages);
    const quint64 step = stepDownFrom(value);
    return value > step ? qMax(value - step, minimumImages) : minimumImages;
}

QString KRPrintSettingNumberOfImagesSectionElement::titleText() const
{
    const quint64 images = printInfo() ? printInfo()->numberOfImages() : 1;
    if (images == 1)
        return platform::localizedString(QStringLiteral("cOnePhoto"));
    return platform::localizedString(QStringLiteral("cNumberPhotos")).arg(images);
}

void KRPrintSettingNumberOfImagesSectionElement::didChangeValue(quint64 value, quint64 oldValue)
{
    if (!printInfo())
        return;
    value = qBound(minimumImages, value, maximumImages);
    printInfo()->setNumberOfImages(value);
    notifyDelegateDidChangeSetting(
        QStringLiteral("numberOfImages"), QVariant::fromValue(oldValue), QVariant::fromValue(value));
    update();
}
