/*
 * Turns the top-level headers of a message into display values and keeps what it has derived.
 * Sender and receiver are worked out at once in setHeaders, subject, date and ID on first request,
 * and representations on request in a hash keyed by MIME type. Content types, attachments and
 * inline images are not kept: each call runs a new scanner over the message. The mutex covers the
 * two box pointers only.
 */
#include "KREmailMessageBase.h"

#include "EmailAdditions.h"
#include "KREmailBox.h"
#include "KREmailBoxBase.h"
#include "KREmailMessageBodyPartBase.h"
#include "KREmailMessageScanner.h"

namespace {

QString emailHeaderValue(const KRMIMEHeaderPtr &header)
{
    return header ? header->value() : QString();
}

} // namespace

KREmailMessageBase::KREmailMessageBase(const KRMIMEHeadersPtr &headers)
    : m_index(KREmailBox::NotFound)
{
    setHeaders(headers);
}

KREmailMessageBase::~KREmailMessageBase()
{
    // Representations are shared, so one may outlive the message it was built from; each is told
    // here that its message is going.
    for (const auto &representation : std::as_const(m_representations))
        if (representation)
            representation->invalidate();
}

void KREmailMessageBase::setHeaders(const KRMIMEHeadersPtr &headers)
{
    // Only the same non-null pointer is skipped. Null headers run through and leave no sender or
    // receiver behind.
    if (headers == m_headers && m_headers)
        return;
    m_headers = headers;
    const QString from
        = EmailAdditions::stringByEncodedWordDecoding(headers ? emailHeaderValue(headers->fromHeader()) : QString());
    m_senderName = from.isNull() ? QString() : EmailAdditions::nameFromEmailMailbox(from);
    m_senderAddress = from.isNull() ? QString() : EmailAdditions::addressFromEmailMailbox(from);
    // Unlike the sender, the receiver keeps the To value as it stands, neither decoded nor split
    // into name and address.
    m_receiverAddress = headers ? emailHeaderValue(headers->toHeader()) : QString();
}

QString KREmailMessageBase::subject() const
{
    if (!m_subject)
        m_subject = EmailAdditions::stringByEncodedWordDecoding(
            m_headers ? emailHeaderValue(m_headers->subjectHeader()) : QString());
    return *m_subject;
}

QDateTime KREmailMessageBase::date() const
{
    if (!m_date)
        m_date = EmailAdditions::dateFromEmailDateString(
            m_headers ? emailHeaderValue(m_headers->dateHeader()) : QString());
    return *m_date;
}

QString KREmailMessageBase::ID() const
{
    if (!m_ID) {
        QString value = m_headers ? emailHeaderValue(m_headers->messageIDHeader()) : QString();
        // Strips the angle brackets at both ends, so "<a1@host>" becomes "a1@host". A missing
        // header gives an empty string, on which both loops stop at once.
        while (value.startsWith(QLatin1Char('<')) || value.startsWith(QLatin1Char('>')))
            value.remove(0, 1);
        while (value.endsWith(QLatin1Char('<')) || value.endsWith(QLatin1Char('>')))
            value.chop(1);
        m_ID = value;
    }
    return *m_ID;
}

KREmailBox *KREmailMessageBase::emailBox() const
{
    return emailBoxBase();
}

KREmailBoxBase *KREmailMessageBase::emailBoxBase() const
{
    // The lock protects the reading of the pointer, not its later use; a thread that needs the box
    // to stay alive takes retainedEmailBox instead.
    std::lock_guard lock(m_emailBoxMutex);
    return m_emailBox;
}

std::shared_ptr<KREmailBoxBase> KREmailMessageBase::retainedEmailBox() const
{
    std::lock_guard lock(m_emailBoxMutex);
    return m_retainableEmailBox.lock();
}

void KREmailMessageBase::setEmailBox(KREmailBoxBase *box)
{
    // A box being destroyed has no owner left to share: it clears itself here before it goes.
    std::weak_ptr<KREmailBoxBase> retainable = box ? box->weak_from_this() : std::weak_ptr<KREmailBoxBase>();
    // Both pointers are replaced under one lock, and the weak one is made before it to keep the
    // locked section short.
    std::lock_guard lock(m_emailBoxMutex);
    m_emailBox = box;
    m_retainableEmailBox = std::move(retainable);
}

QSet<QString> KREmailMessageBase::contentMIMETypes() const
{
    return KREmailMessageContentScanner().scanMessage(*this);
}

QList<KREmailMessageBodyPartBasePtr> KREmailMessageBase::attachments() const
{
    return KREmailMessageAttachmentsScanner().scanMessage(*this);
}

QList<KREmailMessageBodyPartBasePtr> KREmailMessageBase::inlineImages() const
{
    return KREmailMessageInlineImagesScanner().scanMessage(*this);
}

QString KREmailMessageBase::representationMIMEType() const
{
    if (contentMIMETypes().contains(QStringLiteral("text/html")) || !inlineImages().isEmpty())
        return QStringLiteral("text/html");
    return QStringLiteral("text/plain");
}

KREmailMessageRepresentationPtr KREmailMessageBase::representationWithMIMEType(const QString &MIMEType)
{
    // A missing key yields a null pointer, which falls through to the builder.
    if (auto kept = m_representations.value(MIMEType))
        return kept;
    auto builder = KREmailMessageRepresentationBuilder::builderForMIMEType(MIMEType);
    if (!builder)
        return nullptr;
    auto built = builder->buildRepresentationForEmailMessage(*this);
    // A failed build is not stored, so the next request for this type tries again.
    if (built)
        m_representations.insert(MIMEType, built);
    return built;
}

KREmailMessageRepresentationPtr KREmailMessageBase::representation()
{
    return representationWithMIMEType(representationMIMEType());
}

QString KREmailMessageBase::description() const
{
    return QStringLiteral("<KREmailMessage>\nID: %1\nindex: %2\nsender name: %3\nsender address: %4\nsubject: %5\n"
                          "date: %6\nheaders: %7")
        .arg(ID(), QString::number(m_index), m_senderName, m_senderAddress, subject(), date().toString(Qt::ISODate),
            m_headers ? m_headers->description() : QString());
}
