#pragma once

#include "KREmailMessageBodyPartIterator.h"
#include "KREmailMessageRepresentationBase.h"

#include <QtCore/QHash>

// Builds a representation by walking the message body: multipart/related and
// multipart/alternative parts go to their own steps, multipart/mixed, report and signed parts are
// entered (a signed part's signature is an attachment and adds nothing), other multiparts skipped.
// A builder serves one build; the registered builders make a fresh one for each message.
class KREmailMessageRepresentationBuilderBase : public KREmailMessageRepresentationBuilder,
                                                public KREmailMessageBodyPartIteratorDelegate
{
public:
    KREmailMessageRepresentationPtr buildRepresentationForEmailMessage(KREmailMessageBase &message) override;

    void iteratorDidStart(KREmailMessageBodyPartIterator &) override;
    std::optional<bool> iteratorShouldStartMultipart(
        KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part) override;
    void iteratorDidFindSinglePart(
        KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part) override;
    void iteratorDidFinish(KREmailMessageBodyPartIterator &) override;

protected:
    virtual KREmailMessageRepresentationBasePtr generateRepresentation() = 0;
    virtual void onStart() { }
    virtual void onFinish() { }
    virtual void processSinglePart(const KREmailMessageBodyPartBasePtr &) { }
    virtual void processRelatedMultipart(const KREmailMessageBodyPartBasePtr &) { }
    virtual void processAlternativeMultipart(const KREmailMessageBodyPartBasePtr &) { }
    // Walks a part with this builder as delegate inside the running walk: the page goes on.
    void walkNestedPart(const KREmailMessageBodyPartBasePtr &part);

    KREmailMessageBase *emailMessage() const { return m_emailMessage; }
    const KREmailMessageRepresentationBasePtr &representation() const { return m_representation; }

private:
    KREmailMessageBase *m_emailMessage = nullptr;
    KREmailMessageRepresentationBasePtr m_representation;
    int m_nestedWalks = 0;
};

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

// The plain text of a message in one UTF-8 file.
class KREmailMessageTXTRepresentationBuilder : public KREmailMessageRepresentationBuilderBase
{
public:
    static std::shared_ptr<KREmailMessageRepresentationBuilder> builder();

protected:
    KREmailMessageRepresentationBasePtr generateRepresentation() override;
    void onStart() override;
    void onFinish() override;
    void processSinglePart(const KREmailMessageBodyPartBasePtr &part) override;
    void processAlternativeMultipart(const KREmailMessageBodyPartBasePtr &part) override;

private:
    QString m_representationString;
};
