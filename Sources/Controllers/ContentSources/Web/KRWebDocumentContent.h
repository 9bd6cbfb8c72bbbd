#pragma once

#include "KRWebContentBase.h"

#include "foundation/KRAutoremovableFile.h"

#include <QtCore/QFile>

// The generic document content: the body goes into a temporary file, deleted with its last owner.
// Not registered: it takes whatever no registered class accepts.
class KRWebDocumentContent : public KRWebContentBase
{
public:
    using KRWebContentBase::KRWebContentBase;
    ~KRWebDocumentContent() override;

    static bool acceptsMIMEType(const QString &MIMEType) { return !MIMEType.isEmpty(); }

    // The first block, even an empty one, makes the file; failures leave it missing or short.
    void appendData(const QByteArray &data) override;
    void closeDataStream() override;

    QString title() const override { return suggestedFileName(); }
    KRFilePtr preparedDocumentFile() const override { return m_savedFile; }

private:
    void makeSavedFile();

    KRAutoremovableFilePtr m_savedFile;
    std::unique_ptr<QFile> m_receivedDataStream;
    bool m_fileMade = false;
};
