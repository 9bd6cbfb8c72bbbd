/*
 * Files the parts of an IMAP message into a tree by section number and lists that tree again in
 * pre-order. addEmailBodyPart starts at the body and passes a part down until it meets the part
 * whose number is the new one's without its last component. Parents must therefore be added before
 * their children.
 */
#include "KRIPWorksIMAPEmailMessageBodyPart.h"

KRIPWorksIMAPEmailMessageBodyPartPtr KRIPWorksIMAPEmailMessageBodyPart::create(
    const QString &headersString, bool isBody)
{
    if (headersString.isEmpty())
        return nullptr;
    return std::make_shared<KRIPWorksIMAPEmailMessageBodyPart>(headersString, isBody);
}

QStringList KRIPWorksIMAPEmailMessageBodyPart::partIDComponents() const
{
    return partID().isEmpty() ? QStringList() : partID().split(QLatin1Char('.'));
}

bool KRIPWorksIMAPEmailMessageBodyPart::addEmailBodyPart(const KRIPWorksIMAPEmailMessageBodyPartPtr &part)
{
    if (!part || part.get() == this)
        return false;
    const QStringList components = part->partIDComponents();
    if (components.isEmpty())
        return false;
    // Appends the part here and links it back; shared_from_this() requires this part to be owned
    // by a shared_ptr.
    auto fileHere = [&]() {
        QList<KREmailMessageBodyPartBasePtr> children = emailBodyParts();
        children.append(part);
        setEmailBodyParts(children);
        part->setParentBodyPart(shared_from_this());
        return true;
    };
    // The body takes parts with one component, such as "2", whatever its own number is.
    if (isBody() && components.size() == 1)
        return fileHere();
    const QStringList own = partIDComponents();
    // Whole components: "10.1" begins with "10", not with "1".
    if (!isBody() && (own.size() >= components.size() || components.mid(0, own.size()) != own))
        return false;
    const QStringList parentComponents = components.mid(0, components.size() - 1);
    // Part "2.1.3" has the parent "2.1": part "2" passes it on to its children, and "2.1" files
    // it.
    if (isBody() || own != parentComponents) {
        for (const auto &child : emailBodyParts()) {
            auto imapChild = std::dynamic_pointer_cast<KRIPWorksIMAPEmailMessageBodyPart>(child);
            if (imapChild && imapChild->addEmailBodyPart(part))
                return true;
        }
        return false;
    }
    return fileHere();
}

QList<KREmailMessageBodyPartBasePtr> KRIPWorksIMAPEmailMessageBodyPart::successorEmailBodyParts() const
{
    QList<KREmailMessageBodyPartBasePtr> list;
    list.append(std::const_pointer_cast<KREmailMessageBodyPartBase>(shared_from_this()));
    for (const auto &child : emailBodyParts()) {
        // Children of another class, such as an expanded embedded message, are listed without
        // their own children.
        if (auto imapChild = std::dynamic_pointer_cast<KRIPWorksIMAPEmailMessageBodyPart>(child))
            list.append(imapChild->successorEmailBodyParts());
        else if (child)
            list.append(child);
    }
    return list;
}
