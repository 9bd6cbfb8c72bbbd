/*
 * Serves files, property lists and texts from one resource folder, either compiled into the
 * program or on disk. Look-ups build on each other: a property list is parsed from a resource's
 * data, and the data is read from the path that pathForResource() finds. The constructor already
 * uses this chain to load the text tables and the Info list, so the root and the index have to be
 * ready before that.
 */
#include "Bundle.h"

#include "PropertyList.h"
#include "ResourcesInit.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace platform {
namespace {
const QString MainRoot = QStringLiteral(":/Resources");

// Evaluated as the argument of the delegated constructor, so orvioResourcesInitialize() has run
// before the root is scanned.
QString initialisedMainRoot()
{
    orvioResourcesInitialize();
    return MainRoot;
}
} // namespace

Bundle &Bundle::main()
{
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle()
    : Bundle(initialisedMainRoot())
{ }

Bundle::Bundle(const QString &resourcePath)
    : m_root(resourcePath)
{
    if (m_root.startsWith(QLatin1Char(':'))) {
        auto index = std::make_shared<QHash<QString, QString>>();
        QDirIterator it(m_root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The first path wins when subfolders repeat a file name. A file directly in the root
            // still comes before it, as pathForResource() looks there first.
            if (!index->contains(it.fileName()))
                index->insert(it.fileName(), path);
        }
        m_index = std::move(index);
    }
    if (auto strings = propertyListForResource(QStringLiteral("Localizable")))
        m_strings = strings->toMap();
    // Each area of the application may keep its texts in a table of its own under Strings/.
    QDirIterator tables(m_root + QStringLiteral("/Strings"), { QStringLiteral("*.plist") }, QDir::Files);
    while (tables.hasNext()) {
        // Inserting a map replaces equal keys, so a table's text overrides the one from
        // Localizable.
        if (auto table = PropertyList::readFile(tables.next()))
            m_strings.insert(table->toMap());
    }
    if (auto info = propertyListForResource(QStringLiteral("Info")))
        m_info = info->toMap();
}

QString Bundle::pathForResource(const QString &name, const QString &type) const
{
    // Two dots could lead out of the root, so a name holding them anywhere finds nothing, even a
    // harmless "a..b".
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return {};
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString direct = m_root + QLatin1Char('/') + fileName;
    if (QFileInfo(direct).isFile())
        return direct;
    if (m_index)
        return m_index->value(fileName);
    QDirIterator it(m_root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName() == fileName)
            return path;
    }
    return {};
}

std::optional<QByteArray> Bundle::dataForResource(const QString &name, const QString &type) const
{
    const QString path = pathForResource(name, type);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QVariant> Bundle::propertyListForResource(const QString &name) const
{
    const auto data = dataForResource(name, QStringLiteral("plist"));
    if (!data)
        return std::nullopt;
    return PropertyList::read(*data);
}

QString Bundle::localizedString(const QString &key, const QString &defaultValue) const
{
    const auto it = m_strings.constFind(key);
    if (it == m_strings.constEnd())
        return defaultValue;
    return it->toString();
}

QVariantMap Bundle::infoDictionary() const
{
    return m_info;
}

QVariant Bundle::objectForInfoDictionaryKey(const QString &key) const
{
    return m_info.value(key);
}

QString localizedString(const QString &key)
{
    return Bundle::main().localizedString(key);
}

} // namespace platform
