/*
 * Models the printer's identity and duplex setting as a root record that owns two child records.
 * The root's factory fills both children through the coder, and callers then read them through
 * getters. None of these classes declares a setter, so the fields keep their decoded values.
 */
#pragma once

#include "MPNDXTree.h"

#include <optional>

class MPNDXProductInformationCap : public MPNDXRecord
{
public:
    static std::shared_ptr<MPNDXProductInformationCap> createWithXMLCoder(MPXMLCoder &coder);
    QString serialNumber() const { return m_serialNumber; }
    QString makeAndModel() const { return m_makeAndModel; }
    QString productNumber() const { return m_productNumber; }
    QString makeAndModelBase() const { return m_makeAndModelBase; }

private:
    QString m_serialNumber;
    QString m_makeAndModel;
    QString m_productNumber;
    QString m_makeAndModelBase;
};

class MPNDXProductSettings : public MPNDXRecord
{
public:
    static std::shared_ptr<MPNDXProductSettings> createWithXMLCoder(MPXMLCoder &coder);
    // "Duplex" is exactly "enabled".
    bool isDuplexerInstalled() const { return m_duplex == QLatin1String("enabled"); }
    // Whether the document says anything about a duplex unit at all.
    bool hasDuplexSetting() const { return !m_duplex.isNull(); }

private:
    // A null string makes both accessors false, while "disabled" makes hasDuplexSetting() true and
    // isDuplexerInstalled() false. The comparison is case-sensitive, so "Enabled" does not count
    // as installed.
    QString m_duplex;
};

// The printer's identity and fixed settings.
class MPNDXProductConfigDyn : public MPNDXRecord
{
public:
    static QString resourceType() { return QStringLiteral("ndx:nqNdxProductConfigDyn"); }
    static std::shared_ptr<MPNDXProductConfigDyn> createWithXMLCoder(MPXMLCoder &coder);
    std::shared_ptr<MPNDXProductInformationCap> productInformation() const { return m_productInformation; }
    std::shared_ptr<MPNDXProductSettings> productSettings() const { return m_productSettings; }

private:
    // Both pointers are null in a default-constructed record.
    std::shared_ptr<MPNDXProductInformationCap> m_productInformation;
    std::shared_ptr<MPNDXProductSettings> m_productSettings;
};

using MPNDXProductConfigDynPtr = std::shared_ptr<MPNDXProductConfigDyn>;
