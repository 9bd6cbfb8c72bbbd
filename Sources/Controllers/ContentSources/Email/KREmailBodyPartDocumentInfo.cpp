/*
 * Presents one part of a message as a file document. The address is built from the client's
 * account, the message and the part at each call, and the base class's file is brought in line
 * with the part's file before it is read or checked. A part that is not loaded yet therefore still
 * counts as a valid document, and its file appears here once the part has one.
 */
#include "KREmailBodyPartDocumentInfo.h"

#include "foundation/StringExtension.h"

KREmailBodyPartDocumentInfo::KREmailBodyPartDocumentInfo(
    const KREmailMessageBodyPartBasePtr &bodyPart, const KREmailMessageBasePtr &message, const KREmailClientPtr &client)
    : m_bodyPart(bodyPart)
    , m_message(message)
    , m_client(client)
{
    // Type and title are copied from the part once, here; the file is left to syncFile(), since it
    // may only exist later.
    if (m_bodyPart) {
        setUTI(m_bodyPart->UTI());
        setTitle(m_bodyPart->fileName());
    }
}

QUrl KREmailBodyPartDocumentInfo::documentURL() const
{
    const KREmailAccountBasePtr account = m_client ? m_client->emailAccount() : nullptr;
    QString boxID;
    QString messageID;
    if (m_message) {
        if (const KREmailBox *box = m_message->emailBox())
            boxID = box->emailBoxID();
        messageID = m_message->ID();
        // Messages listed over IMAP have no Message-ID: their server ID keeps their parts apart.
        if (messageID.isEmpty())
            messageID = m_message->serverID();
    }
    // Joined piece by piece: a "%" in one field must not be read as a placeholder by the next.
    const QString text = Scheme + QStringLiteral("://") + (account ? account->hostname() : QString()) + QLatin1Char(':')
        + QString::number(account ? account->port() : 0) + QLatin1Char('/')
        + (account ? account->protocol() : QString()) + QLatin1Char('/') + MPExtension::persentEncodedString(boxID)
        + QLatin1Char('/') + MPExtension::persentEncodedString(messageID) + QLatin1Char('/')
        + MPExtension::persentEncodedString(m_bodyPart ? m_bodyPart->partID() : QString());
    return QUrl(text, QUrl::StrictMode);
}

void KREmailBodyPartDocumentInfo::syncFile() const
{
    const std::shared_ptr<KRFile> partFile = m_bodyPart ? m_bodyPart->file() : nullptr;
    // Asks the base class by name, because the overridden file() calls this method and would
    // recurse. The cast is needed since the const getters refresh the file.
    if (KRFileDocumentInfo::file() != partFile)
        const_cast<KREmailBodyPartDocumentInfo *>(this)->setFile(partFile);
}

std::shared_ptr<KRFile> KREmailBodyPartDocumentInfo::file() const
{
    syncFile();
    return KRFileDocumentInfo::file();
}

bool KREmailBodyPartDocumentInfo::isLoaded() const
{
    return m_bodyPart && m_bodyPart->isLoaded();
}

bool KREmailBodyPartDocumentInfo::isValid() const
{
    syncFile();
    if (KRFileDocumentInfo::isValid())
        return true;
    // Reached when the base finds no valid file: that is fine while the part still has to be
    // fetched, but a loaded part must pass the base's check.
    return m_bodyPart && !m_bodyPart->isLoaded();
}
