#pragma once

#include "KRContentSource.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

// The process-wide list of content source classes the phone home screen lists. Each source
// registers its class from its own source file (a static registrar) before the application starts.
class KRContentSourcesRegistry
{
public:
    using Factory = std::function<std::shared_ptr<KRContentSource>()>;

    KRContentSourcesRegistry() = delete;

    // A class is known by its name: registering it again keeps one entry (the first factory). An
    // empty name or a null factory is ignored.
    static void registerContentSource(const QString &className, Factory factory);
    template <typename T> static void registerContentSource(const QString &className)
    {
        registerContentSource(className, [] { return std::make_shared<T>(); });
    }
    // An unknown or empty name is ignored.
    static void unregisterContentSource(const QString &className);

    // The registered class names, in registration order.
    static QStringList registeredContentSources();
    // A new instance of each registered class in ascending weight; a factory that answers null
    // is skipped. Sources of equal weight keep their registration order.
    static QList<std::shared_ptr<KRContentSource>> newContentSources();
    // A new instance of the class registered under the name; null when none is.
    static std::shared_ptr<KRContentSource> newContentSource(const QString &className);
};

// Registers a content source class while the library loads: one static object in the source's file.
template <typename T> struct KRContentSourceRegistrar
{
    explicit KRContentSourceRegistrar(const QString &className)
    {
        KRContentSourcesRegistry::registerContentSource<T>(className);
    }
};
