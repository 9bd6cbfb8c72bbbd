/*
 * Turns a fixed table of sheet sizes in inches into papers in points and looks them up by name.
 * Each row passes through the conversion, gets its media and tray lists through the operation
 * names it carries, and may yield a second, borderless paper. The result is stored once in the
 * single manager; the steps that build it are static and do not touch the stored map.
 */
#include "GBPaperDescriptionManager.h"

#include <QtGui/QTransform>

namespace {
constexpr double PointsPerInch = 72.0;

// These have to equal keys of the table in listForOperation. A name not found there leaves that
// attribute out of the paper.
const QString All = QStringLiteral("supportedAllPaperTypes");
const QString Photo = QStringLiteral("supportedPhotoMedia");
const QString Main = QStringLiteral("supportedMainTray");
const QString AllTrays = QStringLiteral("supportedAllTrays");
} // namespace

// Built on the first call. The rows use string constants that are set up while the program loads,
// so the first call belongs after static initialisation.
GBPaperDescriptionManager &GBPaperDescriptionManager::defaultManager()
{
    static GBPaperDescriptionManager manager;
    return manager;
}

GBPaperDescriptionManager::GBPaperDescriptionManager()
    : m_papers(buildPapers())
{ }

std::optional<GBPaper> GBPaperDescriptionManager::genericPaperNamed(const QString &name) const
{
    const auto it = m_papers.constFind(name);
    if (it == m_papers.constEnd())
        return std::nullopt;
    return *it;
}

const QList<GBPaperSizeDescription> &GBPaperDescriptionManager::paperSizeDescriptions()
{
    // A page rectangle is x, y, width, height. The first row leaves 0.25 inch at the left and
    // right, 0.125 at the top and 11 - 0.125 - 10.375 = 0.5 at the bottom.
    static const QList<GBPaperSizeDescription> rows = {
        { "na-letter", { 8.5, 11 }, { 0.25, 0.125, 8.0, 10.375 }, true, All, Main },
        { "iso-a4", { 8.27, 11.69 }, { 0.135, 0.125, 8.0, 11.065 }, true, All, Main },
        { "iso-a3", { 11.69, 16.54 }, { 0.2, 0.125, 11.29, 15.905 }, false, All, Main },
        { "superb", { 13, 19 }, { 0.2, 0.125, 12.6, 18.375 }, false, All, Main },
        { "b", { 11, 17 }, { 0.2, 0.125, 10.6, 16.375 }, false, All, Main },
        { "na-legal", { 8.5, 14 }, { 0.25, 0.125, 8.0, 13.375 }, true, All, Main },
        { "photo-4x6-10x15", { 4, 6 }, { 0.125, 0.125, 3.75, 5.75 }, true, Photo, AllTrays },
        { "na-4x6-index", { 4, 6 }, { 0.125, 0.125, 3.75, 5.375 }, true, Photo, AllTrays },
        { "iso-a6-w-tab", { 4.13, 5.83 }, { 0.125, 0.125, 3.88, 5.58 }, true, All, AllTrays },
        { "photo-5x7-13x18", { 5, 7 }, { 0.125, 0.125, 4.75, 6.375 }, true, Photo, AllTrays },
        { "photo-l-35x5", { 3.5, 5 }, { 0.125, 0.125, 3.25, 4.75 }, true, Photo, AllTrays },
        { "panorama-4x12-10x30", { 4, 12 }, { 0.125, 0.125, 3.75, 11.375 }, true, Photo, AllTrays },
    };
    return rows;
}

// Papers are keyed by name, so a second row with the same name would replace the first. The
// constructor calls this while the manager is being made, so nothing in here may ask for
// defaultManager().
QMap<QString, GBPaper> GBPaperDescriptionManager::buildPapers()
{
    QMap<QString, GBPaper> papers;
    for (const GBPaperSizeDescription &row : paperSizeDescriptions())
        for (const GBPaper &paper : papersForDescription(&row))
            papers.insert(paper.name(), paper);
    return papers;
}

QList<GBPaper> GBPaperDescriptionManager::papersForDescription(const GBPaperSizeDescription *description)
{
    if (!description)
        return {};
    // mapRect scales the origin as well as the size: the letter rectangle (0.25, 0.125, 8, 10.375)
    // becomes (18, 9, 576, 747) on a sheet of 612 x 792 points.
    const QTransform scale = QTransform::fromScale(PointsPerInch, PointsPerInch);
    const QSizeF size(description->size.width() * PointsPerInch, description->size.height() * PointsPerInch);
    const QRectF pageRect = scale.mapRect(description->pageRect);
    const GBPaper paper = makePaperWithName(
        description->name, size, pageRect, paperAttributesForDescription(*description).value_or(QVariantMap()));
    QList<GBPaper> papers { paper };
    if (description->hasBorderlessTwin)
        if (auto twin = borderlessPaperForPaper(paper))
            papers.append(*twin);
    return papers;
}

std::optional<QVariantMap> GBPaperDescriptionManager::paperAttributesForDescription(
    const GBPaperSizeDescription &description)
{
    const auto types = listForOperation(description.paperTypesOperation);
    const auto sources = listForOperation(description.paperSourcesOperation);
    QVariantMap attributes;
    if (types)
        attributes.insert(GBPaper::SupportedPaperTypesKey, *types);
    if (sources)
        attributes.insert(GBPaper::SupportedPaperSourcesKey, *sources);
    if (attributes.isEmpty())
        return std::nullopt;
    return attributes;
}

// For a null or unknown name the attributes stay empty, and GBPrintInfo then has no media or tray
// list to offer for the paper.
GBPaper GBPaperDescriptionManager::makePaperWithName(
    const QString &name, const QSizeF &paperSize, const QRectF &pageRect) const
{
    QVariantMap attributes;
    if (!name.isNull())
        if (auto generic = genericPaperNamed(name))
            attributes = generic->attributes();
    return makePaperWithName(name, paperSize, pageRect, attributes);
}

GBPaper GBPaperDescriptionManager::makePaperWithName(
    const QString &name, const QSizeF &paperSize, const QRectF &pageRect, const QVariantMap &attributes)
{
    return GBPaper::paperNamed(name, paperSize, pageRect, attributes);
}

// The twin's page rectangle starts at the origin and has the size of the sheet, so all four
// margins are 0. Papers that are already borderless are refused, which keeps the suffix from being
// added twice.
std::optional<GBPaper> GBPaperDescriptionManager::borderlessPaperForPaper(const GBPaper &paper)
{
    if (paper.isBorderless())
        return std::nullopt;
    return GBPaper(borderlessPaperNameForName(paper.name()), paper.size(), QRectF(QPointF(0, 0), paper.size()),
        paper.attributes());
}

// The order counts: GBPrintInfo::validateSetting falls back to the first entry when neither the
// current value nor the printer's default fits, here "photo-paper".
const QStringList &GBPaperDescriptionManager::supportedAllPaperTypes()
{
    static const QStringList list { QStringLiteral("photo-paper"), QStringLiteral("plain-paper") };
    return list;
}

const QStringList &GBPaperDescriptionManager::supportedPhotoMedia()
{
    static const QStringList list { QStringLiteral("photo-paper") };
    return list;
}

const QStringList &GBPaperDescriptionManager::supportedPlainMedia()
{
    static const QStringList list { QStringLiteral("plain-paper") };
    return list;
}

const QStringList &GBPaperDescriptionManager::supportedMainTray()
{
    static const QStringList list { QStringLiteral("main-tray") };
    return list;
}

const QStringList &GBPaperDescriptionManager::supportedPhotoTray()
{
    static const QStringList list { QStringLiteral("photo-tray") };
    return list;
}

// The photo tray comes first and so is the fallback wherever both trays are allowed.
const QStringList &GBPaperDescriptionManager::supportedAllTrays()
{
    static const QStringList list { QStringLiteral("photo-tray"), QStringLiteral("main-tray") };
    return list;
}

// The table holds functions, not lists, so a list is created only when its name is first asked
// for.
std::optional<QStringList> GBPaperDescriptionManager::listForOperation(const QString &operationName)
{
    using List = const QStringList &(*)();
    static const QHash<QString, List> operations {
        { QStringLiteral("supportedAllPaperTypes"), &supportedAllPaperTypes },
        { QStringLiteral("supportedPhotoMedia"), &supportedPhotoMedia },
        { QStringLiteral("supportedPlainMedia"), &supportedPlainMedia },
        { QStringLiteral("supportedMainTray"), &supportedMainTray },
        { QStringLiteral("supportedPhotoTray"), &supportedPhotoTray },
        { QStringLiteral("supportedAllTrays"), &supportedAllTrays },
    };
    const auto it = operations.constFind(operationName);
    if (it == operations.constEnd())
        return std::nullopt;
    return (*it)();
}
