#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// One row of a message's attachments list: the body or one attached part. The screens make the
// rows; the list only reads them and flips selected.
class KRMessageAttachment
{
public:
    unsigned documentType() const { return m_documentType; }
    void setDocumentType(unsigned type) { m_documentType = type; }
    qint64 size() const { return m_size; }
    void setSize(qint64 size) { m_size = size; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool isMessageBody() const { return m_messageBody; }
    void setMessageBody(bool body) { m_messageBody = body; }

private:
    unsigned m_documentType = 0;
    qint64 m_size = 0;
    QString m_fileName;
    bool m_selected = false;
    bool m_messageBody = false;
};

using KRMessageAttachmentPtr = std::shared_ptr<KRMessageAttachment>;
// Rows are shared: two lists with the same row objects in the same order are the same rows.
using KRMessageAttachmentList = QList<KRMessageAttachmentPtr>;
