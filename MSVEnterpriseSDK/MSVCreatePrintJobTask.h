#pragma once

#include "JobXmlParser.h"
#include "PrintArguments.h"

// Creates the job on the service with the print parameters; afterwards every file to print is in
// the job with its true size, those the service has not received yet as "PARTIAL".
class MSVCreatePrintJobTask : public Task
{
public:
    PrintArguments *args() const { return dynamic_cast<PrintArguments *>(arguments().get()); }
    // The job the answer held; null before it or when it held none.
    OVJobPtr job() const { return m_jobParser ? m_jobParser->job() : nullptr; }

    void onStartingTask() override;
    std::optional<QString> getUrl() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("PUT"); }
    std::optional<QMap<QString, QString>> getHttpHeaders() override;
    std::optional<QByteArray> getHttpBody() override;
    QList<std::shared_ptr<Parser>> getParsers() override;
    void onAfterDataParsing(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;

private:
    QByteArray m_body;
    std::shared_ptr<JobXmlParser> m_jobParser;
};
