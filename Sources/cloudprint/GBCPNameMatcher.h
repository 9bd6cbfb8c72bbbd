#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

// Translates the application's print-setting values into the cloud service's processing-element
// values. Matchers are shared and immutable once their tables are built.
class GBCPNameMatcher
{
public:
    virtual ~GBCPNameMatcher() = default;

    // Application setting -> the service's processing-element name it is sent under.
    static const QMap<QString, QString> &serviceSettingNames();

    // The application values that have a table entry for the setting (numbers for "orientation").
    virtual QVariantList applicapableValuesForSetting(const QString &setting) const = 0;
    // The service value for an application value: the first entry of its table row that the
    // offered values contain (every entry counts with no offered list); null when none matches.
    virtual QString matchedCPValueForSettingName(
        const QString &setting, const QVariant &value, const std::optional<QStringList> &availableCPValues) const = 0;

    // The laser matcher for one of the maker's laser printers, else the base matcher; each is one
    // instance for the process.
    static std::shared_ptr<GBCPNameMatcher> nameMatcherForModelName(const QString &modelName);
    static std::shared_ptr<GBCPNameMatcher> defaultNameMatcher() { return nameMatcherForModelName({}); }
};

// One row of a value table: the application value and its service values in order of preference.
struct GBCPValueMatch
{
    QVariant value;
    QStringList CPValues;
};
using GBCPValueTable = QList<GBCPValueMatch>;

class GBCPNameMatcherBase : public GBCPNameMatcher
{
public:
    QVariantList applicapableValuesForSetting(const QString &setting) const override;
    QString matchedCPValueForSettingName(const QString &setting, const QVariant &value,
        const std::optional<QStringList> &availableCPValues) const override;

    // The setting's table; null for a setting without one.
    virtual std::optional<GBCPValueTable> matchForSettingName(const QString &setting) const;
    // The ordered service values of one application value; null when it has no row.
    std::optional<QStringList> matchedCPValuesForSettingName(const QString &setting, const QVariant &value) const;
    // What answers when no table entry is offered: the first offered bin for "main-tray".
    QString defaultCPValueForSettingName(
        const QString &setting, const QVariant &value, const std::optional<QStringList> &availableCPValues) const;

    virtual GBCPValueTable mediaTypeMatch() const;
    virtual GBCPValueTable paperMatch() const;
    virtual GBCPValueTable colorMatch() const;
    virtual GBCPValueTable qualityMatch() const;
    virtual GBCPValueTable inputBinMatch() const;
    virtual GBCPValueTable plexModeMatch() const;
    virtual GBCPValueTable orientationMatch() const;

    // Built on first use by asking the receiver for each table, so a subclass's table counts.
    const QMap<QString, GBCPValueTable> &settingsMatchMap() const;

private:
    mutable std::optional<QMap<QString, GBCPValueTable>> m_settingsMatchMap;
};

// The maker's laser printers name their trays differently.
class GBCPCorinNameMatcher : public GBCPNameMatcherBase
{
public:
    GBCPValueTable inputBinMatch() const override;
    std::optional<GBCPValueTable> matchForSettingName(const QString &setting) const override;
};
