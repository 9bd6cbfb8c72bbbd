/*
 * Turns a message body into a representation in one pass: the subclass supplies the
 * representation, then the iterator calls back into this object, which routes the parts to the
 * subclass's hooks. The message and the representation stay in members just for the length of that
 * build, so the hooks can reach them through the accessors. Nested walks come back through the
 * same callbacks and are counted, so the start and finish hooks belong to the outermost walk.
 */
#include "KREmailMessageRepresentationBuilderBase.h"

#include "KREmailMessageBase.h"

#include "foundation/MIMETypeStringExtension.h"

#include <QtCore/QFile>
#include <QtCore/QUuid>

namespace {

bool emailIsSignedMultipart(const KREmailMessageBodyPartBasePtr &part)
{
    return part->contentType().compare(QLatin1String("multipart/signed"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString KREmailMessageRepresentationBuilderBase::newRepresentationName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool KREmailMessageRepresentationBuilderBase::isWebPagePart(const KREmailMessageBodyPartBasePtr &part)
{
    return part && part->documentType() == MPDocumentTypeWebPage;
}

bool KREmailMessageRepresentationBuilderBase::isTextPart(const KREmailMessageBodyPartBasePtr &part)
{
    return part && part->documentType() == MPDocumentTypeText;
}

void KREmailMessageRepresentationBuilderBase::writeUTF8(const QString &path, const QString &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

KREmailMessageRepresentationPtr KREmailMessageRepresentationBuilderBase::buildRepresentationForEmailMessage(
    KREmailMessageBase &message)
{
    // Nothing to show before the body is known.
    if (!message.body())
        return nullptr;
    m_emailMessage = &message;
    m_representation = generateRepresentation();
    if (m_representation) {
        KREmailMessageBodyPartIterator iterator(message.body());
        iterator.setDelegate(this);
        iterator.iterate();
        iterator.setDelegate(nullptr);
        // Set after the walk, so hooks must take the message from the builder's emailMessage(), as
        // the representation's own is still null while they run.
        m_representation->setEmailMessage(&message);
    }
    // The local pointer keeps the result alive while the members are cleared. It is null when the
    // subclass made no representation.
    KREmailMessageRepresentationPtr result = m_representation;
    m_representation.reset();
    m_emailMessage = nullptr;
    return result;
}

void KREmailMessageRepresentationBuilderBase::iteratorDidStart(KREmailMessageBodyPartIterator &)
{
    if (m_nestedWalks == 0)
        onStart();
}

void KREmailMessageRepresentationBuilderBase::iteratorDidFinish(KREmailMessageBodyPartIterator &)
{
    if (m_nestedWalks == 0)
        onFinish();
}

// True enters the part, false passes over it. The related and alternative hooks deal with the
// children themselves, so entering those parts as well would process the children twice.
std::optional<bool> KREmailMessageRepresentationBuilderBase::iteratorShouldStartMultipart(
    KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part)
{
    switch (part->multipartMode()) {
    case KREmailMessageBodyPartMultipartRelated:
        processRelatedMultipart(part);
        return false;
    case KREmailMessageBodyPartMultipartAlternative:
        processAlternativeMultipart(part);
        return false;
    case KREmailMessageBodyPartMultipartMixed:
    case KREmailMessageBodyPartMultipartReport:
        return true;
    default:
        return emailIsSignedMultipart(part);
    }
}

void KREmailMessageRepresentationBuilderBase::iteratorDidFindSinglePart(
    KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &part)
{
    processSinglePart(part);
}

void KREmailMessageRepresentationBuilderBase::walkNestedPart(const KREmailMessageBodyPartBasePtr &part)
{
    // Raised before the walk starts, or iteratorDidStart() would call onStart() again and a
    // builder that resets there would lose what it has gathered. A count, not a flag, lets nested
    // walks contain further ones.
    ++m_nestedWalks;
    KREmailMessageBodyPartIterator iterator(part);
    iterator.setDelegate(this);
    iterator.iterate();
    --m_nestedWalks;
}
