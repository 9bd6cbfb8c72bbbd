/*
 * Holds the summary of one job as it appears in a list: title, creation time, user and state, all
 * as text. The inherited link leads to the job itself, while the reference has no path of its own.
 * Since entryPoint() is null here, isEqualResource() called on a reference is false for any other
 * object, so callers must compare links or contents instead.
 */
#pragma once

#include "GBCloudPrintObject.h"

// One entry of the account's job list; its link is the link of the job it names.
class GBCloudPrintJobReference : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintJobReference)

    QString resourceName() const override { return QStringLiteral("JobReference"); }
    // Never addressed by itself, not even through its link.
    QString entryPoint() const override { return {}; }

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString dateTimeAtCreation() const { return m_dateTimeAtCreation; }
    void setDateTimeAtCreation(const QString &text) { m_dateTimeAtCreation = text; }
    QString jobOriginatingUserName() const { return m_jobOriginatingUserName; }
    void setJobOriginatingUserName(const QString &name) { m_jobOriginatingUserName = name; }
    // Stored as the service words it, under the element name JobState.
    QString state() const { return m_state; }
    void setState(const QString &state) { m_state = state; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintObject::visitFields(visitor);
        visitor.string(QStringLiteral("Name"), m_name);
        visitor.string(QStringLiteral("DateTimeAtCreation"), m_dateTimeAtCreation);
        visitor.string(QStringLiteral("JobOriginatingUserName"), m_jobOriginatingUserName);
        visitor.string(QStringLiteral("JobState"), m_state);
    }

private:
    QString m_name;
    QString m_dateTimeAtCreation;
    QString m_jobOriginatingUserName;
    QString m_state;
};
