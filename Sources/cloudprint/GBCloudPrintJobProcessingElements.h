/*
 * Holds the settings that apply to a job as a whole. The base class owns the start flag and the
 * path segment; the print subclass adds the printer and the number of copies, the render subclass
 * the output device. Values pass unchecked from the setters to visitFields(), and those left null
 * or unset produce no element.
 */
#pragma once

#include "GBCloudPrintObject.h"

// The job-wide settings of a print or render job.
class GBCloudPrintJobProcessingElements : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintJobProcessingElements)

    QString pathComponent() const override { return QStringLiteral("processingelements"); }

    // Unset is a third state beside true and false: no StartImmediately element is written then,
    // which is not the same as sending false.
    std::optional<bool> startImmediately() const { return m_startImmediately; }
    void setStartImmediately(std::optional<bool> start) { m_startImmediately = start; }
    // "true", "false", or null when the flag is unset; any other text clears the flag.
    QString startImmediatelyString() const;
    void setStartImmediatelyString(const QString &text);

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    std::optional<bool> m_startImmediately;
};

class GBCloudPrintPrintJobProcessingElements : public GBCloudPrintJobProcessingElements
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintJobProcessingElements)

    QString resourceName() const override { return QStringLiteral("PrintJobProcessingElements"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("PrintJobProcessingElements"));
    }

    // The printer's cloud identifier; sent, never taken from an answer.
    QString deviceID() const { return m_deviceID; }
    // The identifier counts in isEqual(), though it is not read back: an object filled from an
    // answer alone lacks it and so differs from the request that carried one.
    void setDeviceID(const QString &deviceID) { m_deviceID = deviceID; }
    // The printer's e-mail address on the service.
    QString deviceEmailID() const { return m_deviceEmailID; }
    void setDeviceEmailID(const QString &email) { m_deviceEmailID = email; }
    // Written as JobCopies, apart from the Copies element that the settings of a single document
    // have.
    std::optional<qint64> numberOfCopies() const { return m_numberOfCopies; }
    void setNumberOfCopies(std::optional<qint64> copies) { m_numberOfCopies = copies; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    QString m_deviceID;
    QString m_deviceEmailID;
    std::optional<qint64> m_numberOfCopies;
};

class GBCloudPrintRenderJobProcessingElements : public GBCloudPrintJobProcessingElements
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintRenderJobProcessingElements)

    QString resourceName() const override { return QStringLiteral("RenderJobProcessingElements"); }
    QString resourceMediaType() const override
    {
        return GBCloudPrint::mediaTypeOfType(QStringLiteral("RenderJobProcessingElements"));
    }

    QString outputDevice() const { return m_outputDevice; }
    void setOutputDevice(const QString &device) { m_outputDevice = device; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override;

private:
    QString m_outputDevice;
};
