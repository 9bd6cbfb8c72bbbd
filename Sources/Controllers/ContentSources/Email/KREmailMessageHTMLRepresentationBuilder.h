#pragma once

#include "KREmailMessageRepresentationBuilderBase.h"

// The HTML page of a message: "index.html" and its "resources" folder.
class KREmailMessageHTMLRepresentationBuilder : public KREmailMessageRepresentationBuilderBase
{
public:
    static std::shared_ptr<KREmailMessageRepresentationBuilder> builder();

    // The document that shows a plain text: wrapping styles, the text escaped inside "pre".
    static QString plainTextPage(const QString &text);
    // Body and html elements where missing, base elements removed, the UTF-8 meta element added.
    static QString preprocessHTMLString(const QString &text);

protected:
    KREmailMessageRepresentationBasePtr generateRepresentation() override;
    void onStart() override;
    void onFinish() override;
    void processSinglePart(const KREmailMessageBodyPartBasePtr &part) override;
    void processRelatedMultipart(const KREmailMessageBodyPartBasePtr &part) override;
    void processAlternativeMultipart(const KREmailMessageBodyPartBasePtr &part) override;

private:
    KREmailMessageHTMLRepresentation &HTMLRepresentation() const;
    void processHTMLPart(const KREmailMessageBodyPartBasePtr &part);
    void processPlainTextPart(const KREmailMessageBodyPartBasePtr &part);
    // The resource's local path ("resources/<name>"), null for a part without a file.
    QString processResourcePart(const KREmailMessageBodyPartBasePtr &part);
    void processInlineImageBodyPart(const KREmailMessageBodyPartBasePtr &part);

    QString m_representationString;
};
