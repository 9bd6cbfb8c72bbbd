/*
 * Gathers the plain text of a message in a string during the walk and writes it to a uniquely
 * named file in the temporary folder when the walk ends.
 */
#include "KREmailMessageTXTRepresentationBuilder.h"

#include "foundation/KRAutoremovableFile.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>

std::shared_ptr<KREmailMessageRepresentationBuilder> KREmailMessageTXTRepresentationBuilder::builder()
{
    return std::make_shared<KREmailMessageFreshRepresentationBuilder<KREmailMessageTXTRepresentationBuilder>>();
}

KREmailMessageRepresentationBasePtr KREmailMessageTXTRepresentationBuilder::generateRepresentation()
{
    const QString temporary = platform::StandardPaths::temporaryDirectory();
    // A null result stops the build before any walk, so the caller gets no representation.
    if (temporary.isEmpty())
        return nullptr;
    const QString path = QDir(temporary).filePath(newRepresentationName() + QStringLiteral(".txt"));
    return std::make_shared<KREmailMessageTXTRepresentation>(KRAutoremovableFile::fileWithPath(path));
}

void KREmailMessageTXTRepresentationBuilder::onStart()
{
    m_representationString.clear();
}

void KREmailMessageTXTRepresentationBuilder::onFinish()
{
    writeUTF8(representation()->file()->path(), m_representationString);
    m_representationString.clear();
}

void KREmailMessageTXTRepresentationBuilder::processSinglePart(const KREmailMessageBodyPartBasePtr &part)
{
    // Texts are joined in walk order with nothing put between them: "ab" and "cd" give "abcd".
    if (!part->isAttachment() && isTextPart(part))
        m_representationString += part->textString();
}

// Alternatives carry the same content in several forms, so the first direct text child is enough;
// taking more would repeat the text. With no such child the part adds nothing.
void KREmailMessageTXTRepresentationBuilder::processAlternativeMultipart(const KREmailMessageBodyPartBasePtr &part)
{
    for (const KREmailMessageBodyPartBasePtr &child : part->emailBodyParts()) {
        if (isTextPart(child)) {
            processSinglePart(child);
            return;
        }
    }
}
