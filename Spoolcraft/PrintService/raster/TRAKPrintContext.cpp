/*
 * Wraps one printing kit context and one data sender, translating between the app's setting names
 * and the kit's numbers. The factories select a printer by model name, family name, device ID or
 * document types and remember which way worked, so that a second context for a job can repeat it.
 * Names become numbers by their position in the fixed tables, and the kit's current paper, mode,
 * tray and duplex setting are the state the methods share. Queries about what is available try
 * settings on that live kit and then put the old ones back. A job's processor is driven page by
 * page, while the sender's events are passed on to the delegate.
 */
#include "TRAKPrintContext.h"

#include "GBDeviceCapabilitiesAdditions.h"
#include "GBModelInfo.h"
#include "GBPaperDescriptionManager.h"
#include "GBPrintInfo.h"
#include "NSStringModelNameExtension.h"
#include "TRAKJobProcessing.h"
#include "TRAKPrintSettingsConstrains.h"

#include "CNColor.h"
#include "CNMono.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "PrintMode.h"
#include "ProxyList.h"
#include "SystemServices.h"

#include <cmath>

namespace {

// Marks full bleed at the end of a paper name. The kit takes paper and full bleed as two values,
// so the suffix is cut off before a table lookup and added again when a name is built.
const QString Borderless = QStringLiteral("-borderless");

// The kit's number may lie outside the table, so it is checked here instead of at each caller.
QString nameAt(const QStringList &names, int index)
{
    return index >= 0 && index < names.size() ? names.at(index) : QStringLiteral("unknown");
}

QStringList toStringList(const std::vector<std::string> &names)
{
    QStringList list;
    for (const std::string &name : names)
        list.append(QString::fromStdString(name));
    return list;
}

} // namespace

QStringList TRAKPrintContext::supportedFamilies()
{
    return toStringList(trak::ProxyList::FamilyNames());
}

QStringList TRAKPrintContext::supportedModelNames()
{
    return toStringList(trak::ProxyList::ModelNames());
}

// The kit's table converted to Qt types; the map hands the families out sorted by name, not in the
// kit's order.
QMap<QString, QStringList> TRAKPrintContext::supportedModelsByFamilies()
{
    QMap<QString, QStringList> families;
    for (const auto &[family, models] : trak::ProxyList::ModelsByFamily())
        families.insert(QString::fromStdString(family), toStringList(models));
    return families;
}

// The position of a name is the quality number given to the kit: "best" is 2. Reordering or
// inserting names would silently select other modes.
const QStringList &TRAKPrintContext::knownQualityNames()
{
    static const QStringList names { "normal", "draft", "best", "hires-photo", "fast-draft", "automatic",
        "fast-normal" };
    return names;
}

// The position is the kit's media number, from "plain-paper" at 0 to "cd-dvd" at 7, so the order
// has to stay as it is.
const QStringList &TRAKPrintContext::knownMediaNames()
{
    static const QStringList names { "plain-paper", "premium-paper", "photo-paper", "transparency-paper",
        "hires-photo-paper", "automatic", "advanced-photo-paper", "cd-dvd" };
    return names;
}

// The position is the kit's colour number. "color" is 2, the value other methods here start from
// or fall back to.
const QStringList &TRAKPrintContext::knownColorModeNames()
{
    static const QStringList names { "black-and-white", "grayscale", "color" };
    return names;
}

// The position is the kit's paper number. The order matters beyond the lookups:
// constrainPaperTrays compares with 24 directly, which is "photo-5x7-13x18" here.
const QStringList &TRAKPrintContext::knownPaperSizeNames()
{
    static const QStringList names { "na-letter", "iso-a4", "na-legal", "photo-4x6-10x15", "iso-a6", "na-4x6-index",
        "iso-b4", "iso-b5", "oufuku", "hagaki", "iso-a6-w-tab", "iso-a3", "iso-a5", "b", "superb", "executive", "flsa",
        "custom", "na-number-10-envelope", "iso-a2-envelope", "iso-c6-envelope", "dl-envelope", "jis-number-3-envelope",
        "jis-number-4-envelope", "photo-5x7-13x18", "cd-dvd-80", "cd-dvd-120", "panorama-4x8-10x20",
        "panorama-4x12-10x30", "photo-l-35x5" };
    return names;
}

const QStringList &TRAKPrintContext::extendedPaperSizeNames()
{
    static const QStringList names;
    return names;
}

// Reads the duplexer from the status field when the ID has one, and otherwise goes by the model
// name. No result means nothing was learned, and the caller then uses the model's capabilities
// alone.
std::optional<QVariantMap> TRAKPrintContext::capabilitiesFromDeviceID(const QString &deviceID)
{
    if (deviceID.isEmpty())
        return std::nullopt;
    // The leading semicolon is part of the search, so a status field at the very start of the ID
    // is not found and the model name decides.
    const qsizetype status = deviceID.indexOf(QLatin1String(";S:"));
    if (status < 0)
        return capabilitiesFromBasicDeviceID(deviceID);
    // The digit read below is the fifth character of the status value, and at least one more
    // character has to follow it. In ";S:000080" the field starts at 0, the size 9 exceeds 8, and
    // the digit is the 8 at index 7.
    if (deviceID.size() <= status + 8)
        return std::nullopt;
    const QChar digit = deviceID.at(status + 7);
    // Of the decimal digits only 8 and 9 have this bit set; with another character there the ID
    // yields no capabilities.
    if (!digit.isDigit() || !(digit.digitValue() & 0x8))
        return std::nullopt;
    return QVariantMap { { QStringLiteral("DuplexerInstalled"), true } };
}

// Takes the first MDL field and asks the model name helpers about it. A model they do not
// recognise leaves the map empty, which is returned as no result, not as an empty set of
// capabilities.
std::optional<QVariantMap> TRAKPrintContext::capabilitiesFromBasicDeviceID(const QString &deviceID)
{
    QString model;
    for (const QString &field : deviceID.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = field.indexOf(QLatin1Char(':'));
        // A colon at 0 would mean a field without a key, and -1 a field without a value. Only the
        // first colon splits, so a model name may contain others: "MDL: A:B " gives "A:B".
        if (colon > 0 && field.left(colon).trimmed() == QLatin1String("MDL")) {
            model = field.mid(colon + 1).trimmed();
            break;
        }
    }
    using namespace NSStringModelNameExtension;
    QVariantMap capabilities;
    if (isCorinDeviceModelName(model)) {
        if (isCorinDeviceWithDuplexModelName(model))
            capabilities.insert(QStringLiteral("DuplexerInstalled"), true);
        if (!isColorCorinDeviceModelName(model))
            capabilities.insert(QStringLiteral("Monochrome"), true);
    }
    if (capabilities.isEmpty())
        return std::nullopt;
    return capabilities;
}

TRAKPrintContext::TRAKPrintContext() = default;

TRAKPrintContext::~TRAKPrintContext()
{
    // Cleared only while it still points here, so that the sender keeps no pointer to a destroyed
    // context and a delegate set by someone else stays in place.
    if (m_dataSender && m_dataSender->delegate() == this)
        m_dataSender->setDelegate(nullptr);
    // The kit context writes through the sender's services: it goes first.
    m_context.reset();
}

// The sender comes first because the kit context is built on its services. False means the object
// must not be used; create() then drops it.
bool TRAKPrintContext::initialise()
{
    m_dataSender = TRAKDataSender::dataSender();
    trak::SystemServices *services = m_dataSender->trakSystemServices();
    if (!services)
        return false;
    // A laser job is cancelled inside the printer by the number in its PJL job name (see
    // TRAKPrintJob), so every job carries one, readable status or not.
    services->SetJobNaming(true);
    m_context = std::make_unique<trak::PrintContext>(*services, 0, 0, 3, 0, 0, 2, 0);
    return m_context->ConstructionStatus() == trak::StatusOk;
}

// Construction is split from initialise() so that a kit that fails to start can be reported as
// null.
std::unique_ptr<TRAKPrintContext> TRAKPrintContext::create()
{
    std::unique_ptr<TRAKPrintContext> context(new TRAKPrintContext);
    if (!context->initialise())
        return nullptr;
    return context;
}

// Tries the model name, then the family name, then the device ID, each only when the one before
// failed. The attempt that succeeds stays recorded for printContextForJob. Null when there is
// neither a name nor an ID, or when no attempt leaves the kit with a printer.
std::unique_ptr<TRAKPrintContext> TRAKPrintContext::printContextForModelInfo(
    const GBModelInfo *modelInfo, const QString &deviceID)
{
    const QString modelName = modelInfo ? modelInfo->makeAndModelName() : QString();
    if (modelName.isEmpty() && deviceID.isEmpty())
        return nullptr;
    std::unique_ptr<TRAKPrintContext> context = create();
    if (!context)
        return nullptr;
    trak::PrintContext &kit = *context->m_context;
    // An empty name counts as an unsupported device, so the fallbacks below get their turn without
    // the kit being asked.
    int status = modelName.isEmpty() ? int(trak::StatusUnsupportedDevice) : kit.SelectDevice(modelName.toStdString());
    // Recorded before the outcome is known; that does no harm, since a failed selection discards
    // the whole context.
    context->m_selection = Selection::Name;
    context->m_selectionText = modelName;
    if (status != trak::StatusOk && modelInfo && !modelInfo->TRAKFamilyName().isEmpty()) {
        // The family goes through the same kit call as a model name, so the selection kind stays
        // Name and only the text changes.
        status = kit.SelectDevice(modelInfo->TRAKFamilyName().toStdString());
        context->m_selectionText = modelInfo->TRAKFamilyName();
    }
    if (status != trak::StatusOk && !deviceID.isEmpty()) {
        status = kit.SelectDeviceFromDeviceID(deviceID.toStdString());
        context->m_selection = Selection::DeviceID;
        context->m_selectionText = deviceID;
    }
    if (status != trak::StatusOk || !kit.HasPrinter())
        return nullptr;

    // Kept even when the family or the device ID made the selection, because constrainPaperTrays
    // looks at the model name itself.
    context->m_modelName = modelName;
    const QVariantMap modelCapabilities = modelInfo ? modelInfo->deviceCapabilities() : QVariantMap();
    if (std::optional<QVariantMap> capabilities = capabilitiesFromDeviceID(deviceID)) {
        // Inserting a map replaces values under the same key, so the model's capabilities win over
        // those read from the ID. If the ID reports a duplexer and the model info says false, the
        // result is false.
        capabilities->insert(modelCapabilities);
        context->m_deviceCapabilities = *capabilities;
    } else {
        context->m_deviceCapabilities = modelCapabilities;
    }
    // A missing entry reads as false: without word of a duplexer, none is assumed.
    context->m_duplexInstalled = context->m_deviceCapabilities.value(QStringLiteral("DuplexerInstalled")).toBool();
    return context;
}

// Selects by the document types the printer accepts. No model name or capabilities are recorded on
// this path, only the types, so that the selection can be repeated.
std::unique_ptr<TRAKPrintContext> TRAKPrintContext::printContextForPDLMimeTypes(const QStringList &mimeTypes)
{
    if (mimeTypes.isEmpty())
        return nullptr;
    std::unique_ptr<TRAKPrintContext> context = create();
    if (!context)
        return nullptr;
    std::vector<std::string> types;
    for (const QString &type : mimeTypes)
        types.push_back(type.toStdString());
    if (context->m_context->SelectDeviceFromPDLTypes(types) != trak::StatusOk || !context->m_context->HasPrinter())
        return nullptr;
    context->m_selection = Selection::PDLTypes;
    context->m_selectionTypes = mimeTypes;
    return context;
}

// Builds an independent context for the same printer, with its own kit context, by repeating the
// recorded selection and then copying the settings. Settings changed on one afterwards do not
// alter the other's kit. Null when this context has no printer or the selection cannot be
// repeated.
std::unique_ptr<TRAKPrintContext> TRAKPrintContext::printContextForJob() const
{
    if (!m_context || !m_context->HasPrinter())
        return nullptr;
    std::unique_ptr<TRAKPrintContext> context = create();
    if (!context)
        return nullptr;
    trak::PrintContext &kit = *context->m_context;
    // Starts as a failure, so a context whose selection was never recorded ends in null below.
    int status = trak::StatusUnsupportedDevice;
    switch (m_selection) {
    case Selection::Name:
        status = kit.SelectDevice(m_selectionText.toStdString());
        break;
    case Selection::DeviceID:
        status = kit.SelectDeviceFromDeviceID(m_selectionText.toStdString());
        break;
    case Selection::PDLTypes: {
        std::vector<std::string> types;
        for (const QString &type : m_selectionTypes)
            types.push_back(type.toStdString());
        status = kit.SelectDeviceFromPDLTypes(types);
        break;
    }
    case Selection::None:
        break;
    }
    // The repeated selection must lead to the same printer type; otherwise the settings copied
    // below would be applied to a different kind of printer.
    if (status != trak::StatusOk || !kit.HasPrinter() || kit.SelectedPrinterType() != m_context->SelectedPrinterType())
        return nullptr;
    context->m_selection = m_selection;
    context->m_selectionText = m_selectionText;
    context->m_selectionTypes = m_selectionTypes;
    context->m_modelName = m_modelName;
    context->m_deviceCapabilities = m_deviceCapabilities;
    context->m_duplexInstalled = m_duplexInstalled;
    // The paper and mode in force here; the job applies its own print info on top.
    kit.ChoosePaper(m_context->SelectedPaper(), m_context->IsFullBleed());
    int quality = 0, media = 0, color = 0, deviceText = 0;
    // The mode is copied only when it can be read; otherwise the zeros above would be taken for a
    // real mode and the new context would lose the one it started with.
    if (m_context->CurrentModeSettings(quality, media, color, deviceText) == trak::StatusOk)
        kit.SelectPrintMode(quality, media, color, deviceText);
    kit.SetMediaSource(m_context->CurrentMediaSource());
    kit.SetDuplexMode(m_context->GetDuplexMode());
    return context;
}

// Empty when there is no printer, when the type is outside the accepted range, or when the kit has
// no name for it.
QString TRAKPrintContext::trakPrinterType() const
{
    if (!m_context || !m_context->HasPrinter())
        return {};
    const int type = m_context->SelectedPrinterType();
    if (type < 0 || type > 40)
        return {};
    const char *name = trak::PrintContext::FamilyNameForType(type);
    return name ? QString::fromLatin1(name) : QString();
}

// The fact is held twice and both have to agree: constrainPrintModes reads the flag, while the map
// is what deviceCapabilities-based lookups see.
void TRAKPrintContext::setDuplexInstalled(bool installed)
{
    m_duplexInstalled = installed;
    m_deviceCapabilities.insert(QStringLiteral("DuplexerInstalled"), installed);
}

// In inches, like the page size and the margins below; makePaperSelectedInContextWithName
// multiplies by 72 to get points. Zero without a kit context.
QSizeF TRAKPrintContext::paperSize() const
{
    return m_context ? QSizeF(m_context->PaperWidth(), m_context->PaperHeight()) : QSizeF(0, 0);
}

QSizeF TRAKPrintContext::pageSize() const
{
    return m_context ? QSizeF(m_context->ImageableWidth(), m_context->ImageableHeight()) : QSizeF(0, 0);
}

QPointF TRAKPrintContext::topLeftMargin() const
{
    return m_context ? QPointF(m_context->ImageableLeft(), m_context->ImageableTop()) : QPointF(0, 0);
}

QSizeF TRAKPrintContext::outputDPI() const
{
    return m_context ? QSizeF(m_context->DotsPerInchX(), m_context->DotsPerInchY()) : QSizeF(0, 0);
}

QRectF TRAKPrintContext::pageRect() const
{
    return QRectF(topLeftMargin(), pageSize());
}

QSizeF TRAKPrintContext::imageablePageArea() const
{
    const QSizeF page = pageSize();
    const QSizeF dpi = outputDPI();
    return QSizeF(std::floor(page.width() * dpi.width()), std::floor(page.height() * dpi.height()));
}

// The match is exact, including case. An unknown or empty name gives -1, which callers must reject
// before it reaches the kit; the media and colour lookups below behave the same.
int TRAKPrintContext::qualityValueForName(const QString &name)
{
    return int(knownQualityNames().indexOf(name));
}

int TRAKPrintContext::mediaTypeValueForName(const QString &name)
{
    return int(knownMediaNames().indexOf(name));
}

int TRAKPrintContext::colorModeValueForName(const QString &name)
{
    return int(knownColorModeNames().indexOf(name));
}

// Unlike the table lookups this has no failure value: a name other than the two trays, even an
// empty one, becomes 7, which mediaSourceName calls "automatic".
int TRAKPrintContext::mediaSourceValueForName(const QString &name)
{
    if (name == QLatin1String("main-tray"))
        return 1;
    if (name == QLatin1String("photo-tray"))
        return 6;
    return 7;
}

// Anything but the two binding names means one-sided, so a missing setting switches duplex off.
int TRAKPrintContext::duplexModeValueForName(const QString &name)
{
    if (name == QLatin1String("short-edge-binding"))
        return 1;
    if (name == QLatin1String("long-edge-binding"))
        return 2;
    return 0;
}

// "iso-a4-borderless" gives 1 with the flag set, and "iso-a4" gives 1 with it cleared. The flag
// depends on the suffix alone and is written even when the paper is unknown and the result is -1.
int TRAKPrintContext::paperSizeValueForName(const QString &name, bool *isFullBleed)
{
    const bool fullBleed = name.endsWith(Borderless);
    if (isFullBleed)
        *isFullBleed = fullBleed;
    return int(knownPaperSizeNames().indexOf(fullBleed ? name.chopped(Borderless.size()) : name));
}

// Without a current mode this answers with a default instead of "unknown". The media and colour
// getters follow the same pattern, so together they describe normal quality on plain paper in
// colour.
QString TRAKPrintContext::qualityName() const
{
    int quality = 0, media = 0, color = 2, deviceText = 0;
    if (!m_context || !m_context->CurrentMode())
        return QStringLiteral("normal");
    m_context->CurrentModeSettings(quality, media, color, deviceText);
    return nameAt(knownQualityNames(), quality);
}

QString TRAKPrintContext::mediaTypeName() const
{
    int quality = 0, media = 0, color = 2, deviceText = 0;
    if (!m_context || !m_context->CurrentMode())
        return QStringLiteral("plain-paper");
    m_context->CurrentModeSettings(quality, media, color, deviceText);
    return nameAt(knownMediaNames(), media);
}

QString TRAKPrintContext::colorModeName() const
{
    int quality = 0, media = 0, color = 2, deviceText = 0;
    if (!m_context || !m_context->CurrentMode())
        return QStringLiteral("color");
    m_context->CurrentModeSettings(quality, media, color, deviceText);
    return nameAt(knownColorModeNames(), color);
}

// The reverse of mediaSourceValueForName for 1, 6 and 7. Other kit sources, and a missing context,
// read as "unknown"; turned back into a number, that name becomes 7.
QString TRAKPrintContext::mediaSourceName() const
{
    switch (m_context ? m_context->CurrentMediaSource() : 0) {
    case 1:
        return QStringLiteral("main-tray");
    case 6:
        return QStringLiteral("photo-tray");
    case 7:
        return QStringLiteral("automatic");
    default:
        return QStringLiteral("unknown");
    }
}

QString TRAKPrintContext::duplexModeName() const
{
    switch (m_context ? m_context->GetDuplexMode() : 0) {
    case 2:
        return QStringLiteral("long-edge-binding");
    case 1:
        return QStringLiteral("short-edge-binding");
    default:
        return QStringLiteral("off");
    }
}

// Joins the kit's two values into one name that paperSizeValueForName can split again.
QString TRAKPrintContext::paperSizeName() const
{
    if (!m_context)
        return {};
    const QString name = nameAt(knownPaperSizeNames(), m_context->SelectedPaper());
    return m_context->IsFullBleed() ? name + Borderless : name;
}

// An unknown name is refused before the kit is touched, so the paper in force stays selected.
bool TRAKPrintContext::setPaperSizeNamed(const QString &name)
{
    bool fullBleed = false;
    const int paper = paperSizeValueForName(name, &fullBleed);
    if (!m_context || paper < 0)
        return false;
    return m_context->ChoosePaper(paper, fullBleed ? 1 : 0) == trak::StatusOk;
}

bool TRAKPrintContext::isFullBleedEnabled() const
{
    return m_context && m_context->IsFullBleed();
}

// Finds out by selecting the current paper with full bleed and then undoing it, which is why this
// query is not const.
bool TRAKPrintContext::isFullBleedAvailable()
{
    if (!m_context)
        return false;
    // Besides saving the attempt, this makes the restore below correct: it passes 0, which holds
    // only when full bleed was off to begin with.
    if (m_context->IsFullBleed())
        return true;
    const int paper = m_context->SelectedPaper();
    const bool available = m_context->ChoosePaper(paper, 1) == trak::StatusOk;
    m_context->ChoosePaper(paper, 0);
    return available;
}

QStringList TRAKPrintContext::supportedPaperSizes() const
{
    const std::optional<QVariantMap> sizes = GBDeviceCapabilitiesAdditions::supportedPaperSizes(m_deviceCapabilities);
    return sizes ? sizes->keys() : QStringList();
}

QStringList TRAKPrintContext::supportedPaperTypes() const
{
    QStringList names;
    if (const auto types = GBDeviceCapabilitiesAdditions::supportedPaperTypes(m_deviceCapabilities)) {
        for (const QVariant &type : *types)
            names.append(type.toString());
    }
    return names;
}

// Permissive: without a size list, an entry for this paper or the key in it, two-sided printing is
// allowed, and only an explicit false forbids it. The lookup uses the name without the borderless
// suffix, so both variants share one entry.
bool TRAKPrintContext::allowsTwoSidedPrintingForSelectedPaper() const
{
    const std::optional<QVariantMap> sizes = GBDeviceCapabilitiesAdditions::supportedPaperSizes(m_deviceCapabilities);
    if (!sizes || !m_context)
        return true;
    const QVariantMap entry = sizes->value(nameAt(knownPaperSizeNames(), m_context->SelectedPaper())).toMap();
    const auto allowed = entry.find(QStringLiteral("TwoSidedPrintingAllowed"));
    return allowed == entry.cend() || allowed.value().toBool();
}

bool TRAKPrintContext::isMonochrome() const
{
    return m_deviceCapabilities.value(QStringLiteral("Monochrome")).toBool();
}

bool TRAKPrintContext::isLongEdgeDuplexAutorotationEnabled() const
{
    return m_context && m_context->LongEdgeAutorotation() != 0;
}

// Turns the kit's flag into the numbers processJob uses: 2 prints the last page first, 1 the first
// page first.
int TRAKPrintContext::defaultPageOrder() const
{
    return m_context && m_context->PrinterPageOrder() != 0 ? 2 : 1;
}

// Tests each paper by selecting it on the live kit, with margins and then without. A paper can
// therefore appear twice, once, or not at all. The selection in force before is put back at the
// end.
QStringList TRAKPrintContext::availablePaperSizes()
{
    if (!m_context)
        return {};
    QStringList names = supportedPaperSizes();
    // Without a list from the device, every paper in the table is tried and the kit alone decides.
    if (names.isEmpty())
        names = knownPaperSizeNames();
    const int previousPaper = m_context->SelectedPaper();
    const int previousFullBleed = m_context->IsFullBleed();
    QStringList available;
    for (const QString &name : names) {
        const int paper = paperSizeValueForName(name);
        if (paper < 0)
            continue;
        if (m_context->ChoosePaper(paper, 0) == trak::StatusOk)
            available.append(name);
        if (m_context->ChoosePaper(paper, 1) == trak::StatusOk)
            available.append(name + Borderless);
    }
    m_context->ChoosePaper(previousPaper, previousFullBleed);
    return available;
}

// Works through the papers like availablePaperSizes, but returns them with their measurements and
// also heeds the device's own limits on borderless printing.
QList<GBPaper> TRAKPrintContext::buildAvailablePapers()
{
    if (!m_context)
        return {};
    const std::optional<QVariantMap> sizes = GBDeviceCapabilitiesAdditions::supportedPaperSizes(m_deviceCapabilities);
    QStringList names = sizes ? sizes->keys() : QStringList();
    if (names.isEmpty())
        names = knownPaperSizeNames();
    const QVariantList extended
        = GBDeviceCapabilitiesAdditions::extendedPaperSizes(m_deviceCapabilities).value_or(QVariantList());
    const int previousPaper = m_context->SelectedPaper();
    const int previousFullBleed = m_context->IsFullBleed();
    QList<GBPaper> papers;
    for (const QString &name : names) {
        if (extendedPaperSizeNames().contains(name) && !extended.contains(name))
            continue;
        const int paper = paperSizeValueForName(name);
        if (paper < 0)
            continue;
        // The paper has to be built right after it is selected, because its measurements are read
        // from the kit's current selection, not looked up by name.
        if (m_context->ChoosePaper(paper, 0) == trak::StatusOk)
            papers.append(makePaperSelectedInContextWithName(name));
        const QVariantMap entry = sizes ? sizes->value(name).toMap() : QVariantMap();
        // The device's refusal is checked first, so the kit is not even asked to select a
        // borderless variant the device rules out.
        if (!entry.value(QStringLiteral("BorderlessPrintingUnsupported")).toBool()
            && m_context->ChoosePaper(paper, 1) == trak::StatusOk)
            papers.append(makePaperSelectedInContextWithName(GBPaper::borderlessPaperNameForName(name)));
    }
    m_context->ChoosePaper(previousPaper, previousFullBleed);
    return papers;
}

// The name is only a label here; the sizes are those of whatever paper the kit has selected.
// Inches become points: 8.5 by 11 gives 612 by 792.
GBPaper TRAKPrintContext::makePaperSelectedInContextWithName(const QString &name) const
{
    const QRectF page = pageRect();
    return GBPaperDescriptionManager::defaultManager().makePaperWithName(
        name, paperSize() * 72, QRectF(page.topLeft() * 72, page.size() * 72));
}

QVariantMap TRAKPrintContext::currentSettings() const
{
    return { { QStringLiteral("media"), mediaTypeName() }, { QStringLiteral("quality"), qualityName() },
        { QStringLiteral("colorMode"), colorModeName() }, { QStringLiteral("paperSource"), mediaSourceName() },
        { QStringLiteral("duplex-mode"), duplexModeName() } };
}

// Both steps run before the results are combined. Joining the calls with && directly would skip
// quality, tray and duplex whenever the paper is refused.
bool TRAKPrintContext::applyPrintInfo(const GBPrintInfo &printInfo)
{
    const bool paper = applyPaperSizeFromPrintInfo(printInfo);
    const bool settings = applyPrintSettingsFromPrintInfo(printInfo);
    return paper && settings;
}

bool TRAKPrintContext::applyPaperSizeFromPrintInfo(const GBPrintInfo &printInfo)
{
    const std::optional<GBPaper> paper = printInfo.paper();
    return paper && setPaperSizeNamed(paper->name());
}

// The result tells only whether the print mode was accepted. Tray and duplex are set even when it
// was not, and a refusal of theirs does not show in the result.
bool TRAKPrintContext::applyPrintSettingsFromPrintInfo(const GBPrintInfo &printInfo)
{
    const QVariantMap attributes = printInfo.attributes();
    if (!m_context || attributes.isEmpty())
        return false;
    const int quality = qualityValueForName(attributes.value(QStringLiteral("quality")).toString());
    const int media = mediaTypeValueForName(attributes.value(QStringLiteral("media")).toString());
    const auto colorMode = attributes.find(QStringLiteral("colorMode"));
    // A missing colour setting means colour, but one that is present and unknown gives -1 and
    // keeps the mode from being selected. Missing quality or media also give -1, through the empty
    // string.
    const int color = colorMode == attributes.cend() ? 2 : colorModeValueForName(colorMode.value().toString());
    bool result = false;
    if (quality >= 0 && media >= 0 && color >= 0)
        result = m_context->SelectPrintMode(quality, media, color, 0) == trak::StatusOk;
    const QString tray = attributes.value(GBPrintInfo::SelectedTrayKey).toString();
    // Without a tray in the print info the current source stays, whereas the duplex mode below is
    // always set and falls back to off.
    if (!tray.isEmpty())
        m_context->SetMediaSource(mediaSourceValueForName(tray));
    m_context->SetDuplexMode(duplexModeValueForName(attributes.value(GBPrintInfo::DuplexModeKey).toString()));
    return result;
}

std::shared_ptr<TRAKPrintSettingsConstrains> TRAKPrintContext::printSettingsConstrainsForPrintInfo(
    GBPrintInfo *printInfo)
{
    return constrainsForPrintInfo(printInfo, true);
}

std::shared_ptr<TRAKPrintSettingsConstrains> TRAKPrintContext::printModesConstrainsForPrintInfo(GBPrintInfo *printInfo)
{
    return constrainsForPrintInfo(printInfo, false);
}

// Selects the print info's paper for the duration of the query, because the trays and modes the
// kit accepts are tested with that paper in force. Null when the paper is missing, unknown or
// refused; the previous paper is restored on that path too.
std::shared_ptr<TRAKPrintSettingsConstrains> TRAKPrintContext::constrainsForPrintInfo(
    GBPrintInfo *printInfo, bool withTrays)
{
    if (!printInfo || !m_context)
        return nullptr;
    const int previousPaper = m_context->SelectedPaper();
    const int previousFullBleed = m_context->IsFullBleed();
    if (!applyPaperSizeFromPrintInfo(*printInfo)) {
        m_context->ChoosePaper(previousPaper, previousFullBleed);
        return nullptr;
    }
    auto constrains = std::make_shared<TRAKPrintSettingsConstrains>();
    if (withTrays)
        constrainPaperTrays(*constrains, *printInfo);
    constrainPrintModes(*constrains, *printInfo);
    m_context->ChoosePaper(previousPaper, previousFullBleed);
    return constrains;
}

// Keeps the trays the kit accepts for the selected paper, in the print info's order, and restores
// the source afterwards.
void TRAKPrintContext::constrainPaperTrays(TRAKPrintSettingsConstrains &constrains, GBPrintInfo &printInfo)
{
    if (!m_context)
        return;
    const int32_t previousSource = m_context->CurrentMediaSource();
    // Paper 24 is "photo-5x7-13x18" in knownPaperSizeNames, and source 6 below is the photo tray.
    // That pair needs the device's word or a matching model name, even after the kit has accepted
    // the tray.
    const bool photo5x7 = m_context->SelectedPaper() == 24;
    const bool photoTrayFor5x7 = GBDeviceCapabilitiesAdditions::is5x7PhotoTraySuported(m_deviceCapabilities)
        || m_modelName.contains(QLatin1String("corin"), Qt::CaseInsensitive);
    for (const QVariant &value :
        printInfo.availableValuesForPrintSetting(GBPrintInfo::SelectedTrayKey).value_or(QVariantList())) {
        const QString tray = value.toString();
        const int source = mediaSourceValueForName(tray);
        if (m_context->SetMediaSource(source) != trak::StatusOk)
            continue;
        if (photo5x7 && source == 6 && !photoTrayFor5x7)
            continue;
        constrains.appendPaperTray(tray);
    }
    m_context->SetMediaSource(previousSource);
}

// Tries every combination of media, quality and colour on the kit and keeps those it really takes:
// 3 media, 2 qualities and 2 colours make 12 attempts. The selected paper must already be the one
// asked about.
void TRAKPrintContext::constrainPrintModes(TRAKPrintSettingsConstrains &constrains, GBPrintInfo &printInfo)
{
    if (!m_context)
        return;
    auto names = [&printInfo](const QString &setting) {
        QStringList list;
        for (const QVariant &value : printInfo.availableValuesForPrintSetting(setting).value_or(QVariantList()))
            list.append(value.toString());
        return list;
    };
    // Media reported by the device take precedence; the print info's own list serves only when
    // there are none.
    QStringList mediaNames = supportedPaperTypes();
    if (mediaNames.isEmpty())
        mediaNames = names(QStringLiteral("media"));
    const QStringList qualityNames = names(QStringLiteral("quality"));
    const QStringList colorNames = names(QStringLiteral("colorMode"));

    int previousQuality = 0, previousMedia = 0, previousColor = 2, previousText = 0;
    const bool hadMode
        = m_context->CurrentModeSettings(previousQuality, previousMedia, previousColor, previousText) == trak::StatusOk;
    const bool twoSidedPaper = m_duplexInstalled && allowsTwoSidedPrintingForSelectedPaper();
    for (const QString &mediaName : mediaNames) {
        for (const QString &qualityName : qualityNames) {
            for (const QString &colorName : colorNames) {
                const int quality = qualityValueForName(qualityName);
                const int media = mediaTypeValueForName(mediaName);
                const int color = colorModeValueForName(colorName);
                if (quality < 0 || media < 0 || color < 0)
                    continue;
                if (m_context->SelectPrintMode(quality, media, color, 0) != trak::StatusOk)
                    continue;
                int q = -1, m = -1, c = -1, t = 0;
                // An accepted request is not enough. The mode is read back and dropped if it
                // differs from what was asked, so a substituted mode is not listed under the wrong
                // names. The starting values of -1 cannot match a valid request.
                if (m_context->CurrentModeSettings(q, m, c, t) != trak::StatusOk || q != quality || m != media
                    || c != color)
                    continue;
                // The kit's answer concerns the mode just selected, so it has to be asked at this
                // point in the loop. Duplex is offered only for plain paper, with a duplexer
                // installed and a paper that allows it.
                const bool duplexCapable
                    = mediaName == QLatin1String("plain-paper") && twoSidedPaper && m_context->IsDuplexCapable();
                constrains.appendPrintModeWithQuality(qualityName, mediaName, colorName, duplexCapable);
            }
        }
    }
    if (hadMode)
        m_context->SelectPrintMode(previousQuality, previousMedia, previousColor, previousText ? 1 : 0);
}

// The settings go in before the processor begins, so it finds the context already set up for its
// job. Fails only without a processor or when the processor itself cannot begin.
bool TRAKPrintContext::beginJob(TRAKJobProcessing *processor)
{
    if (!processor)
        return false;
    // Whatever the kit refuses (a mode it only warns about, a missing quality) keeps the setting
    // in force; the job prints with it.
    applyPrintInfo(processor->printInfo());
    return processor->beginWithContext(this);
}

// Prints the selected pages once per copy, in the chosen order, adding blank sides so that
// two-sided copies do not share a sheet. The first failing step ends the job with false.
bool TRAKPrintContext::processJob(TRAKJobProcessing *processor)
{
    if (!processor || !m_context)
        return false;
    const GBPrintInfo &printInfo = processor->printInfo();
    // Order 0 leaves the choice to the printer; otherwise the job's own order applies, and 2 means
    // last page first.
    const int order = printInfo.pageOrder() == 0 ? defaultPageOrder() : int(printInfo.pageOrder());
    const quint64 copies = printInfo.numberOfCopies();
    const int duplex = m_context->GetDuplexMode();
    const bool twoSided = duplex == 1 || duplex == 2;
    // A negative page count is treated as none, so the loops below do nothing.
    const int pages = std::max(0, processor->numberOfPages());

    // Printing last page first on both sides: an odd page count needs its blank back up front.
    bool leadingBlank = false;
    if (twoSided && order == 2 && pages > 0) {
        int selected = 0;
        for (int page = 0; page < pages; ++page)
            selected += processor->isPageSelected(page) ? 1 : 0;
        // With pages 0 to 2 selected the sides are blank, 2, 1, 0: two full sheets, with 1 and 0
        // sharing the second. A single page in a single copy needs no blank, but with more copies
        // each one gets it to stay on its own sheet.
        leadingBlank = (selected % 2) == 1 && (selected > 1 || copies > 1);
    }
    for (quint64 copy = 0; copy < copies; ++copy) {
        int printed = 0;
        if (leadingBlank) {
            if (!processor->printEmptyPageForContext(this))
                return false;
            ++printed;
        }
        for (int step = 0; step < pages; ++step) {
            const int page = order == 2 ? pages - 1 - step : step;
            // Skipped pages are not counted as printed, so the odd or even test below goes by
            // sides actually produced.
            if (!processor->isPageSelected(page))
                continue;
            if (!processor->beginPage(page, this)) {
                // A page refused because of cancellation only leaves the page loop; a refusal for
                // another reason fails the job.
                if (processor->isCancelled())
                    break;
                return false;
            }
            if (!processor->processPage(page, this))
                return false;
            if (!processor->finishPage(page, this))
                return false;
            ++printed;
        }
        // In forward order an odd copy is filled up so that the next starts on a fresh sheet; the
        // last needs no filler. Two copies of 3 pages make 3 + 1 + 3 = 7 sides. In reverse order
        // the leading blank has already made the count even.
        if ((printed % 2) == 1 && twoSided && order != 2 && copy + 1 < copies) {
            if (!processor->printEmptyPageForContext(this))
                return false;
        }
    }
    return true;
}

bool TRAKPrintContext::finishJob(TRAKJobProcessing *processor)
{
    if (!processor)
        return false;
    // The job's end reaches the printer even when the job is cancelled.
    m_dataSender->enterCriticalDataMode();
    processor->finishWithContext(this);
    // Comes after the processor's closing step, so what that step writes is still sent, and before
    // critical mode ends, so it goes out under that mode.
    m_dataSender->finishSending();
    m_dataSender->exitCriticalDataMode();
    return true;
}

// The sender is used unchecked here and in the methods below. That relies on create() handing out
// only contexts whose initialise() succeeded.
void TRAKPrintContext::setInputStream(std::shared_ptr<platform::InputStream> input,
    std::shared_ptr<platform::OutputStream> output, platform::RunLoop *runLoop, const QString &mode)
{
    m_dataSender->setInputStream(std::move(input), std::move(output), runLoop, mode);
}

void TRAKPrintContext::resetStreamsData()
{
    m_dataSender->resetStreamsData();
}

void TRAKPrintContext::prepareForDataSending()
{
    // Set before sending starts, so that the sender's first events already find this context.
    m_dataSender->setDelegate(this);
    m_dataSender->startSending();
}

void TRAKPrintContext::cancelPendingOperations()
{
    m_dataSender->cancelPendingOperations(true);
}

void TRAKPrintContext::enterCancelMode()
{
    m_dataSender->enterCancelMode();
}

void TRAKPrintContext::reportJobState(const QVariantMap &state)
{
    m_dataSender->reportJobState(state);
}

// This and the three callbacks below replace the sender with this context when passing an event
// on; without a delegate the event is dropped.
void TRAKPrintContext::dataSenderDidCompleteSending(TRAKDataSender *)
{
    if (m_delegate)
        m_delegate->printingDidCompleteForPrintContext(this);
}

void TRAKPrintContext::dataSenderErrorDidOccur(TRAKDataSender *, const platform::ErrorPtr &error)
{
    if (m_delegate)
        m_delegate->errorDidOccurInPrintContext(this, error);
}

void TRAKPrintContext::dataSenderJobNotification(TRAKDataSender *, const QVariant &info)
{
    if (m_delegate)
        m_delegate->notificationReceivedInPrintContext(this, info);
}

void TRAKPrintContext::dataSenderNotResponding(TRAKDataSender *, double timeout)
{
    if (m_delegate)
        m_delegate->printContextNotResponding(this, timeout);
}

// The number comes from the kit's printer object, and only the two printer classes tested here
// provide one. A null printer fails both casts, so a missing context, another class and a number
// of 0 all end as no value.
std::optional<quint64> TRAKPrintContext::sentJobNumber() const
{
    const trak::Printer *printer = m_context ? m_context->CurrentPrinter() : nullptr;
    quint64 number = 0;
    if (const auto *color = dynamic_cast<const trak::CNColor *>(printer))
        number = color->NamedJobNumber();
    else if (const auto *mono = dynamic_cast<const trak::CNMono *>(printer))
        number = mono->NamedJobNumber();
    if (number == 0)
        return std::nullopt;
    return number;
}
