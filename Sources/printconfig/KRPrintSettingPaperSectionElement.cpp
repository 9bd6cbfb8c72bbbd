/*
 * Builds the paper-size row, from its registration under a setting name to the value screen it
 * opens. The row stays visible with an available printer even when there is nothing to pick; it
 * then loses its arrow and selection look and opens nothing. offersChoice() decides both the look
 * and the opening, so the two agree.
 */
#include "KRPrintSettingPaperSectionElement.h"

#include "GBPapersTableViewController.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"

namespace {
// Registers the row during static initialisation; the constant exists only so that its initialiser
// runs.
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

platform::ui::TableViewCell *KRPrintSettingPaperSectionElement::cell()
{
    return valueRowCell(platform::localizedString(QStringLiteral("cPaperSize")));
}

platform::ui::TableViewCell *KRPrintSettingPaperSectionElement::cellInTableView(platform::ui::TableView *)
{
    // The cell is kept after it is first made, so the value and the look are set again on each
    // request.
    platform::ui::TableViewCell *made = cell();
    made->detailTextLabel()->setText(valueText());
    applyChoiceLook(made, offersChoice());
    return made;
}

void KRPrintSettingPaperSectionElement::didSetupCell()
{
    applyChoiceLook(cell(), offersChoice());
}

std::shared_ptr<platform::ui::ViewController> KRPrintSettingPaperSectionElement::contentSourceViewController()
{
    if (!offersChoice())
        return nullptr;
    trackValueScreen();
    return std::make_shared<GBPapersTableViewController>(printInfo(), 1);
}
