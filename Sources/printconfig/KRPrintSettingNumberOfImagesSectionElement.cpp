/*
 * Keeps the images-per-sheet number in step between the print info and a stepper cell. The row is
 * both delegate and data source of its cell: the cell asks it for step sizes and reports changes,
 * which are clamped, stored and passed to the row's delegate. When the number is shown again, the
 * cell's delegate is detached so that the display does not come back as a user change.
 */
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

// Going up gives 1, 2, 4 and so on to 20, where 20 + 2 is cut back to 20. Going down, 4 gives 2
// and 2 gives 1.
quint64 KRPrintSettingNumberOfImagesSectionElement::steppedValue(quint64 value, bool up)
{
    if (up)
        return qMin(value + stepUpFrom(value), maximumImages);
    const quint64 step = stepDownFrom(value);
    // The values are unsigned, so 1 - 2 would wrap to a huge number. Testing value > step first
    // sends 1 and 0 to the minimum.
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
    // Clamping comes before storing, so the print info and the delegate receive the same number:
    // 25 becomes 20 and 0 becomes 1. The old value is passed on as it came.
    value = qBound(minimumImages, value, maximumImages);
    printInfo()->setNumberOfImages(value);
    notifyDelegateDidChangeSetting(
        QStringLiteral("numberOfImages"), QVariant::fromValue(oldValue), QVariant::fromValue(value));
    update();
}

KRPrintSettingNumberOfImagesSectionElement::~KRPrintSettingNumberOfImagesSectionElement()
{
    // The base class's cell() is called by name so that a cell is not created during destruction.
    // An existing cell may outlive the row, so its pointers back to it are cleared.
    if (auto *made = qobject_cast<KRNumbersControlCell *>(KRTableViewSectionElement::cell())) {
        made->setDelegate(nullptr);
        made->setDataSource(nullptr);
    }
}

platform::ui::TableViewCell *KRPrintSettingNumberOfImagesSectionElement::cell()
{
    return numbersCell();
}

KRNumbersControlCell *KRPrintSettingNumberOfImagesSectionElement::numbersCell()
{
    if (auto *made = qobject_cast<KRNumbersControlCell *>(KRTableViewSectionElement::cell()))
        return made;
    auto *made = new KRNumbersControlCell();
    made->setMinValue(qint64(minimumImages));
    made->setMaxValue(qint64(maximumImages));
    made->setValue(printInfo() ? qint64(printInfo()->numberOfImages()) : qint64(minimumImages));
    made->setDelegate(this);
    made->setDataSource(this);
    // The cell must be stored before updateAnimated(), which looks it up through the base class
    // and does nothing if it finds none.
    setCell(made);
    updateAnimated(false);
    return made;
}

void KRPrintSettingNumberOfImagesSectionElement::updateAnimated(bool)
{
    auto *made = qobject_cast<KRNumbersControlCell *>(KRTableViewSectionElement::cell());
    if (!made)
        return;
    // Showing the stored number is not a change of it.
    made->setDelegate(nullptr);
    made->setValue(printInfo() ? qint64(printInfo()->numberOfImages()) : qint64(minimumImages));
    made->setDelegate(this);
    made->setTitleText(titleText());
    made->update();
}

std::optional<qint64> KRPrintSettingNumberOfImagesSectionElement::incrementValueForCell(
    KRNumbersControlCell *, qint64 currentValue)
{
    // Negative input is raised to 0 before the cast, as it would otherwise turn into a huge
    // unsigned number.
    return qint64(stepUpFrom(quint64(qMax<qint64>(currentValue, 0))));
}

std::optional<qint64> KRPrintSettingNumberOfImagesSectionElement::decrementValueForCell(
    KRNumbersControlCell *, qint64 currentValue)
{
    return qint64(stepDownFrom(quint64(qMax<qint64>(currentValue, 0))));
}

void KRPrintSettingNumberOfImagesSectionElement::segmentedControllCellDidChangeValue(
    KRSegmentedControlCellBase *, qint64 value, qint64 oldValue)
{
    didChangeValue(quint64(qMax<qint64>(value, 0)), quint64(qMax<qint64>(oldValue, 0)));
}
