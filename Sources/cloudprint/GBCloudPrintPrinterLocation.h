/*
 * Defines the two kinds of place a printer description can carry, a postal address and a pair of
 * coordinates. Both are plain holders of text: setters store what they are given, and visitFields
 * hands the members to a visitor under the service's names. Neither overrides the media type or
 * path component, in contrast to the printer's e-mail address and status.
 */
#pragma once

#include "GBCloudPrintObject.h"

// The postal address a cloud printer was registered with.
class GBCloudPrintPrinterLocation : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterLocation)

    QString resourceName() const override { return QStringLiteral("PrinterLocation"); }

    QString streetAddress1() const { return m_streetAddress1; }
    // No setter here checks or trims its text, and a part that was never set stays a null string.
    void setStreetAddress1(const QString &text) { m_streetAddress1 = text; }
    QString streetAddress2() const { return m_streetAddress2; }
    void setStreetAddress2(const QString &text) { m_streetAddress2 = text; }
    QString city() const { return m_city; }
    void setCity(const QString &text) { m_city = text; }
    // The state or region of the address, not to be confused with the printer's state in
    // GBCloudPrintPrinterStatus.
    QString state() const { return m_state; }
    void setState(const QString &text) { m_state = text; }
    QString country() const { return m_country; }
    void setCountry(const QString &text) { m_country = text; }
    QString postalCode() const { return m_postalCode; }
    void setPostalCode(const QString &text) { m_postalCode = text; }

protected:
    // A new address part needs a member, its accessors and a line here; without the line a visitor
    // does not see it.
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintObject::visitFields(visitor);
        visitor.string(QStringLiteral("StreetAddress1"), m_streetAddress1);
        visitor.string(QStringLiteral("StreetAddress2"), m_streetAddress2);
        visitor.string(QStringLiteral("City"), m_city);
        visitor.string(QStringLiteral("State"), m_state);
        visitor.string(QStringLiteral("Country"), m_country);
        visitor.string(QStringLiteral("PostalCode"), m_postalCode);
    }

private:
    QString m_streetAddress1;
    QString m_streetAddress2;
    QString m_city;
    QString m_state;
    QString m_country;
    QString m_postalCode;
};

// Where a cloud printer stands, as the service's text.
class GBCloudPrintPrinterGeoLocation : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrinterGeoLocation)

    QString resourceName() const override { return QStringLiteral("PrinterGeoLocation"); }

    // Kept as text and not parsed, so a caller that needs a number must convert it and deal with
    // empty or malformed input.
    QString latitude() const { return m_latitude; }
    void setLatitude(const QString &text) { m_latitude = text; }
    QString longitude() const { return m_longitude; }
    void setLongitude(const QString &text) { m_longitude = text; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        // The inherited fields come first, as in the postal address.
        GBCloudPrintObject::visitFields(visitor);
        visitor.string(QStringLiteral("Latitude"), m_latitude);
        visitor.string(QStringLiteral("Longitude"), m_longitude);
    }

private:
    QString m_latitude;
    QString m_longitude;
};
