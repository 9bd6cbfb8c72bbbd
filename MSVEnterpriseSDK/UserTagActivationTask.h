/*
 * Declares the POST task that activates a tag. The caller sets the activation key and, if it wants
 * to hear the outcome, a delegate before the start; the result then arrives through that delegate
 * and stays readable in status().
 */
#pragma once

#include "OVAuthenticationDelegate.h"
#include "Task.h"

// Activates the stored user's tag with the key of the activation mail.
class UserTagActivationTask : public Task
{
public:
    qint32 status() const { return m_status; }
    const QString &activationTag() const { return m_activationTag; }
    void setActivationTag(const QString &tag) { m_activationTag = tag; }
    // Not owned.
    OVAuthenticationDelegate *delegate() const { return m_delegate; }
    void setDelegate(OVAuthenticationDelegate *delegate) { m_delegate = delegate; }

    void onStartingTask() override;
    std::optional<QString> getUrl() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("POST"); }
    std::optional<QMap<QString, QString>> getHttpHeaders() override;
    void onBeforeSavingData(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;
    void onAfterDataParsing(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;
    void onCancelingTask() override;

private:
    // Begins as a failure, so a task that ends before an answer is evaluated does not read as
    // activated.
    qint32 m_status = ErrorRequestingUserTag;
    QString m_activationTag;
    OVAuthenticationDelegate *m_delegate = nullptr;
};
