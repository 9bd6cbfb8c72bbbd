/*
 * Keeps one table of representation builders for the whole process, keyed by MIME type in lower
 * case, so "Text/HTML" and "text/html" find the same builder. Lookup and registration both go
 * through the table's lock and may come from different threads.
 */
#include "KREmailMessageRepresentation.h"

#include "KREmailMessageHTMLRepresentationBuilder.h"
#include "KREmailMessageTXTRepresentationBuilder.h"

#include <QtCore/QHash>

#include <mutex>

namespace {

struct EmailRepresentationBuilders
{
    std::mutex lock;
    // The page and the text of a message.
    QHash<QString, std::shared_ptr<KREmailMessageRepresentationBuilder>> builders {
        { QStringLiteral("text/html"), KREmailMessageHTMLRepresentationBuilder::builder() },
        { QStringLiteral("text/plain"), KREmailMessageTXTRepresentationBuilder::builder() },
    };
};

EmailRepresentationBuilders &emailRepresentationBuilders()
{
    // Made on first use, which C++ guarantees to happen once even when threads race.
    static EmailRepresentationBuilders registry;
    return registry;
}

} // namespace

std::shared_ptr<KREmailMessageRepresentationBuilder> KREmailMessageRepresentationBuilder::builderForMIMEType(
    const QString &MIMEType)
{
    auto &registry = emailRepresentationBuilders();
    std::lock_guard guard(registry.lock);
    // The shared pointer is copied under the lock, so the caller's builder lives on even if it is
    // replaced right after.
    return registry.builders.value(MIMEType.toLower());
}

void KREmailMessageRepresentationBuilder::registerBuilder(
    const QString &MIMEType, std::shared_ptr<KREmailMessageRepresentationBuilder> builder)
{
    auto &registry = emailRepresentationBuilders();
    std::lock_guard guard(registry.lock);
    // An existing entry is replaced, the built-in ones included.
    registry.builders.insert(MIMEType.toLower(), std::move(builder));
}
