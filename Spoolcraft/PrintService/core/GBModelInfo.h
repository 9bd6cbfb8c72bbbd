#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// A printer model known to the model table.
class GBModelInfo
{
public:
    virtual ~GBModelInfo() = default;
    virtual QString makeAndModelName() const = 0;
    // The raster driver family that prints to the model; null when the row names none.
    virtual QString TRAKFamilyName() const = 0;
    virtual QVariantMap deviceCapabilities() const = 0;
};

// One row of the model table, read once and not changed afterwards.
class GBModelInfoImpl : public GBModelInfo
{
public:
    // Reads "MakeAndModelName", "TRAKFamilyName" and "DeviceCapabilities"; a value of the wrong
    // type counts as absent.
    explicit GBModelInfoImpl(const QVariantMap &dictionary);

    QString makeAndModelName() const override { return m_makeAndModelName; }
    QString TRAKFamilyName() const override { return m_TRAKFamilyName; }
    QVariantMap deviceCapabilities() const override { return m_deviceCapabilities; }

    // "{makeAndModelName: <name>, TRAKFamilyName:<family>}"
    QString description() const;

private:
    QString m_makeAndModelName;
    QString m_TRAKFamilyName;
    QVariantMap m_deviceCapabilities;
};
