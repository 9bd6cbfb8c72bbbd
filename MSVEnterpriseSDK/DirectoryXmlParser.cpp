/*
 * Builds directory objects from the start and end events of an XML reader, choosing what to do by
 * the element's path below the directories section. A directory joins the list at its start tag,
 * and the elements that follow fill the last one in the list. Attributes are read at the start
 * event and text at the end event, so accounts, disclaimers and the capability type wait in
 * members between the two.
 */
#include "DirectoryXmlParser.h"

#include "XmlValueReading.h"

using namespace XmlValueReading;

namespace {

// The part of the path below the directories section; null outside it.
QString directoryRelativePath(const QString &path)
{
    if (!path.startsWith(DirectoryXmlParser::Section))
        return QString();
    // For example, "/response/body/directories/directory/name" gives "/directory/name". The
    // section element itself leaves empty text, which matches no branch.
    return path.mid(DirectoryXmlParser::Section.size());
}

bool sameCapabilityType(const QString &type, const char *name)
{
    return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

void DirectoryXmlParser::startElement(const QString &path, const XmlAttributes &attributes)
{
    const QString relative = directoryRelativePath(path);
    if (relative == QLatin1String("/directory")) {
        auto directory = std::make_shared<OVDirectory>();
        directory->setVersion(attributes.value(QStringLiteral("version")));
        directory->setDirectoryId(attributes.value(QStringLiteral("id")));
        directory->setType(attributes.value(QStringLiteral("type")));
        directory->setPremium(integerValue(attributes.value(QStringLiteral("premium"))));
        // Appended before its children arrive, since the later events find their directory through
        // m_directories.last().
        m_directories.append(directory);
        return;
    }
    // Nothing can be filled in before the first directory has started or outside the section.
    if (m_directories.isEmpty() || relative.isNull())
        return;
    const OVDirectoryPtr &directory = m_directories.last();
    if (relative == QLatin1String("/directory/capabilities")) {
        // A repeated capabilities element keeps the existing object, so values read earlier are
        // not lost.
        if (!directory->capabilities())
            directory->setCapabilities(std::make_shared<OVCapability>());
    } else if (relative == QLatin1String("/directory/capabilities/capability")) {
        // Kept until the end event, when the element's text arrives and setCapabilityValue needs
        // to know which setter it belongs to.
        m_capabilityType = attributes.value(QStringLiteral("type"));
    } else if (relative == QLatin1String("/directory/accounts/account")) {
        // The account is only added to the directory at its end tag, because its e-mail address is
        // the element's text.
        m_account = std::make_shared<OVDirectoryAccount>();
        m_account->setPurpose(attributes.value(QStringLiteral("purpose")));
        m_account->setName(attributes.value(QStringLiteral("name")));
    } else if (relative == QLatin1String("/directory/disclaimers")) {
        directory->setDisclaimerDisplay(attributes.value(QStringLiteral("display")));
    } else if (relative == QLatin1String("/directory/disclaimers/disclaimer")) {
        m_disclaimer = std::make_shared<OVDisclaimer>();
    } else if (relative == QLatin1String("/directory/disclaimers/disclaimer/link")) {
        // The link's target is an attribute and is stored here; its visible text is stored by
        // endElement.
        if (m_disclaimer)
            m_disclaimer->setLinkUrl(decodedValue(attributes.value(QStringLiteral("to"))));
    }
}

void DirectoryXmlParser::endElement(const QString &path, const QString &text)
{
    const QString relative = directoryRelativePath(path);
    if (m_directories.isEmpty() || relative.isNull())
        return;
    const OVDirectoryPtr &directory = m_directories.last();
    if (relative == QLatin1String("/directory/name")) {
        directory->setName(text);
    } else if (relative == QLatin1String("/directory/icon")) {
        directory->setIcon(decodedValue(text));
    } else if (relative == QLatin1String("/directory/capabilities/capability")) {
        if (directory->capabilities())
            setCapabilityValue(*directory->capabilities(), text);
    } else if (relative == QLatin1String("/directory/accounts/account")) {
        if (m_account) {
            m_account->setEmail(text);
            directory->addAccount(m_account);
            // Resetting drops the parser's hold on the finished account, which now belongs to the
            // directory. The disclaimer is handled in the same way.
            m_account.reset();
        }
    } else if (relative == QLatin1String("/directory/disclaimers/disclaimer")) {
        if (m_disclaimer) {
            // The title, text and link elements end before the disclaimer that holds them, so it
            // is complete when it is added.
            directory->addDisclaimer(m_disclaimer);
            m_disclaimer.reset();
        }
    } else if (relative == QLatin1String("/directory/disclaimers/disclaimer/title")) {
        if (m_disclaimer)
            m_disclaimer->setTitle(text);
    } else if (relative == QLatin1String("/directory/disclaimers/disclaimer/text")) {
        if (m_disclaimer)
            m_disclaimer->setText(text);
    } else if (relative == QLatin1String("/directory/disclaimers/disclaimer/link")) {
        if (m_disclaimer)
            m_disclaimer->setLinkText(text);
    } else if (relative == QLatin1String("/directory/messages/message")) {
        directory->addMessage(text);
    }
}

void DirectoryXmlParser::setCapabilityValue(OVCapability &capability, const QString &text) const
{
    // A capability without a type counts as the list of supported file types. Names are compared
    // without regard to case, and a type that matches none of the names is ignored.
    const QString type = m_capabilityType.isNull() ? QStringLiteral("FileTypesSupported") : m_capabilityType;
    if (sameCapabilityType(type, "FileTypesSupported"))
        capability.setFileTypesSupported(text);
    else if (sameCapabilityType(type, "SelectableAttachments"))
        capability.setSelectableAttachments(booleanValue(text));
    else if (sameCapabilityType(type, "PrintEmailBody"))
        capability.setPrintEmailBody(booleanValue(text));
    else if (sameCapabilityType(type, "JobSettings"))
        capability.setJobSettings(integerValue(text));
    else if (sameCapabilityType(type, "ExcludeFileTypesBeforeSubmission"))
        capability.setExcludeFileTypesBeforeSubmit(text);
    else if (sameCapabilityType(type, "SupportsRecommendation"))
        capability.setSupportsRecommendation(booleanValue(text));
    else if (sameCapabilityType(type, "JobMaximumFiles"))
        capability.setJobMaximumFiles(numberValue(text));
}
