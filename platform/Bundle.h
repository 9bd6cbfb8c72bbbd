#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

namespace platform {

// The application bundle: resources compiled in from Resources/ and its strings table.
class Bundle
{
public:
    static Bundle &main();

    // A bundle over another folder of resources (its "Info" and "Localizable" property lists are
    // read from there): plug-in folders, and tests that need a bundle of their own.
    explicit Bundle(const QString &resourcePath);

    // The folder its resources are read from (":/Resources" for the main bundle).
    QString resourcePath() const { return m_root; }

    // ":/Resources/<name>.<type>" when such a resource exists (the type may be empty or be part of
    // the name); empty otherwise. Subfolders are searched too.
    QString pathForResource(const QString &name, const QString &type = {}) const;
    std::optional<QByteArray> dataForResource(const QString &name, const QString &type = {}) const;
    // A property list resource (type "plist"), or nothing when missing or unreadable.
    std::optional<QVariant> propertyListForResource(const QString &name) const;

    // The text for a "c..." key from the strings table; the default (empty unless given) for an
    // unknown key.
    QString localizedString(const QString &key, const QString &defaultValue = {}) const;

    // The application's own property list ("Info").
    QVariantMap infoDictionary() const;
    QVariant objectForInfoDictionaryKey(const QString &key) const;

private:
    Bundle();
    QString m_root;
    // File name -> first path found, for compiled-in resources, which never change while the
    // program runs (a folder's files may, so a folder is searched each time).
    std::shared_ptr<const QHash<QString, QString>> m_index;
    QVariantMap m_strings;
    QVariantMap m_info;
};

// Shorthand for Bundle::main().localizedString(key).
QString localizedString(const QString &key);

} // namespace platform
