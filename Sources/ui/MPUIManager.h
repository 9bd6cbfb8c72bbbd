#pragma once

#include "MPUIBuilder.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPair>

#include <memory>

// The process-wide registry of UI builders, keyed by class. A class gets the builder registered for
// it, else the one of its most derived registered superclass, else the default builder.
class MPUIManager
{
public:
    static MPUIManager &sharedManager();

    // A null class answers the default builder.
    std::shared_ptr<MPUIBuilder> UIBuilderForClass(const QMetaObject *cls) const;
    template <typename T> std::shared_ptr<MPUIBuilder> UIBuilderForClass() const
    {
        return UIBuilderForClass(&T::staticMetaObject);
    }
    // Registers or replaces the builder of exactly that class; a null builder or class is ignored.
    void setUIBuilder(std::shared_ptr<MPUIBuilder> builder, const QMetaObject *cls);
    // By class name: the class must be a registered meta type (qRegisterMetaType<T*>()); a name that
    // names no class is ignored.
    void setUIBuilder(std::shared_ptr<MPUIBuilder> builder, const QString &className);

    std::shared_ptr<MPUIBuilder> defaultUIBuilder() const { return m_defaultUIBuilder; }
    void setDefaultUIBuilder(std::shared_ptr<MPUIBuilder> builder) { m_defaultUIBuilder = std::move(builder); }

    // Forgets every registration and the default; for tests.
    void reset();

private:
    MPUIManager() = default;

    // In registration order.
    QList<QPair<const QMetaObject *, std::shared_ptr<MPUIBuilder>>> m_buildersMap;
    std::shared_ptr<MPUIBuilder> m_defaultUIBuilder;
};

// The builder of an object's class (views, controllers, sections).
std::shared_ptr<MPUIBuilder> UIBuilder(const QObject *object);
// The same, or a plain builder when none is registered (never null).
std::shared_ptr<MPUIBuilder> UIBuilderOrPlain(const QObject *object);
