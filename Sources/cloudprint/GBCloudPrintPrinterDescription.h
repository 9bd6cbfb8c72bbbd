/*
 * Holds the identity, address and connection state of a printer, and serves as the base class of
 * GBCloudPrintPrinter. Plain texts are stored as given, while the e-mail address and the two
 * locations are child objects in holders that know their owner. The connection state can be used
 * as an optional boolean or as text; both forms work on the same member. A derived class that adds
 * fields overrides visitFields and calls this one.
 */
#pragma once

#include "GBCloudPrintPrinterEmailAddress.h"
#include "GBCloudPrintPrinterLocation.h"

// Who and where a cloud printer is.
class GBCloudPrintPrinterDescription : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterDescription)

    QString resourceName() const override { return QStringLiteral("PrinterDescription"); }

    std::shared_ptr<GBCloudPrintPrinterEmailAddress> printerEmail() const { return m_printerEmail.get(); }
    // Taken by value and moved on, so a caller that gives up its pointer pays for no extra
    // reference count.
    void setPrinterEmail(std::shared_ptr<GBCloudPrintPrinterEmailAddress> email)
    {
        m_printerEmail.set(std::move(email));
    }
    QString info() const { return m_info; }
    void setInfo(const QString &info) { m_info = info; }
    std::shared_ptr<GBCloudPrintPrinterLocation> location() const { return m_location.get(); }
    void setLocation(std::shared_ptr<GBCloudPrintPrinterLocation> location) { m_location.set(std::move(location)); }
    std::shared_ptr<GBCloudPrintPrinterGeoLocation> geoLocation() const { return m_geoLocation.get(); }
    void setGeoLocation(std::shared_ptr<GBCloudPrintPrinterGeoLocation> location)
    {
        m_geoLocation.set(std::move(location));
    }
    QString makeAndModel() const { return m_makeAndModel; }
    void setMakeAndModel(const QString &text) { m_makeAndModel = text; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString moreInfo() const { return m_moreInfo; }
    void setMoreInfo(const QString &text) { m_moreInfo = text; }
    QString modelNumber() const { return m_modelNumber; }
    void setModelNumber(const QString &text) { m_modelNumber = text; }
    QString serialNumber() const { return m_serialNumber; }
    void setSerialNumber(const QString &text) { m_serialNumber = text; }
    // The cloud printer ID.
    QString printerID() const { return m_printerID; }
    void setPrinterID(const QString &printerID) { m_printerID = printerID; }
    QString UILanguage() const { return m_UILanguage; }
    void setUILanguage(const QString &language) { m_UILanguage = language; }
    // "Online" and "Offline"; any other text leaves the state unset.
    std::optional<bool> connectionState() const { return m_connectionState; }
    // Passing std::nullopt makes the state unknown again, which is not the same as false for
    // offline.
    void setConnectionState(std::optional<bool> online) { m_connectionState = online; }
    // Null while the state is unset.
    QString connectionStateString() const;
    void setConnectionStateString(const QString &text);

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    // The default initializer passes this object to the holder, so it applies to whichever
    // constructor runs. The other two holders follow the same pattern.
    GBCloudPrintChild<GBCloudPrintPrinterEmailAddress> m_printerEmail { this };
    QString m_info;
    GBCloudPrintChild<GBCloudPrintPrinterLocation> m_location { this };
    GBCloudPrintChild<GBCloudPrintPrinterGeoLocation> m_geoLocation { this };
    QString m_makeAndModel;
    QString m_name;
    QString m_moreInfo;
    QString m_modelNumber;
    QString m_serialNumber;
    QString m_printerID;
    QString m_UILanguage;
    // Test it before dereferencing, as it starts out unset. A GBCloudPrintPrinter also has a
    // status child with a connection state of its own; setting one does not change the other.
    std::optional<bool> m_connectionState;
};
