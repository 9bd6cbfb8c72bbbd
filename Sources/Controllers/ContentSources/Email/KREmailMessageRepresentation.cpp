#include "KREmailMessageRepresentation.h"

#include <QtCore/QHash>

#include <mutex>

namespace {

struct EmailRepresentationBuilders
{
    std::mutex lock;
    QHash<QString, std::shared_ptr<KREmailMessageRepresentationBuilder>> builders;
};

EmailRepresentationBuilders &emailRepresentationBuilders()
{
    static EmailRepresentationBuilders registry;
    return registry;
}

} // namespace

std::shared_ptr<KREmailMessageRepresentationBuilder> KREmailMessageRepresentationBuilder::builderForMIMEType(
    const QString &MIMEType)
{
    auto &registry = emailRepresentationBuilders();
    std::lock_guard guard(registry.lock);
    return registry.builders.value(MIMEType.toLower());
}

void KREmailMessageRepresentationBuilder::registerBuilder(
    const QString &MIMEType, std::shared_ptr<KREmailMessageRepresentationBuilder> builder)
{
    auto &registry = emailRepresentationBuilders();
    std::lock_guard guard(registry.lock);
    registry.builders.insert(MIMEType.toLower(), std::move(builder));
}
