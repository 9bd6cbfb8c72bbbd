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
    static QString newRepresentationName(); // a new upper-case UUID
    static bool isWebPagePart(const KREmailMessageBodyPartBasePtr &part);
    static bool isTextPart(const KREmailMessageBodyPartBasePtr &part);
    // Failures leave an empty or missing document, which shows as empty.
    static void writeUTF8(const QString &path, const QString &text);
    // Walks a part with this builder as delegate inside the running walk: the page goes on.
    void walkNestedPart(const KREmailMessageBodyPartBasePtr &part);

    KREmailMessageBase *emailMessage() const { return m_emailMessage; }
    const KREmailMessageRepresentationBasePtr &representation() const { return m_representation; }

private:
    KREmailMessageBase *m_emailMessage = nullptr;
    KREmailMessageRepresentationBasePtr m_representation;
    int m_nestedWalks = 0;
};

// What the registry holds: each build gets a builder of its own, as builders keep one walk's state.
template <typename Builder> class KREmailMessageFreshRepresentationBuilder : public KREmailMessageRepresentationBuilder
{
public:
    KREmailMessageRepresentationPtr buildRepresentationForEmailMessage(KREmailMessageBase &message) override
    {
        Builder builder;
        return builder.buildRepresentationForEmailMessage(message);
    }
};
