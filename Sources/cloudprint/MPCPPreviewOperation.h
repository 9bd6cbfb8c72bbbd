#pragma once

#include "GBCloudPrintPrintJobDocument.h"
#include "MPCPCompositeOperation.h"

#include <QtCore/QSet>

// The preview of one print-job document: the preview is created on the service (or, when the
// document holds one already, its processing elements are updated), its status is read every
// 5.0 s until it has ended, and the file it names is downloaded. A preview that ended without
// being completed fails the operation instead of downloading anything.
class MPCPPreviewOperation : public MPCPCompositeOperation
{
public:
    static inline const QString CreatePreviewStep = QStringLiteral("CreatePreview");
    static inline const QString UpdateProcessingElementsStep = QStringLiteral("UpdateProcessingElements");
    static inline const QString GetStatusStep = QStringLiteral("GetStatus");
    static inline const QString DownloadPreviewStep = QStringLiteral("DownloadPreview");
    static constexpr double StatusPollInterval = 5.0;

    explicit MPCPPreviewOperation(std::shared_ptr<GBCloudPrintPrintJobDocument> document);

    // Builds the steps again, then starts from the first.
    void start() override;
    void setupOperation();
    void setupPrintPreview();

    static const QSet<QString> &completedStates();
    bool isPreviewCompleted() const;

    const std::shared_ptr<GBCloudPrintPrintJobDocument> &printJobDocument() const { return m_printJobDocument; }
    const std::shared_ptr<GBCloudPrintPrintPreview> &printPreview() const { return m_printPreview; }
    // The downloaded preview, once the last step finished.
    const QString &outputFilePath() const { return m_outputFilePath; }

    void operationWillStart(MPCPOperation *operation) override;
    void operationDidFinish(MPCPOperation *operation) override;

private:
    std::shared_ptr<GBCloudPrintPrintJobDocument> m_printJobDocument;
    std::shared_ptr<GBCloudPrintPrintPreview> m_printPreview;
    QString m_outputFilePath;
};
