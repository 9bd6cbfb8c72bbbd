#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

// The printer's identity and status, filled key by key from the printer-info loader's answers.
// Every field is optional (an invalid QVariant when unknown).
class GBPrinterInfo
{
public:
    const QVariant &serialNumber() const { return m_serialNumber; }
    void setSerialNumber(const QVariant &value) { m_serialNumber = value; }
    const QVariant &makeAndModel() const { return m_makeAndModel; }
    void setMakeAndModel(const QVariant &value) { m_makeAndModel = value; }
    const QVariant &productNumber() const { return m_productNumber; }
    void setProductNumber(const QVariant &value) { m_productNumber = value; }
    const QVariant &deviceID() const { return m_deviceID; }
    void setDeviceID(const QVariant &value) { m_deviceID = value; }
    // A boolean.
    const QVariant &duplexAvailable() const { return m_duplexAvailable; }
    void setDuplexAvailable(const QVariant &value) { m_duplexAvailable = value; }
    // A GBPrinterStatus code.
    const QVariant &printerStatus() const { return m_printerStatus; }
    void setPrinterStatus(const QVariant &value) { m_printerStatus = value; }

    // Stores an answer of the printer-info loader under the field of its key; false for other keys.
    bool setValueForKey(const QVariant &value, const QString &key);

    QString description() const;

private:
    QVariant m_serialNumber;
    QVariant m_makeAndModel;
    QVariant m_productNumber;
    QVariant m_deviceID;
    QVariant m_duplexAvailable;
    QVariant m_printerStatus;
};
