/*
 * Adds up the text parts met in one walk and saves them at its end; builder() returns a wrapper
 * that makes a new instance for each message.
 */
#pragma once

#include "KREmailMessageRepresentationBuilderBase.h"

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
    // Holds text between onStart() and onFinish() and is cleared by both.
    QString m_representationString;
};
