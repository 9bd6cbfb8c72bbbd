#pragma once

#include "OVJob.h"
#include "Parser.h"

// Reads "/response/body/jobs". A job already held may be given first (setJob) so that an answer
// about it updates that very object.
class JobXmlParser : public Parser
{
public:
    static inline const QString Section = QStringLiteral("/response/body/jobs");

    std::optional<QString> parseSection() const override { return Section; }
    void startElement(const QString &path, const XmlAttributes &attributes) override;
    void endElement(const QString &path, const QString &text) override;

    // The current job, the last one read; null before any.
    OVJobPtr job() const { return m_jobs.isEmpty() ? nullptr : m_jobs.last(); }
    void setJob(const OVJobPtr &job);
    // The jobs read, in document order, each once.
    const QList<OVJobPtr> &jobs() const { return m_jobs; }

private:
    void startJob(const XmlAttributes &attributes);
    void startServiceInfoElement(OVServiceInfo &info, const QString &relative, const XmlAttributes &attributes);
    void endServiceInfoElement(OVServiceInfo &info, const QString &relative, const QString &text);
    void completeFile(const QString &text);

    QList<OVJobPtr> m_jobs;
    OVFileInfoPtr m_fileInfo;
    QString m_fileSize;
    OVServiceInfoPtr m_suggestedService;
    OVLinkPtr m_link;
    QStringList m_historyFileNames;
    QStringList m_messages;
    QList<OVServiceInfoPtr> m_suggestedServices;
    QList<OVFileInfoPtr> m_files;
};
