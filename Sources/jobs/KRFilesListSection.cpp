/*
 * Builds a section with one row per file, styled differently for tablet and phone.
 * sectionWithFileNames() decides whether a list is wanted at all and adds its rows through
 * addFileWithName(), which can also be called directly.
 */
#include "KRFilesListSection.h"

#include "KRInterfaceConditions.h"
#include "MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

KRFilesListSection::KRFilesListSection()
{
    setTitle(platform::localizedString(QStringLiteral("cFiles")));
}

void KRFilesListSection::addFileWithName(const QString &name, const QString &status)
{
    const auto builder = UIBuilderOrPlain(this);
    auto *cell = new TableViewCell(TableViewCell::Style::Value1, QStringLiteral("KRFilesListSectionCellIdentifier"));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->textLabel()->setText(name);
    cell->textLabel()->setLineBreakMode(LineBreakMode::TruncateMiddle);
    // The detail label is checked before each use, so a cell without one still shows its name.
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setText(status);
    if (isPad()) {
        cell->textLabel()->setFont(builder->listFontOfSize(15));
        cell->textLabel()->setTextColor(builder->greyTextColor());
        if (cell->detailTextLabel())
            cell->detailTextLabel()->setTextColor(builder->greyTextColor());
    } else {
        cell->textLabel()->setFont(builder->defaultFontOfSize(14));
        cell->textLabel()->setTextColor(builder->labelTextDefaultColor());
    }
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setFont(builder->listFontOfSize(14));
    // The rows are read, extended and set again as a whole, which keeps the order of the calls.
    auto list = cells();
    list.append(cell);
    setCells(list);
}

std::shared_ptr<KRFilesListSection> KRFilesListSection::sectionWithFileNames(const QStringList &names)
{
    // The size counts null names too: "a" and a null name make a section with one row, while "a"
    // alone gives null.
    if (names.size() < 2)
        return nullptr;
    auto section = std::make_shared<KRFilesListSection>();
    for (const QString &name : names) {
        // Only null names are skipped; an empty but non-null name still gets a row.
        if (!name.isNull())
            section->addFileWithName(name);
    }
    return section;
}
