/*
 * Keeps a stepper cell and the print info's copy count in step. A user's change arrives through
 * the cell's delegate call, is limited to the allowed range, stored and then reported. In the
 * other direction updateAnimated copies the stored number into the cell with the delegate
 * detached, so that refreshing does not report a change.
 */
#include "KRPrintSettingCopiesSectionElement.h"

#include "Sources/ui/KRNumbersControlCell.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"

namespace {
// The constant exists for its initializer, which registers the row's maker for "numberOfCopies"
// during static initialization.
const bool copiesRowRegistered = [] {
    KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
        [](const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo) {
            return std::make_shared<KRPrintSettingCopiesSectionElement>(setting, printInfo);
        },
        QStringLiteral("numberOfCopies"));
    return true;
}();
} // namespace

KRPrintSettingCopiesSectionElement::~KRPrintSettingCopiesSectionElement()
{
    // The base class's cell() is called by name because this class's own version would create a
    // cell just to detach it.
    if (auto *made = qobject_cast<KRNumbersControlCell *>(KRTableViewSectionElement::cell()))
        made->setDelegate(nullptr);
}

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
    // The limited value is both stored and reported: 14 becomes 10 and 0 becomes 1.
    value = qBound(minimumCopies, value, maximumCopies);
    printInfo()->setNumberOfCopies(value);
    notifyDelegateDidChangeSetting(
        QStringLiteral("numberOfCopies"), QVariant::fromValue(oldValue), QVariant::fromValue(value));
    update();
}

platform::ui::TableViewCell *KRPrintSettingCopiesSectionElement::cell()
{
    return numbersCell();
}

KRNumbersControlCell *KRPrintSettingCopiesSectionElement::numbersCell()
{
    if (auto *made = qobject_cast<KRNumbersControlCell *>(KRTableViewSectionElement::cell()))
        return made;
    auto *made = new KRNumbersControlCell();
    made->setMinValue(qint64(minimumCopies));
    made->setMaxValue(qint64(maximumCopies));
    made->setValue(printInfo() ? qint64(printInfo()->numberOfCopies()) : qint64(minimumCopies));
    made->setDelegate(this);
    // The cell must be stored before updateAnimated, which looks it up through the base class and
    // returns early if there is none.
    setCell(made);
    updateAnimated(false);
    return made;
}

void KRPrintSettingCopiesSectionElement::updateAnimated(bool)
{
    auto *made = qobject_cast<KRNumbersControlCell *>(KRTableViewSectionElement::cell());
    if (!made)
        return;
    // Showing the stored number is not a change of it.
    made->setDelegate(nullptr);
    made->setValue(printInfo() ? qint64(printInfo()->numberOfCopies()) : qint64(minimumCopies));
    made->setDelegate(this);
    made->setTitleText(titleText());
    made->update();
}

void KRPrintSettingCopiesSectionElement::segmentedControllCellDidChangeValue(
    KRSegmentedControlCellBase *, qint64 value, qint64 oldValue)
{
    // Negative numbers become 0 before the conversion to unsigned. Otherwise -1 would wrap to a
    // huge value and be limited to 10 instead of 1.
    didChangeValue(quint64(qMax<qint64>(value, 0)), quint64(qMax<qint64>(oldValue, 0)));
}
