#pragma once

#include "KRMSVDocument.h"

#include <QtCore/QList>

#include <memory>
#include <optional>

// An upload document under a title that is safe as a file name at the service: no slashes, no
// double quotation marks, the extension of its MIME type, at most 254 characters (percent-encoded
// for public users) and unique among its siblings of the same job. The file is presented under
// that title through a hard link in a fresh folder of the private temporary folder, removed with
// the wrapper.
class KRAdjustedMSVDocument : public KRMSVDocument
{
public:
    static constexpr qsizetype MaxTitleLength = 254;

    KRAdjustedMSVDocument(std::shared_ptr<KRMSVDocument> originalMSVDocument, bool isEncoding);
    ~KRAdjustedMSVDocument() override;
    KRAdjustedMSVDocument(const KRAdjustedMSVDocument &) = delete;
    KRAdjustedMSVDocument &operator=(const KRAdjustedMSVDocument &) = delete;

    const std::shared_ptr<KRMSVDocument> &originalMSVDocument() const { return m_originalMSVDocument; }
    bool isEncoding() const { return m_encoding; }
    // The other wrappers of the same job (not owned: the job owns them all).
    QList<std::shared_ptr<KRAdjustedMSVDocument>> siblingMSVDocuments() const;
    void setSiblingMSVDocuments(const QList<std::shared_ptr<KRAdjustedMSVDocument>> &siblings);

    // Made on first use; empty when the wrapped document has no title.
    QString adjustedTitle();
    // The title, numbered ("name_N.ext") until no sibling has it.
    QString uniqueTitleForTitle(const QString &title);

    // The link once made, else the wrapped document's URL.
    QUrl documentURL() override;
    void setDocumentURL(const QUrl &url) override { m_originalMSVDocument->setDocumentURL(url); }
    QString MIMEType() const override { return m_originalMSVDocument->MIMEType(); }
    void setMIMEType(const QString &MIMEType) override { m_originalMSVDocument->setMIMEType(MIMEType); }
    QString title() override { return adjustedTitle(); }
    void setTitle(const QString &title) override { m_adjustedTitle = title; }

    const QString &documentLinkFolder() const { return m_documentLinkFolder; }
    const QUrl &documentLinkURL() const { return m_documentLinkURL; }
    void setupDocumentLinkURL();
    // Deletes the folder with the link and forgets both.
    void resetDocumentLink();

private:
    std::shared_ptr<KRMSVDocument> m_originalMSVDocument;
    bool m_encoding;
    QList<std::weak_ptr<KRAdjustedMSVDocument>> m_siblingMSVDocuments;
    std::optional<QString> m_adjustedTitle;
    bool m_linkSetUp = false;
    QString m_documentLinkFolder;
    QUrl m_documentLinkURL;
};
