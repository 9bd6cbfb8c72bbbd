#pragma once

#include "KREmailMessageBodyPart.h"
#include "KRMIMEHeaders.h"

#include <QtCore/QList>

#include <optional>

class KREmailMessageBodyPartBase;
using KREmailMessageBodyPartBasePtr = std::shared_ptr<KREmailMessageBodyPartBase>;

enum KREmailMessageBodyPartMultipartMode : int {
    KREmailMessageBodyPartMultipartNone = 0,
    KREmailMessageBodyPartMultipartMixed = 1,
    KREmailMessageBodyPartMultipartAlternative = 2,
    KREmailMessageBodyPartMultipartRelated = 3,
    KREmailMessageBodyPartMultipartReport = 4,
};

// A MIME part: its headers, its child parts and, once fetched, the local file of its decoded content.
class KREmailMessageBodyPartBase : public KREmailMessageBodyPart,
                                   public std::enable_shared_from_this<KREmailMessageBodyPartBase>
{
public:
    // Null for null headers.
    static KREmailMessageBodyPartBasePtr create(const KRMIMEHeadersPtr &headers, bool isBody = false);
    KREmailMessageBodyPartBase(const KRMIMEHeadersPtr &headers, bool isBody);

    const KRMIMEHeadersPtr &headers() const { return m_headers; }
    void setHeaders(const KRMIMEHeadersPtr &headers);
    bool isBody() const { return m_isBody; }
    void setBody(bool isBody) { m_isBody = isBody; }
    virtual QList<KREmailMessageBodyPartBasePtr> emailBodyParts() const { return m_emailBodyParts; }
    virtual void setEmailBodyParts(const QList<KREmailMessageBodyPartBasePtr> &parts) { m_emailBodyParts = parts; }
    KREmailMessageBodyPartBasePtr parentBodyPart() const { return m_parentBodyPart.lock(); }
    void setParentBodyPart(const KREmailMessageBodyPartBasePtr &parent) { m_parentBodyPart = parent; }
    qint64 size() const override { return m_size; }
    void setSize(qint64 size) { m_size = size; }
    QString partID() const override { return m_partID; }
    void setPartID(const QString &partID) { m_partID = partID; }
    KRFilePtr file() const override { return m_file; }
    void setFile(const KRFilePtr &file) { m_file = file; }

    bool isLoaded() const override;
    bool isAttachment() const override;
    bool isInline() const override;
    virtual QString encodedFileName() const;
    QString fileName() const override;
    QString contentType() const override;
    unsigned int documentType() const override;
    QString contentCharset() const;
    QString contentEncoding() const;
    QString contentID() const;
    KRUTIPtr UTI() const override;
    bool isImage() const override;
    bool isMultipart() const;
    int multipartMode() const;

    // The text of this part, or of its children joined; null when there is none.
    QString plainTextRepresentation() const;
    // The file read in the part's charset, else with encoding detection; null when unreadable.
    QString textString() const;
    // The first three non-blank lines of the plain text; kept once found.
    QString preview() override;

private:
    QString headerValue(const KRMIMEHeaderPtr &header) const { return header ? header->value() : QString(); }

    KRMIMEHeadersPtr m_headers;
    bool m_isBody = false;
    QList<KREmailMessageBodyPartBasePtr> m_emailBodyParts;
    std::weak_ptr<KREmailMessageBodyPartBase> m_parentBodyPart;
    qint64 m_size = 0;
    QString m_partID;
    KRFilePtr m_file;
    std::optional<QString> m_preview;
};
