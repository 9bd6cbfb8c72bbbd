/*
 * Holds the settings of one print job in an attribute map, beside the chosen paper and printer,
 * and keeps them consistent. A change of paper, printer or constraints drops the cached value
 * lists and then walks the settings in a fixed order of priority, replacing values that are no
 * longer offered. A preset narrows the papers and paper options through entries it leaves in the
 * map, and paper, option and composition are then matched to each other. The caches are rebuilt on
 * demand, so code that changes their inputs has to clear them.
 */
#include "GBPrintInfo.h"

#include "NSStringModelNameExtension.h"

#include "GBPaperDescriptionManager.h"
#include "platform/Bundle.h"

#include <QtCore/QMutex>

#include <cmath>

const QString GBPrintInfo::MediaKey = QStringLiteral("media");
const QString GBPrintInfo::QualityKey = QStringLiteral("quality");
const QString GBPrintInfo::ColorModeKey = QStringLiteral("colorMode");
const QString GBPrintInfo::DuplexModeKey = QStringLiteral("duplex-mode");
const QString GBPrintInfo::PaperSourceKey = QStringLiteral("paperSource");
const QString GBPrintInfo::SelectedTrayKey = QStringLiteral("selectedTray");
const QString GBPrintInfo::OrientationKey = QStringLiteral("orientation");
const QString GBPrintInfo::OrientationModeKey = QStringLiteral("orientationMode");
const QString GBPrintInfo::PageOrderKey = QStringLiteral("pageOrder");
const QString GBPrintInfo::DocumentPageCountKey = QStringLiteral("documentPageCount");
const QString GBPrintInfo::SelectedPageRangeKey = QStringLiteral("selectedPageRange");
const QString GBPrintInfo::SelectedPhotoAreaKey = QStringLiteral("selectedPhotoArea");
const QString GBPrintInfo::NumberOfImagesKey = QStringLiteral("numberOfImages");
const QString GBPrintInfo::NumberOfCopiesKey = QStringLiteral("numberOfCopies");
const QString GBPrintInfo::TransformKey = QStringLiteral("transform");
const QString GBPrintInfo::ContentModeKey = QStringLiteral("content-mode");
const QString GBPrintInfo::RenderQualityKey = QStringLiteral("render-quality");
const QString GBPrintInfo::JobNameKey = QStringLiteral("job-name");
const QString GBPrintInfo::TargetPrinterNameKey = QStringLiteral("target-printer-name");
const QString GBPrintInfo::PaperOptionKey = QStringLiteral("paper-option");
const QString GBPrintInfo::ContentCompositionKey = QStringLiteral("content-composition");
const QString GBPrintInfo::OriginatedPresetNameKey = QStringLiteral("originated-preset-name");
const QString GBPrintInfo::OriginatedPresetCategoryKey = QStringLiteral("originated-preset-category");
const QString GBPrintInfo::OriginatedPresetSupportedPapersKey = QStringLiteral("originated-preset-supported-papers");
const QString GBPrintInfo::OriginatedPresetSupportedPaperOptionsKey
    = QStringLiteral("originated-preset-supported-paper-options");

namespace {

const QString PaperKey = QStringLiteral("paper");
const QString PageOrderSetting = QStringLiteral("pageOrder");
const QString AutoTraySelection = QStringLiteral("auto-tray-selection");
const QString MainTray = QStringLiteral("main-tray");
const QRectF UnitSquare(0, 0, 1, 1);

const bool registeredGBPrintInfo = [] {
    platform::KeyedUnarchiver::registerClass<GBPrintInfo>(QStringLiteral("GBPrintInfo"));
    return true;
}();

// Tests the stored type, not whether a conversion would work: the string "3" is refused, though
// toULongLong would read it as 3.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Truncation toward zero to whole points.
double wholePoints(double value)
{
    // Both 16.56 and -16.56 lose their fraction, so papers that differ by less than a point count
    // as equal in validatePaper.
    return std::trunc(value);
}

} // namespace

// Creation

GBPrintInfo::GBPrintInfo()
{
    setDefaults();
}

// The defaults come first so that the dictionary is applied on top of them.
GBPrintInfo::GBPrintInfo(const QVariantMap &dictionary)
{
    setDefaults();
    addEntriesFromDictionary(dictionary);
}

void GBPrintInfo::setDefaults()
{
    m_checkPrinterState = true;
    setTransform(QTransform());
    setContentMode(0);
    setRenderQuaility(0.9f);
    setSelectedPhotoArea(UnitSquare);
    setNumberOfImages(1);
    // The orientation and page-count setters store only a change, so these two stay absent.
    setDocumentPageCount(0);
    setPrintOrientation(0);
    setPageOrder(0);
    setColorMode(QStringLiteral("color"));
    setDuplexMode(QStringLiteral("off"));
    setPaperSource(AutoTraySelection);
    attributes().insert(SelectedTrayKey, MainTray);
}

// The preset has to be applied before the paper is set: it stores the suggested papers and the
// paper options that setPaper works with. For an unknown category no preset is applied, and the
// paper is still asked for by that category.
GBPrintInfo::Ptr GBPrintInfo::defaultPrintInfoForPresetCategory(const QString &category)
{
    auto info = std::make_shared<GBPrintInfo>(QVariantMap { { OrientationKey, QVariant::fromValue<quint64>(0) } });
    const auto presets = GBPrintPreset::defaultPresets();
    const auto preset = presets.constFind(category);
    if (preset != presets.constEnd())
        info->applyPreset(**preset);
    info->setPaper(GBPrintPreset::defaultPaperForPresetOfCategory(category));
    return info;
}

GBPrintInfo::Ptr GBPrintInfo::defaultProfilePrintInfo()
{
    return defaultPrintInfoForPresetCategory(QStringLiteral("general"));
}

GBPrintInfo::Ptr GBPrintInfo::defaultPhotoProfilePrintInfo()
{
    return defaultPrintInfoForPresetCategory(QStringLiteral("photo"));
}

GBPrintInfo::Ptr GBPrintInfo::defaultMixedProfilePrintInfo()
{
    return defaultPrintInfoForPresetCategory(QStringLiteral("mixed"));
}

GBPrintInfo::Ptr GBPrintInfo::defaultEverydayProfilePrintInfo()
{
    auto info = defaultPrintInfoForPresetCategory(QStringLiteral("everyday"));
    info->setContentMode(1);
    return info;
}

// Key-value access

void GBPrintInfo::setValue(const QVariant &value, const QString &key)
{
    // An invalid QVariant means "no value" and removes the key, so a later isValid() test tells
    // whether the setting exists.
    if (value.isValid())
        attributes().insert(key, value);
    else
        attributes().remove(key);
}

// A null string removes the key, while an empty one that is not null is stored.
void GBPrintInfo::setStringValue(const QString &value, const QString &key)
{
    setValue(value.isNull() ? QVariant() : QVariant(value), key);
}

bool GBPrintInfo::boolForKey(const QString &key) const
{
    return valueForPrintSetting(key).toBool();
}

void GBPrintInfo::setBool(bool value, const QString &key)
{
    setValue(value, key);
}

quint64 GBPrintInfo::integerForKey(const QString &key) const
{
    return valueForPrintSetting(key).toULongLong();
}

void GBPrintInfo::setInteger(quint64 value, const QString &key)
{
    setValue(QVariant::fromValue<quint64>(value), key);
}

float GBPrintInfo::floatForKey(const QString &key) const
{
    return valueForPrintSetting(key).toFloat();
}

void GBPrintInfo::setFloat(float value, const QString &key)
{
    setValue(value, key);
}

// Settings with behaviour

void GBPrintInfo::setPrintOrientation(quint64 orientation)
{
    // Setting the same orientation again returns here, so it does not disturb the chosen page
    // range. A real change selects all pages.
    if (orientation == printOrientation())
        return;
    setInteger(orientation, OrientationKey);
    selectAllPages();
}

void GBPrintInfo::setDocumentPageCount(quint64 count)
{
    // As with the orientation, only a real change resets the selection; a range chosen for the old
    // count may not fit the new one.
    if (count == documentPageCount())
        return;
    setInteger(count, DocumentPageCountKey);
    selectAllPages();
}

quint64 GBPrintInfo::numberOfImages() const
{
    const QVariant value = valueForPrintSetting(NumberOfImagesKey);
    return value.isValid() ? value.toULongLong() : 1;
}

void GBPrintInfo::setNumberOfImages(quint64 number)
{
    // The comparison needs the old number, so it comes before the new one is stored. Another
    // number of images makes the former crop meaningless, and the area goes back to the whole
    // image.
    if (number != numberOfImages())
        setSelectedPhotoArea(UnitSquare);
    setInteger(number, NumberOfImagesKey);
}

quint64 GBPrintInfo::numberOfCopies() const
{
    const QVariant value = valueForPrintSetting(NumberOfCopiesKey);
    // A missing value, a value that is not a number and a stored 0 all read as one copy.
    if (!isNumber(value))
        return 1;
    const quint64 copies = value.toULongLong();
    return copies != 0 ? copies : 1;
}

QTransform GBPrintInfo::transform() const
{
    const QVariant value = valueForPrintSetting(TransformKey);
    return value.metaType() == QMetaType::fromType<QTransform>() ? value.value<QTransform>() : QTransform();
}

// A missing area, or a value of another type, gives an empty rectangle and not the unit square
// that setDefaults stores.
QRectF GBPrintInfo::selectedPhotoArea() const
{
    const QVariant value = valueForPrintSetting(SelectedPhotoAreaKey);
    return value.metaType() == QMetaType::fromType<QRectF>() ? value.toRectF() : QRectF(0, 0, 0, 0);
}

QStringList GBPrintInfo::suggestedPaperNames() const
{
    return valueForPrintSetting(OriginatedPresetSupportedPapersKey).toStringList();
}

// The keys are removed, not set back to their defaults, so the getters decide what is read next:
// one image and one copy, an identity transform, an empty photo area. Paper, printer and preset
// entries stay.
void GBPrintInfo::resetDocumentSpecificSettings()
{
    for (const QString &key : { JobNameKey, DocumentPageCountKey, SelectedPageRangeKey, SelectedPhotoAreaKey,
             TransformKey, ContentModeKey, RenderQualityKey, OrientationModeKey, NumberOfCopiesKey, NumberOfImagesKey })
        attributes().remove(key);
}

// Page selection

void GBPrintInfo::selectPagesInRange(const GBRange &range)
{
    // A range that does not fit is ignored and the old selection stays. With 10 pages and a length
    // of 3, location 7 is accepted because 10 - 3 = 7, and location 8 is refused.
    const quint64 count = documentPageCount();
    // location + length <= count, without overflowing.
    if (range.length > count || range.location > count - range.length)
        return;
    setValue(QVariant::fromValue(range), SelectedPageRangeKey);
}

GBRange GBPrintInfo::selectedPageRange() const
{
    const QVariant value = valueForPrintSetting(SelectedPageRangeKey);
    if (value.metaType() == QMetaType::fromType<GBRange>())
        return value.value<GBRange>();
    // Without a stored range the whole document counts as selected.
    return GBRange { 0, documentPageCount() };
}

quint64 GBPrintInfo::selectedPageCount() const
{
    const QVariant value = valueForPrintSetting(SelectedPageRangeKey);
    if (value.metaType() == QMetaType::fromType<GBRange>())
        return value.value<GBRange>().length;
    return documentPageCount();
}

bool GBPrintInfo::isPageSelectedForIndex(quint64 index) const
{
    const QVariant value = valueForPrintSetting(SelectedPageRangeKey);
    if (value.metaType() != QMetaType::fromType<GBRange>())
        return true;
    const GBRange range = value.value<GBRange>();
    // The first test keeps the unsigned subtraction from wrapping. For location 2 and length 3,
    // indexes 2 to 4 are selected; index 5 gives 3 < 3 and is not.
    return index >= range.location && index - range.location < range.length;
}

// Page geometry

QSizeF GBPrintInfo::paperSizeForPrintOrientation(quint64 orientation) const
{
    const QSizeF size = m_paper ? m_paper->size() : QSizeF(0, 0);
    // Only orientation 1 turns the sheet. Orientation 2, which leaves the choice to the document,
    // is treated as portrait here.
    return orientation == 1 ? size.transposed() : size;
}

QRectF GBPrintInfo::pageRectForPrintOrientation(quint64 orientation) const
{
    if (!m_paper)
        return QRectF(0, 0, 0, 0);
    const QRectF rect = m_paper->pageRect();
    if (orientation != 1)
        return rect;
    // The sheet is turned by a quarter: the top margin becomes the left one and the right margin
    // becomes the top one. On a 612 x 792 sheet, (18, 9, 576, 747) becomes (9, 612 - 594, 747,
    // 576) = (9, 18, 747, 576), which leaves 792 - 756 = 36 at the right, the former bottom
    // margin.
    return QRectF(rect.y(), m_paper->size().width() - (rect.x() + rect.width()), rect.height(), rect.width());
}

quint64 GBPrintInfo::printOrientationForPDFPage(const std::optional<GBPDFPageBox> &page) const
{
    const quint64 orientation = printOrientation();
    // Only orientation 2 looks at the page. Without a page the 2 is returned unchanged, and the
    // geometry methods then use portrait.
    if (!page || orientation != 2)
        return orientation;
    // QTransform turns quarter turns exactly, so a square page stays portrait.
    const QPointF turned = QTransform()
                               .rotate(-page->rotationAngle)
                               .map(QPointF(page->mediaBoxSize.width(), page->mediaBoxSize.height()));
    // Rotation can make a coordinate negative, hence the absolute values. A 612 x 792 page with a
    // rotation angle of 90 maps to (792, -612), and 792 > 612 gives landscape.
    return std::abs(turned.x()) > std::abs(turned.y()) ? 1 : 0;
}

QSizeF GBPrintInfo::paperSizeForPDFPage(const std::optional<GBPDFPageBox> &page) const
{
    return paperSizeForPrintOrientation(printOrientationForPDFPage(page));
}

QRectF GBPrintInfo::pageRectForPDFPage(const std::optional<GBPDFPageBox> &page) const
{
    return pageRectForPrintOrientation(printOrientationForPDFPage(page));
}

// Gives just the size of the printable area, turned for landscape; the margins are dropped and the
// origin is always (0, 0).
QRectF GBPrintInfo::imageablePageRect() const
{
    const QSizeF size = m_paper ? m_paper->pageRect().size() : QSizeF(0, 0);
    return QRectF(QPointF(0, 0), printOrientation() == 1 ? size.transposed() : size);
}

// Printer binding

void GBPrintInfo::setPrinter(const std::shared_ptr<GBPrinterBinding> &printer)
{
    // The same printer object again changes nothing, so the settings are not validated a second
    // time.
    if (printer == m_printer)
        return;
    m_printer = printer;
    setTargetPrinterName(printer ? printer->name() : QString());
    resetPrinterSettings();
}

// The first clearing removes lists that belong to the former printer before the paper is matched
// to the new one. Matching can fill the caches again, so they are cleared once more. The last call
// is needed because setPaper validates the settings only when the paper really changes.
void GBPrintInfo::resetPrinterSettings()
{
    m_availableValues.clear();
    m_applicableValues.reset();
    m_constrains.reset();
    validatePaper();
    adjustPaperToCurrentPaperOption();
    m_availableValues.clear();
    m_applicableValues.reset();
    m_constrains.reset();
    validateForSelectedSetting(std::nullopt);
}

std::shared_ptr<GBPrintSettingsConstrains> GBPrintInfo::printSettingsConstrains()
{
    // Made on first use from the current state of this print info, which is why a new paper or
    // printer has to reset it. Without a printer, and with none set by hand, the result is null
    // and only the applicable lists limit the settings.
    if (!m_constrains && m_printer)
        m_constrains = m_printer->printSettingsConstrainsForPrintInfo(*this);
    return m_constrains;
}

void GBPrintInfo::setPrintSettingsConstrains(const std::shared_ptr<GBPrintSettingsConstrains> &constrains)
{
    if (constrains == m_constrains)
        return;
    m_constrains = constrains;
    // The narrowed lists were computed under the old constraints. The applicable lists do not
    // depend on constraints and stay.
    m_availableValues.clear();
    validateForSelectedSetting(std::nullopt);
}

// Value lists

const GBPrintInfo::SettingValues &GBPrintInfo::applicablePrintSettingsValues()
{
    // The returned reference points into the cache and is good only until the cache is reset, for
    // instance by setPaper.
    if (m_applicableValues)
        return *m_applicableValues;
    SettingValues values;
    values.insert(
        ColorModeKey, { QStringLiteral("color"), QStringLiteral("black-and-white"), QStringLiteral("grayscale") });
    values.insert(DuplexModeKey,
        { QStringLiteral("off"), QStringLiteral("short-edge-binding"), QStringLiteral("long-edge-binding"),
            QStringLiteral("on") });
    values.insert(QualityKey, { QStringLiteral("draft"), QStringLiteral("normal"), QStringLiteral("best") });
    // Media and tray values come from the paper. Without a paper, or with one that lacks the
    // attribute, the setting has no list at all, and validateSetting then leaves its value alone.
    if (m_paper) {
        const QVariantMap paperAttributes = m_paper->attributes();
        if (paperAttributes.contains(GBPaper::SupportedPaperTypesKey))
            values.insert(MediaKey, paperAttributes.value(GBPaper::SupportedPaperTypesKey).toList());
        if (paperAttributes.contains(GBPaper::SupportedPaperSourcesKey))
            values.insert(SelectedTrayKey, paperAttributes.value(GBPaper::SupportedPaperSourcesKey).toList());
    }
    // Without a printer, or with one that names no trays, the choice is automatic selection or the
    // main tray.
    const QStringList trays = m_printer ? m_printer->supportedTrays() : QStringList();
    values.insert(
        PaperSourceKey, trays.isEmpty() ? QVariantList { AutoTraySelection, MainTray } : QVariant(trays).toList());
    values.insert(PageOrderKey,
        { QVariant::fromValue<quint64>(0), QVariant::fromValue<quint64>(1), QVariant::fromValue<quint64>(2) });
    values.insert(OrientationKey,
        { QVariant::fromValue<quint64>(2), QVariant::fromValue<quint64>(1), QVariant::fromValue<quint64>(0) });
    m_applicableValues = values;
    return *m_applicableValues;
}

// An empty optional makes the next read build the standard lists again. The current settings are
// not validated here.
void GBPrintInfo::setApplicablePrintSettingsValues(const std::optional<SettingValues> &values)
{
    m_applicableValues = values;
}

std::optional<QVariantList> GBPrintInfo::applicableValuesForPrintSetting(const QString &setting)
{
    const SettingValues &values = applicablePrintSettingsValues();
    const auto it = values.constFind(setting);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QVariantList> GBPrintInfo::availableValuesForPrintSetting(const QString &setting)
{
    // The list narrowed by validateSetting wins, even when it is empty. Without one, the full
    // applicable list is returned.
    const auto it = m_availableValues.constFind(setting);
    if (it != m_availableValues.constEnd())
        return *it;
    return applicableValuesForPrintSetting(setting);
}

// Validation

const QStringList &GBPrintInfo::printSettingsPriorties()
{
    // The order is the rule of validation: a setting is fitted to the ones before it, so media can
    // force another quality but quality does not force another media. Settings missing from this
    // list are not validated.
    static const QStringList priorities { MediaKey, QualityKey, ColorModeKey, DuplexModeKey, SelectedTrayKey,
        PaperSourceKey };
    return priorities;
}

bool GBPrintInfo::isValidationRequiredForPrintSetting(const QString &setting)
{
    return printSettingsPriorties().contains(setting);
}

// Call this after the value has been changed: the changed setting is kept, and the ones of lower
// priority are adjusted to it.
void GBPrintInfo::validateValueForKey(const QString &key)
{
    if (!key.isNull() && isValidationRequiredForPrintSetting(key))
        validateForSelectedSetting(key);
}

void GBPrintInfo::validateForSelectedSetting(const std::optional<QString> &setting)
{
    // Without a setting the position is -1 and validation starts at 0, with every setting. For
    // quality, at position 1, it starts at 2 with the colour mode. For the paper source, the last
    // one, nothing is left to do.
    const QStringList &priorities = printSettingsPriorties();
    const qsizetype position = setting ? priorities.indexOf(*setting) : -1;
    const qsizetype start = position + 1;
    if (start >= priorities.size())
        return;
    QVariantMap related;
    for (qsizetype i = 0; i < priorities.size(); ++i) {
        const QString &name = priorities[i];
        // The map holds only the settings before this one, including values that were just
        // corrected. Those before the start are collected but not changed.
        if (i >= start)
            validateSetting(name, related);
        const QVariant value = valueForPrintSetting(name);
        if (value.isValid())
            related.insert(name, value);
    }
}

void GBPrintInfo::validateSetting(const QString &setting, const QVariantMap &relatedSettingValues)
{
    m_availableValues.remove(setting);
    if (auto constrains = printSettingsConstrains()) {
        constrains->setCurrentValueSet(relatedSettingValues);
        const QVariantList allowed = constrains->availableValuesForSetting(setting);
        // An empty answer is taken as "no restriction", and the applicable list stays in force.
        // Otherwise the values are filtered in the order of the applicable list, because the first
        // one may become the fallback below.
        if (!allowed.isEmpty()) {
            QVariantList available;
            for (const QVariant &value : applicableValuesForPrintSetting(setting).value_or(QVariantList()))
                if (allowed.contains(value))
                    available.append(value);
            m_availableValues.insert(setting, available);
        }
    }

    const QVariantList list = availableValuesForPrintSetting(setting).value_or(QVariantList());
    const QVariant current = valueForPrintSetting(setting);
    // A value that is still offered is kept. An empty list gives nothing to choose from, so the
    // current value stays then as well.
    if (list.isEmpty() || (current.isValid() && list.contains(current)))
        return;
    QVariant value;
    // A single choice is taken directly. If "color" is no longer offered but "black-and-white" and
    // "grayscale" are, the printer's default is used when it is one of the two, else
    // "black-and-white" as the first.
    if (list.size() == 1) {
        value = list.first();
    } else {
        const QVariant printerDefault = m_printer ? m_printer->defaultSettings().value(setting) : QVariant();
        value = printerDefault.isValid() && list.contains(printerDefault) ? printerDefault : list.first();
    }
    setValue(value, setting);
}

// Search

QStringList GBPrintInfo::changeablePrintSettingsPriorties() const
{
    // Photo jobs differ in their media, the other categories in quality, colour and duplex mode.
    // Both search methods work from this split.
    if (originatedPresetCategory() == QLatin1String("photo"))
        return { MediaKey };
    return { QualityKey, ColorModeKey, DuplexModeKey };
}

std::optional<QVariantList> GBPrintInfo::searchKeywordValuesForPrintSetting(const QString &setting)
{
    const QStringList changeable = changeablePrintSettingsPriorties();
    if (!isValidationRequiredForPrintSetting(setting) || !changeable.contains(setting))
        return std::nullopt;
    // Only settings that are not changeable are passed to the constraints. The current choice of
    // one changeable setting thus does not hide values of another from the search.
    QVariantMap related;
    for (const QString &other : printSettingsPriorties()) {
        if (changeable.contains(other))
            continue;
        const QVariant value = valueForPrintSetting(other);
        if (value.isValid())
            related.insert(other, value);
    }
    const auto constrains = printSettingsConstrains();
    if (!constrains)
        return std::nullopt;
    constrains->setCurrentValueSet(related);
    const QVariantList allowed = constrains->availableValuesForSetting(setting);
    if (allowed.isEmpty())
        return std::nullopt;
    QVariantList values;
    for (const QVariant &value : applicableValuesForPrintSetting(setting).value_or(QVariantList()))
        if (allowed.contains(value))
            values.append(value);
    if (values.isEmpty())
        return std::nullopt;
    return values;
}

QSet<QString> GBPrintInfo::searchKeywords()
{
    QSet<QString> words;
    for (const GBPaperOption &option : availablePaperOptions())
        words.insert(option.humanReadableName());

    // Constraints and value lists belong to one paper, so each available paper is set in turn and
    // its values are collected. The current paper is kept here and set again at the end. Without a
    // printer no setting counts as changeable, and only the names of the paper options are
    // returned.
    const std::optional<GBPaper> remembered = m_paper;
    const QList<GBPaper> papers = availablePapers();
    const QStringList changeable = m_printer ? m_printer->namesOfChangeableSettings() : QStringList();
    for (const GBPaper &paper : papers) {
        setPaper(paper, false);
        for (const QString &setting : { MediaKey, QualityKey, ColorModeKey, DuplexModeKey }) {
            if (!changeable.contains(setting))
                continue;
            for (const QVariant &value : searchKeywordValuesForPrintSetting(setting).value_or(QVariantList())) {
                const QString text = localizedValue(setting, value.toString());
                // localizedValue gives an empty text for a value missing from its table, and such
                // a value adds no word.
                if (!text.isEmpty())
                    words.insert(text);
            }
        }
    }
    setPaper(remembered, false);
    return words;
}

// Papers

QString GBPrintInfo::selectedPaperTray()
{
    // A source chosen by hand wins. For automatic selection the printer decides if it can;
    // otherwise a photo job takes the photo tray when the paper allows it, and everything else
    // takes the main tray.
    const QString source = paperSource();
    if (source != AutoTraySelection)
        return source;
    if (m_printer && m_printer->isAutoTraySupported())
        return QStringLiteral("automatic");
    const QString photoTray = QStringLiteral("photo-tray");
    if (originatedPresetCategory() == QLatin1String("photo")
        && availableValuesForPrintSetting(SelectedTrayKey).value_or(QVariantList()).contains(photoTray))
        return photoTray;
    return MainTray;
}

QSet<QString> GBPrintInfo::defaultPhotoPaperSizes()
{
    return { QStringLiteral("photo-4x6-10x15"), QStringLiteral("photo-l-35x5"), QStringLiteral("photo-5x7-13x18") };
}

QList<GBPaper> GBPrintInfo::availablePapers() const
{
    // No suggested names means no restriction. Otherwise the result follows the order of the
    // names, not that of the printer, and a name without a paper is left out. Without a printer
    // the generic papers take the place of the printer's.
    const QStringList suggested = suggestedPaperNames();
    if (m_printer) {
        const QList<GBPaper> papers = m_printer->papers();
        if (suggested.isEmpty())
            return papers;
        QList<GBPaper> result;
        for (const QString &name : suggested)
            for (const GBPaper &paper : papers)
                if (paper.name() == name)
                    result.append(paper);
        return result;
    }
    const GBPaperDescriptionManager &manager = GBPaperDescriptionManager::defaultManager();
    if (suggested.isEmpty())
        return manager.genericPapers().values();
    QList<GBPaper> result;
    for (const QString &name : suggested)
        if (auto paper = manager.genericPaperNamed(name))
            result.append(*paper);
    return result;
}

void GBPrintInfo::setPaper(const std::optional<GBPaper> &paper, bool validate)
{
    if (m_paper == paper)
        return;
    m_paper = paper;
    // Without validation the paper is taken as given and the paper option is left alone.
    // validatePaper sets its own choice in this way, which keeps the two methods from calling each
    // other without end.
    if (validate) {
        validatePaper();
        validatePaperOptionForPaper(paper);
    }
    // Everything cached may describe the former paper, so it is dropped before the settings are
    // checked against the new one.
    m_availableValues.clear();
    m_applicableValues.reset();
    m_constrains.reset();
    validateForSelectedSetting(std::nullopt);
}

void GBPrintInfo::validatePaper()
{
    if (!m_paper)
        return;
    const QList<GBPaper> available = availablePapers();
    // With nothing to choose from the paper is kept. Otherwise it must match an available one
    // exactly, in its margins and attributes too.
    if (available.isEmpty() || available.contains(*m_paper))
        return;
    for (const GBPaper &paper : available) {
        // The same name with other numbers, such as a printer's own margins: the available paper
        // replaces the current one, and a paper option that names it still fits.
        if (paper.name() == m_paper->name()) {
            setPaper(paper, false);
            return;
        }
    }

    // The nearest paper: the smallest size difference, then the smallest margin difference, then
    // the earlier one, all in whole points.
    const GBPaper current = *m_paper;
    const double width = current.size().width();
    const double height = current.size().height();
    const double most = std::max(width, height);
    // Both limits start at the longer side of the current sheet, so a paper has to differ by less
    // than that to be chosen.
    double bestSize = most;
    double bestMargin = most;
    std::optional<GBPaper> choice;
    for (const GBPaper &paper : available) {
        double sizeDifference = std::max(
            std::abs(wholePoints(paper.size().width() - width)), std::abs(wholePoints(paper.size().height() - height)));
        double baseline;
        // A smaller size difference restarts the margin contest, a larger one skips the paper, an
        // equal one must win on margins. From generic letter (612 x 792), generic A4 (595.44 x
        // 841.68) differs by 16 and 49, so 49 counts, with a margin difference of 8. Legal, at
        // 216, is then skipped. Borderless A4 ties at 49 but loses with a margin difference of 36.
        if (bestSize - sizeDifference > 0.01) {
            baseline = most;
        } else if (wholePoints(bestSize - sizeDifference) != 0) {
            continue;
        } else {
            baseline = bestMargin;
            sizeDifference = bestSize;
        }
        const double marginDifference = std::max({ std::abs(wholePoints(paper.topMargin() - current.topMargin())),
            std::abs(wholePoints(paper.leftMargin() - current.leftMargin())),
            std::abs(wholePoints(paper.rightMargin() - current.rightMargin())),
            std::abs(wholePoints(paper.bottomMargin() - current.bottomMargin())) });
        if (baseline - marginDifference > 0.01) {
            choice = paper;
            bestMargin = marginDifference;
        } else {
            bestMargin = baseline;
        }
        bestSize = sizeDifference;
    }
    setPaper(choice, false);
    validatePaperOptionForPaper(choice);
}

// Paper options and compositions

std::optional<GBPaperOption> GBPrintInfo::paperOption() const
{
    const QVariant value = valueForPrintSetting(PaperOptionKey);
    if (value.metaType() != QMetaType::fromType<GBPaperOption>())
        return std::nullopt;
    return value.value<GBPaperOption>();
}

void GBPrintInfo::setPaperOption(const std::optional<GBPaperOption> &option)
{
    // An empty option is ignored, so this method cannot clear a choice already made.
    if (!option || option == paperOption())
        return;
    const QVariant presetOptions = valueForPrintSetting(OriginatedPresetSupportedPaperOptionsKey);
    // When a preset has stored its options, only one of those is accepted. Options are compared by
    // name and compatible names.
    if (presetOptions.isValid() && !presetOptions.value<QList<GBPaperOption>>().contains(*option))
        return;

    const QList<GBPaper> available = availablePapers();
    if (std::any_of(available.cbegin(), available.cend(),
            [&](const GBPaper &paper) { return option->isCompatibleWithPaper(paper); })) {
        if (const auto paper = option->mostProperPaperFromTheList(available)) {
            // The option is stored only when a paper for it exists. The composition is fitted
            // before the paper is set, and the paper needs no validation because it comes from the
            // available list.
            setValue(QVariant::fromValue(*option), PaperOptionKey);
            adjustToCurrentPaperOptionAttributes();
            setPaper(*paper, false);
        }
    }

    // This runs even when no available paper fitted the option. The media type is read from a
    // freshly made everyday print info.
    if (originatedPresetCategory() == QLatin1String("everyday"))
        setMediaType(defaultEverydayProfilePrintInfo()->mediaType());
}

QList<GBPaperOption> GBPrintInfo::availablePaperOptions() const
{
    const QVariant value = valueForPrintSetting(OriginatedPresetSupportedPaperOptionsKey);
    if (value.metaType() != QMetaType::fromType<QList<GBPaperOption>>())
        return {};
    // An option is offered only if at least one of its compatible papers is available, so a change
    // of printer can shorten the list.
    const QList<GBPaper> papers = availablePapers();
    QList<GBPaperOption> options;
    for (const GBPaperOption &option : value.value<QList<GBPaperOption>>())
        if (option.mostProperPaperFromTheList(papers))
            options.append(option);
    return options;
}

void GBPrintInfo::validatePaperOptionForPaper(const std::optional<GBPaper> &paper)
{
    if (!paper)
        return;
    // The current option is kept as long as it names the paper, even if another option names it
    // too.
    const auto current = paperOption();
    if (current && current->compatiblePaperNames().contains(paper->name()))
        return;
    for (const GBPaperOption &option : availablePaperOptions()) {
        if (option.compatiblePaperNames().contains(paper->name())) {
            setValue(QVariant::fromValue(option), PaperOptionKey);
            adjustToCurrentPaperOptionAttributes();
        }
    }
}

void GBPrintInfo::adjustToCurrentPaperOptionAttributes()
{
    const auto option = paperOption();
    // A composition the option allows is kept. Otherwise the option's default replaces it, and
    // without an option the invalid value removes the entry.
    const auto composition = contentComposition();
    if (composition && option && option->allowedContentCompositions().contains(*composition))
        return;
    setValue(option ? QVariant::fromValue(option->defaultContentComposition()) : QVariant(), ContentCompositionKey);
}

// Moves to a more preferred paper of the same option: if the option lists "iso-a4-borderless"
// before "iso-a4" and the paper is plain A4, a printer that offers both gets the borderless one. A
// paper outside the option is left alone.
void GBPrintInfo::adjustPaperToCurrentPaperOption()
{
    const auto option = paperOption();
    if (!option || !m_paper || !option->isCompatibleWithPaper(*m_paper))
        return;
    const auto paper = option->mostProperPaperFromTheList(availablePapers());
    if (paper && paper != m_paper)
        setPaper(*paper, false);
}

std::optional<GBContentComposition> GBPrintInfo::contentComposition() const
{
    const QVariant value = valueForPrintSetting(ContentCompositionKey);
    if (value.metaType() != QMetaType::fromType<GBContentComposition>())
        return std::nullopt;
    return value.value<GBContentComposition>();
}

void GBPrintInfo::setContentComposition(const std::optional<GBContentComposition> &composition)
{
    // A composition the current option does not allow is ignored. Without an option the allowed
    // list is empty, so none is accepted.
    if (composition && availableContentCompositions().contains(*composition))
        setValue(QVariant::fromValue(*composition), ContentCompositionKey);
}

QList<GBContentComposition> GBPrintInfo::availableContentCompositions() const
{
    const auto option = paperOption();
    return option ? option->allowedContentCompositions() : QList<GBContentComposition>();
}

// The preset's own settings go in first, so they cannot replace the entries that record its
// origin. Neither paper nor settings are validated here; the callers set or validate the paper
// afterwards.
void GBPrintInfo::applyPreset(const GBPrintPreset &preset)
{
    addEntriesFromDictionary(preset.settings());
    setValue(preset.name(), OriginatedPresetNameKey);
    setValue(preset.categoryName(), OriginatedPresetCategoryKey);
    setValue(preset.supportedPaperSizes(), OriginatedPresetSupportedPapersKey);
    setValue(QVariant::fromValue(preset.supportedPaperOptions()), OriginatedPresetSupportedPaperOptionsKey);
}

// Localised texts

std::optional<QVariantMap> GBPrintInfo::localizedSettingNames() const
{
    const std::pair<QString, const char *> names[] = {
        { ColorModeKey, "cColorMode" },
        { PageOrderKey, "cPageOrder" },
        { MediaKey, "cPaperType" },
        { PaperSourceKey, "cPaperSource" },
        { DuplexModeKey, "cTwoSided" },
        { QualityKey, "cQuality" },
        { NumberOfCopiesKey, "cCopies" },
        { OrientationKey, "cOrientation" },
    };
    QVariantMap map;
    for (const auto &[setting, key] : names)
        map.insert(setting, platform::localizedString(QString::fromLatin1(key)));
    return map;
}

std::optional<QVariantMap> GBPrintInfo::localizedSettingValues() const
{
    using Entries = QList<std::pair<const char *, const char *>>;
    // The values are text even for numeric settings, "0" for page order 0, because localizedValue
    // looks them up by string.
    const QList<std::pair<QString, Entries>> table = {
        { ColorModeKey,
            { { "color", "cColor" }, { "black-and-white", "cColorBlackOnly" }, { "grayscale", "cColorGrayscale" } } },
        { PageOrderKey, { { "0", "cPageOrderAutomatic" }, { "1", "cPageOrderNormal" }, { "2", "cPageOrderReverse" } } },
        { MediaKey, { { "photo-paper", "cPhotoPaper" }, { "plain-paper", "cPlainPaper" } } },
        { PaperSourceKey,
            { { "photo-tray", "cPaperSourcePhotoTray" }, { "main-tray", "cMainTray" },
                { "auto-tray-selection", "cAutoSelect" } } },
        { DuplexModeKey,
            { { "off", "c2SidedOff" }, { "short-edge-binding", "c2SidedShortEdge" },
                { "long-edge-binding", "c2SidedLongEdge" }, { "on", "c2SidedOn" } } },
        { QualityKey, { { "draft", "cQualityDraft" }, { "normal", "cQualityNormal" }, { "best", "cQualityBest" } } },
        { OrientationKey, { { "0", "cPortrait" }, { "1", "cLandscape" }, { "2", "cUseDocument" } } },
    };
    QVariantMap map;
    for (const auto &[setting, entries] : table) {
        QVariantMap values;
        for (const auto &[value, key] : entries)
            values.insert(QString::fromLatin1(value), platform::localizedString(QString::fromLatin1(key)));
        map.insert(setting, values);
    }
    return map;
}

QString GBPrintInfo::localizedValue(const QString &setting, const QString &value) const
{
    // The optional always holds a map, so it is dereferenced without a test. An unknown setting or
    // value ends in an empty string.
    return localizedSettingValues()->value(setting).toMap().value(value).toString();
}

QString GBPrintInfo::profileHumanReadableName() const
{
    const QString paperName = m_paper ? m_paper->humanReadableName() : QString();
    return QStringLiteral("%1 %2").arg(paperName, platform::localizedString(originatedPresetCategory()));
}

QString GBPrintInfo::printSettingsDescription() const
{
    const auto option = paperOption();
    const QString optionName = option ? option->humanReadableName() : QString();
    const QStringList changeable = m_printer ? m_printer->namesOfChangeableSettings() : QStringList();

    if (originatedPresetCategory() == QLatin1String("photo")) {
        QString mediaWord;
        // The media is mentioned only if the printer lets the user change it; without a printer
        // the word stays empty.
        if (valueForPrintSetting(MediaKey).isValid() && changeable.contains(MediaKey)) {
            if (mediaType() == QLatin1String("plain-paper"))
                mediaWord = platform::localizedString(QStringLiteral("Plain"));
            else if (mediaType() == QLatin1String("photo-paper"))
                mediaWord = platform::localizedString(QStringLiteral("Photo"));
        }
        const auto composition = contentComposition();
        // A full page adds nothing to the description, so only the option and the media word are
        // shown.
        if (!composition || composition->isFullPageContent())
            return mediaWord.isEmpty() ? optionName : QStringLiteral("%1 %2").arg(optionName, mediaWord);

        const QString paperName = m_paper ? m_paper->name() : QString();
        QString paperPart;
        // The display units select a text made for one system of measures. For the paper
        // "photo-4x6-10x15-borderless" and units 1 the key is
        // "photo-4x6-10x15-borderless-metric-only". Other units use the name of the option.
        switch (composition->contentCompositionDisplayUnits()) {
        case 1:
            paperPart = platform::localizedString(paperName + QStringLiteral("-metric-only"));
            break;
        case 2:
            paperPart = platform::localizedString(paperName + QStringLiteral("-US-only"));
            break;
        default:
            paperPart = optionName;
            break;
        }
        const QString format
            = platform::Bundle::main().localizedString(QStringLiteral("%@ on %@ %@"), QStringLiteral("%1 on %2 %3"));
        return format.arg(composition->humanReadableName(), paperPart, mediaWord);
    }

    if (valueForPrintSetting(ColorModeKey).isValid() && changeable.contains(ColorModeKey))
        return QStringLiteral("%1 %2").arg(optionName, localizedValue(ColorModeKey, colorMode()));

    // Reached when colour cannot be changed or is not set. A printer whose model name marks it as
    // monochrome is still described as black and white; for others the colour is left out.
    bool monochromeLaser = false;
    if (m_printer) {
        const QString name = m_printer->humanReadableName();
        monochromeLaser = NSStringModelNameExtension::isCorinDeviceModelName(name)
            && !NSStringModelNameExtension::isColorCorinDeviceModelName(name);
    }
    if (monochromeLaser)
        return QStringLiteral("%1 %2").arg(optionName, localizedValue(ColorModeKey, QStringLiteral("black-and-white")));
    return optionName;
}

// Copying, equality, archiving

GBPrintInfo::Ptr GBPrintInfo::copyPrintInfo() const
{
    // The attributes come first and the printer before the paper, because setPaper checks the
    // settings against the printer's constraints. The copy has no paper yet when the printer is
    // set, so no paper is replaced at that point.
    auto copy = std::make_shared<GBPrintInfo>(attributes());
    copy->setPrinter(m_printer);
    copy->setPaper(m_paper);
    copy->setContentSource(m_contentSource);
    copy->setContentMode(contentMode());
    return copy;
}

// Printer, constraints, cached lists and content source do not count, so two infos bound to
// different printer objects can be equal.
bool GBPrintInfo::operator==(const GBPrintInfo &other) const
{
    return attributes() == other.attributes() && m_paper == other.m_paper;
}

size_t GBPrintInfo::hash() const
{
    // Built from the keys and the paper only, so infos that differ just in a setting's value
    // collide and equality decides.
    return GBDictionaryHash(attributes()) ^ (m_paper ? m_paper->hash() : 0);
}

void GBPrintInfo::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    MPServiceInfo::encodeWithCoder(coder);
    // Without a paper the key is left out, and decode then leaves the paper unset. The printer
    // object is not archived.
    if (m_paper)
        coder.encodeObject(&*m_paper, PaperKey);
}

GBPrintInfo::Ptr GBPrintInfo::decode(platform::KeyedUnarchiver &coder)
{
    // Made without defaults, so a setting absent from the archive is not filled in by setDefaults.
    Ptr info(new GBPrintInfo(NoDefaults {}));
    std::optional<GBPaper> paper;
    if (auto decoded = coder.decodeObjectOfClass<GBPaper>(PaperKey))
        paper = *decoded;
    info->attributes() = decodeAttributes(coder);
    info->m_checkPrinterState = true;
    // An orientation archived with mode 1 is not carried over but goes back to portrait. The page
    // order goes back to automatic in every case.
    if (info->printOrientationMode() == 1)
        info->setPrintOrientation(0);
    info->setPageOrder(0);
    // Assigned directly, because setPaper would adjust the settings before the preset's current
    // paper list is in place.
    info->m_paper = paper;

    // The archived choices win over the settings of the preset applied again below.
    const QVariant media = info->valueForPrintSetting(MediaKey);
    const QVariant quality = info->valueForPrintSetting(QualityKey);
    const QVariant source = info->valueForPrintSetting(PaperSourceKey);
    // The preset is looked up again by category, so its current papers and options replace the
    // archived ones. An info without a category, or with an unknown one, keeps its entries.
    if (info->valueForPrintSetting(OriginatedPresetCategoryKey).isValid()) {
        const auto presets = GBPrintPreset::defaultPresets();
        const auto preset = presets.constFind(info->originatedPresetCategory());
        if (preset != presets.constEnd())
            info->applyPreset(**preset);
    }
    // A value that was absent from the archive is invalid here, so setValue removes the key even
    // if the preset has just filled it.
    info->setValue(media, MediaKey);
    info->setValue(source, PaperSourceKey);
    info->setValue(quality, QualityKey);

    // Comes last because the preset's paper list may have changed since archiving. A paper no
    // longer offered is replaced first, and then the preferred paper of the option is taken.
    info->validatePaper();
    info->adjustPaperToCurrentPaperOption();
    return info;
}
