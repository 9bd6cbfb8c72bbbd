#pragma once

#include "GBContentComposition.h"
#include "GBPaper.h"
#include "GBPaperOption.h"
#include "GBPrintPreset.h"
#include "GBPrintSettingsConstrains.h"
#include "GBPrinterBinding.h"
#include "GBRange.h"
#include "MPServiceInfo.h"

#include <QtCore/QMap>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QSizeF>
#include <QtGui/QTransform>

#include <functional>
#include <memory>
#include <optional>

// What the print info needs of a PDF page to choose its orientation.
struct GBPDFPageBox
{
    QSizeF mediaBoxSize;
    int rotationAngle = 0; // degrees
};

// How one print request is to be printed: the paper, paper option and content composition, and
// the print settings, kept as attributes keyed by setting names, bound to a printer whose
// constraints keep the settings valid. Geometry is in points, origin at the sheet's top-left.
class GBPrintInfo : public MPServiceInfo
{
public:
    // Attribute keys.
    static const QString MediaKey; // "media"
    static const QString QualityKey; // "quality"
    static const QString ColorModeKey; // "colorMode"
    static const QString DuplexModeKey; // "duplex-mode"
    static const QString PaperSourceKey; // "paperSource"
    static const QString SelectedTrayKey; // "selectedTray"
    static const QString OrientationKey; // "orientation": 0 portrait, 1 landscape, 2 per page
    static const QString OrientationModeKey; // "orientationMode": 1 chosen by the user
    static const QString PageOrderKey; // "pageOrder": 0 automatic, 1 normal, 2 reverse
    static const QString DocumentPageCountKey; // "documentPageCount"
    static const QString SelectedPageRangeKey; // "selectedPageRange": GBRange, absent for all pages
    static const QString SelectedPhotoAreaKey; // "selectedPhotoArea": QRectF in unit coordinates
    static const QString NumberOfImagesKey; // "numberOfImages"
    static const QString NumberOfCopiesKey; // "numberOfCopies"
    static const QString TransformKey; // "transform": QTransform
    static const QString ContentModeKey; // "content-mode": 0 fill, 1 fit, 2 placed by the user
    static const QString RenderQualityKey; // "render-quality"
    static const QString JobNameKey; // "job-name"
    static const QString TargetPrinterNameKey; // "target-printer-name"
    static const QString PaperOptionKey; // "paper-option"
    static const QString ContentCompositionKey; // "content-composition"
    static const QString OriginatedPresetNameKey; // "originated-preset-name"
    static const QString OriginatedPresetCategoryKey; // "originated-preset-category"
    static const QString OriginatedPresetSupportedPapersKey; // "originated-preset-supported-papers"
    static const QString OriginatedPresetSupportedPaperOptionsKey; // "originated-preset-supported-paper-options"

    using Ptr = std::shared_ptr<GBPrintInfo>;
    using SettingValues = QMap<QString, QVariantList>;

    GBPrintInfo();
    // The defaults first, then the entries of the dictionary.
    explicit GBPrintInfo(const QVariantMap &dictionary);

    static Ptr defaultPrintInfoForPresetCategory(const QString &category);
    static Ptr defaultProfilePrintInfo();
    static Ptr defaultPhotoProfilePrintInfo();
    static Ptr defaultMixedProfilePrintInfo();
    static Ptr defaultEverydayProfilePrintInfo();

    // Fields.
    std::shared_ptr<GBPrinterBinding> printer() const { return m_printer; }
    void setPrinter(const std::shared_ptr<GBPrinterBinding> &printer);
    std::optional<GBPaper> paper() const { return m_paper; }
    void setPaper(const std::optional<GBPaper> &paper) { setPaper(paper, true); }
    void setPaper(const std::optional<GBPaper> &paper, bool validate);
    bool checkPrinterState() const { return m_checkPrinterState; }
    void setCheckPrinterState(bool check) { m_checkPrinterState = check; }
    QString contentSource() const { return m_contentSource; }
    void setContentSource(const QString &source) { m_contentSource = source; }

    // Key-value access: every key reads and writes the attributes; an invalid value removes the
    // key. Nothing is validated.
    QVariant valueForKey(const QString &key) const { return valueForPrintSetting(key); }
    QVariant valueForPrintSetting(const QString &setting) const { return attributes().value(setting); }
    void setValue(const QVariant &value, const QString &key);

    bool boolForKey(const QString &key) const;
    void setBool(bool value, const QString &key);
    quint64 integerForKey(const QString &key) const;
    void setInteger(quint64 value, const QString &key);
    float floatForKey(const QString &key) const;
    void setFloat(float value, const QString &key);

    // Settings.
    QString mediaType() const { return valueForPrintSetting(MediaKey).toString(); }
    void setMediaType(const QString &value) { setStringValue(value, MediaKey); }
    QString quality() const { return valueForPrintSetting(QualityKey).toString(); }
    void setQuality(const QString &value) { setStringValue(value, QualityKey); }
    QString colorMode() const { return valueForPrintSetting(ColorModeKey).toString(); }
    void setColorMode(const QString &value) { setStringValue(value, ColorModeKey); }
    QString duplexMode() const { return valueForPrintSetting(DuplexModeKey).toString(); }
    void setDuplexMode(const QString &value) { setStringValue(value, DuplexModeKey); }
    QString paperSource() const { return valueForPrintSetting(PaperSourceKey).toString(); }
    void setPaperSource(const QString &value) { setStringValue(value, PaperSourceKey); }

    quint64 printOrientation() const { return integerForKey(OrientationKey); }
    // A changed orientation selects all pages again; an equal one changes nothing.
    void setPrintOrientation(quint64 orientation);
    quint64 printOrientationMode() const { return integerForKey(OrientationModeKey); }
    void setPrintOrientationMode(quint64 mode) { setInteger(mode, OrientationModeKey); }
    quint64 pageOrder() const { return integerForKey(PageOrderKey); }
    void setPageOrder(quint64 order) { setInteger(order, PageOrderKey); }
    quint64 documentPageCount() const { return integerForKey(DocumentPageCountKey); }
    // A changed count selects all pages again.
    void setDocumentPageCount(quint64 count);
    // 1 when absent.
    quint64 numberOfImages() const;
    // A changed number returns the photo area to the unit square.
    void setNumberOfImages(quint64 number);
    // The stored number when it is a number other than 0, else 1.
    quint64 numberOfCopies() const;
    void setNumberOfCopies(quint64 number) { setValue(QVariant::fromValue<quint64>(number), NumberOfCopiesKey); }
    QTransform transform() const;
    void setTransform(const QTransform &transform) { setValue(QVariant::fromValue(transform), TransformKey); }
    QRectF selectedPhotoArea() const;
    void setSelectedPhotoArea(const QRectF &area) { setValue(area, SelectedPhotoAreaKey); }
    quint64 contentMode() const { return integerForKey(ContentModeKey); }
    void setContentMode(quint64 mode) { setInteger(mode, ContentModeKey); }
    float renderQuaility() const { return floatForKey(RenderQualityKey); }
    void setRenderQuaility(float quality) { setFloat(quality, RenderQualityKey); }
    QString jobName() const { return valueForPrintSetting(JobNameKey).toString(); }
    void setJobName(const QString &name) { setStringValue(name, JobNameKey); }
    QString targetPrinterName() const { return valueForPrintSetting(TargetPrinterNameKey).toString(); }
    void setTargetPrinterName(const QString &name) { setStringValue(name, TargetPrinterNameKey); }
    QString originatedPresetName() const { return valueForPrintSetting(OriginatedPresetNameKey).toString(); }
    QString originatedPresetCategory() const { return valueForPrintSetting(OriginatedPresetCategoryKey).toString(); }
    QStringList suggestedPaperNames() const;

    // Removes what describes one document rather than the user's preferences.
    void resetDocumentSpecificSettings();

    // Page selection, zero-based; no stored range means all pages.
    void selectPagesInRange(const GBRange &range);
    void selectAllPages() { setValue({}, SelectedPageRangeKey); }
    GBRange selectedPageRange() const;
    quint64 selectedPageCount() const;
    bool isPageSelectedForIndex(quint64 index) const;

    // Page geometry.
    QSizeF paperSizeForPrintOrientation(quint64 orientation) const;
    QRectF pageRectForPrintOrientation(quint64 orientation) const;
    QSizeF paperSize() const { return paperSizeForPrintOrientation(printOrientation()); }
    QRectF pageRect() const { return pageRectForPrintOrientation(printOrientation()); }
    quint64 printOrientationForPDFPage(const std::optional<GBPDFPageBox> &page) const;
    QSizeF paperSizeForPDFPage(const std::optional<GBPDFPageBox> &page) const;
    QRectF pageRectForPDFPage(const std::optional<GBPDFPageBox> &page) const;
    QRectF imageablePageRect() const;

    // Printer binding and constraints.
    void resetPrinterSettings();
    std::shared_ptr<GBPrintSettingsConstrains> printSettingsConstrains();
    void setPrintSettingsConstrains(const std::shared_ptr<GBPrintSettingsConstrains> &constrains);

    // Value lists: what the print info knows for each setting, and what the constraints allow.
    const SettingValues &applicablePrintSettingsValues();
    void setApplicablePrintSettingsValues(const std::optional<SettingValues> &values);
    std::optional<QVariantList> applicableValuesForPrintSetting(const QString &setting);
    SettingValues &availablePrintSettingsValues() { return m_availableValues; }
    std::optional<QVariantList> availableValuesForPrintSetting(const QString &setting);

    // Validation against the constraints, in the order of printSettingsPriorties().
    static const QStringList &printSettingsPriorties();
    static bool isValidationRequiredForPrintSetting(const QString &setting);
    void validateValueForKey(const QString &key) override;
    void validateForSelectedSetting(const std::optional<QString> &setting);
    void validateSetting(const QString &setting, const QVariantMap &relatedSettingValues);

    // The settings a printer search varies: "media" for photos, else quality, colour and two-sided.
    QStringList changeablePrintSettingsPriorties() const;
    // The values the printer allows for a setting a search varies, with the other settings as
    // they are; nothing when it is not such a setting or nothing is allowed.
    std::optional<QVariantList> searchKeywordValuesForPrintSetting(const QString &setting);
    // Words describing what the printer can do: paper option names and the localised values the
    // searchable settings may take on each available paper.
    QSet<QString> searchKeywords();

    // Papers, paper options and compositions.
    // The tray to feed from, resolving automatic selection.
    QString selectedPaperTray();
    // Paper option names for which two-sided printing is not offered.
    static QSet<QString> defaultPhotoPaperSizes();
    QList<GBPaper> availablePapers() const;
    void validatePaper();
    std::optional<GBPaperOption> paperOption() const;
    void setPaperOption(const std::optional<GBPaperOption> &option);
    QList<GBPaperOption> availablePaperOptions() const;
    void validatePaperOptionForPaper(const std::optional<GBPaper> &paper);
    void adjustToCurrentPaperOptionAttributes();
    void adjustPaperToCurrentPaperOption();
    std::optional<GBContentComposition> contentComposition() const;
    // Stored only when the paper option allows it.
    void setContentComposition(const std::optional<GBContentComposition> &composition);
    QList<GBContentComposition> availableContentCompositions() const;

    // The preset's settings become attributes and its papers and options limit what is offered.
    void applyPreset(const GBPrintPreset &preset);

    // Localised texts, built anew on every call. Values are keyed by their text form ("1" for 1).
    std::optional<QVariantMap> localizedSettingNames() const override;
    std::optional<QVariantMap> localizedSettingValues() const override;
    QString profileHumanReadableName() const;
    QString printSettingsDescription() const;

    // A new print info with the attributes, bound to the same printer and paper.
    std::shared_ptr<MPServiceInfo> copy() const override { return copyPrintInfo(); }
    Ptr copyPrintInfo() const;

    // Same attributes and paper; the printer takes no part.
    bool operator==(const GBPrintInfo &other) const;
    bool operator!=(const GBPrintInfo &other) const { return !(*this == other); }
    size_t hash() const;

    QString archiveClassName() const override { return QStringLiteral("GBPrintInfo"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static Ptr decode(platform::KeyedUnarchiver &coder);

private:
    struct NoDefaults
    {
    };
    explicit GBPrintInfo(NoDefaults) { }
    void setDefaults();
    void setStringValue(const QString &value, const QString &key);
    QString localizedValue(const QString &setting, const QString &value) const;

    std::shared_ptr<GBPrinterBinding> m_printer;
    std::optional<GBPaper> m_paper;
    std::shared_ptr<GBPrintSettingsConstrains> m_constrains;
    SettingValues m_availableValues;
    std::optional<SettingValues> m_applicableValues;
    bool m_checkPrinterState = true;
    QString m_contentSource;
};

inline size_t qHash(const GBPrintInfo &info, size_t seed = 0)
{
    return info.hash() ^ seed;
}
