/*
 * Finds the styling object for a class in one shared list of class and builder pairs.
 * Registrations write to that list, and the free functions at the end turn an object into its meta
 * object and ask the manager. A lookup answers null when no class matches and no default is set,
 * so callers check the result or use the variant that falls back to a plain builder.
 */
#include "MPUIManager.h"

#include "KRColumnViewController.h"
#include "ViewControllerFinderAdditions.h"

#include <QtCore/QMetaType>

MPUIManager &MPUIManager::sharedManager()
{
    static MPUIManager manager;
    return manager;
}

std::shared_ptr<MPUIBuilder> MPUIManager::UIBuilderForClass(const QMetaObject *cls) const
{
    if (!cls)
        return m_defaultUIBuilder;
    // The closest match so far. A later entry replaces it only when its class derives from the
    // present one, so registration order does not matter.
    const QPair<const QMetaObject *, std::shared_ptr<MPUIBuilder>> *best = nullptr;
    for (const auto &entry : m_buildersMap) {
        if (entry.first == cls)
            return entry.second;
        if (cls->inherits(entry.first) && (!best || entry.first->inherits(best->first)))
            best = &entry;
    }
    return best ? best->second : m_defaultUIBuilder;
}

void MPUIManager::setUIBuilder(std::shared_ptr<MPUIBuilder> builder, const QMetaObject *cls)
{
    if (!builder || !cls)
        return;
    for (auto &entry : m_buildersMap) {
        if (entry.first == cls) {
            entry.second = std::move(builder);
            return;
        }
    }
    m_buildersMap.append({ cls, std::move(builder) });
}

void MPUIManager::setUIBuilder(std::shared_ptr<MPUIBuilder> builder, const QString &className)
{
    // Meta types are registered for the pointer, so "Foo" is looked up as "Foo*". An unknown name
    // gives a null class, which the other overload ignores.
    const QMetaType type = QMetaType::fromName((className + QLatin1Char('*')).toLatin1());
    setUIBuilder(std::move(builder), type.isValid() ? type.metaObject() : nullptr);
}

void MPUIManager::reset()
{
    m_buildersMap.clear();
    m_defaultUIBuilder.reset();
}

// Inside a column container, a builder registered for the screen's own class is not consulted.
std::shared_ptr<MPUIBuilder> UIBuilder(const QObject *object)
{
    // Screens inside a column container share the container's look.
    if (auto *controller = qobject_cast<const platform::ui::ViewController *>(object))
        if (ViewControllerFinderAdditions::columnViewController(const_cast<platform::ui::ViewController *>(controller)))
            return MPUIManager::sharedManager().UIBuilderForClass<KRColumnViewController>();
    return MPUIManager::sharedManager().UIBuilderForClass(object ? object->metaObject() : nullptr);
}

std::shared_ptr<MPUIBuilder> UIBuilderOrPlain(const QObject *object)
{
    if (auto builder = UIBuilder(object))
        return builder;
    static const auto plain = std::make_shared<MPUIBuilder>();
    return plain;
}
