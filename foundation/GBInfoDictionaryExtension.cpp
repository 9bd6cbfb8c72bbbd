/*
 * Looks up fixed keys in a bundle's information dictionary and hands the values out as strings or
 * URLs. The string accessors go through text(), and url() builds on text(), so both share one rule
 * for an absent key. Nothing is stored here, so each call asks the bundle anew.
 */
#include "GBInfoDictionaryExtension.h"

#include "DeviceExtension.h"

namespace GBInfoDictionaryExtension {
namespace {

QString text(const platform::Bundle &bundle, const char *key)
{
    const QVariant value = bundle.objectForInfoDictionaryKey(QLatin1String(key));
    return value.isValid() ? value.toString() : QString();
}

QUrl url(const platform::Bundle &bundle, const char *key)
{
    const QString string = text(bundle, key);
    if (string.isNull())
        return {};
    // Strict parsing rejects malformed text, where the tolerant default would try to repair it.
    const QUrl made(string, QUrl::StrictMode);
    return made.isValid() ? made : QUrl();
}

} // namespace

QString gb_name(const platform::Bundle &bundle)
{
    return text(bundle, "CFBundleName");
}

QString gb_infoString(const platform::Bundle &bundle)
{
    return text(bundle, "CFBundleGetInfoString");
}

QString gb_copyright(const platform::Bundle &bundle)
{
    return text(bundle, "NSHumanReadableCopyright");
}

QString gb_version(const platform::Bundle &bundle)
{
    return text(bundle, "CFBundleVersion");
}

QString gb_applicationIconName(const platform::Bundle &bundle)
{
    if (!MPExtension::iPadInterface()) {
        const QString phoneIcon = text(bundle, "CFBundleIconFile~iphone");
        // An empty phone value counts as no name, so it too falls through to the general key.
        if (!phoneIcon.isEmpty())
            return phoneIcon;
    }
    return text(bundle, "CFBundleIconFile");
}

QUrl gb_additionalInfoURL(const platform::Bundle &bundle)
{
    return url(bundle, "GBAdditionalInfoURLString");
}

QUrl gb_privacyStatementURL(const platform::Bundle &bundle)
{
    return url(bundle, "GBPrivacyStatementURLString");
}

} // namespace GBInfoDictionaryExtension
