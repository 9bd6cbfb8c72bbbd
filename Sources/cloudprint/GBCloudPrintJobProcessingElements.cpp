/*
 * Converts the job-wide settings to XML and the start flag to and from text. One pair of words
 * serves both the text accessors and the XML field, so the two forms cannot drift apart.
 */
#include "GBCloudPrintJobProcessingElements.h"

namespace {
const QString kStartImmediatelyYes = QStringLiteral("true");
const QString kStartImmediatelyNo = QStringLiteral("false");
} // namespace

QString GBCloudPrintJobProcessingElements::startImmediatelyString() const
{
    if (!m_startImmediately)
        return {};
    return *m_startImmediately ? kStartImmediatelyYes : kStartImmediatelyNo;
}

void GBCloudPrintJobProcessingElements::setStartImmediatelyString(const QString &text)
{
    // The comparison is exact, so "True" or "1" clears the flag, just as a null text does.
    if (text == kStartImmediatelyYes)
        m_startImmediately = true;
    else if (text == kStartImmediatelyNo)
        m_startImmediately = false;
    else
        m_startImmediately.reset();
}

void GBCloudPrintJobProcessingElements::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintObject::visitFields(visitor);
    visitor.flag(QStringLiteral("StartImmediately"), m_startImmediately, kStartImmediatelyYes, kStartImmediatelyNo);
}

void GBCloudPrintPrintJobProcessingElements::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintJobProcessingElements::visitFields(visitor);
    // NotRead makes the reader skip this element, so a DeviceId in an answer leaves the stored one
    // alone; the writer still sends it.
    visitor.string(QStringLiteral("DeviceId"), m_deviceID, GBCloudPrintFieldVisitor::NotRead);
    visitor.string(QStringLiteral("DeviceEmailId"), m_deviceEmailID);
    visitor.number(QStringLiteral("JobCopies"), m_numberOfCopies);
}

void GBCloudPrintRenderJobProcessingElements::visitFields(GBCloudPrintFieldVisitor &visitor)
{
    GBCloudPrintJobProcessingElements::visitFields(visitor);
    visitor.string(QStringLiteral("OutputDevice"), m_outputDevice);
}
