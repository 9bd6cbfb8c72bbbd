/*
 * Answers questions about the device from stored settings, and about the main screen from a
 * setting, the live primary screen or a fixed default, in that order. The setters write under one
 * mutex and then raise the generation count, even when the new value equals the old one, so a
 * cache keyed on that count is rebuilt.
 */
#include "Device.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace platform {
namespace {
// A common phone: 375 by 667 points at two pixels per point.
constexpr QSizeF DefaultScreenSize(375, 667);
constexpr qreal DefaultScreenScale = 2;

QScreen *primaryScreen()
{
    // Without a GUI application, or before one exists, the cast gives null and the callers fall
    // back to the defaults.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}
} // namespace

Device &Device::current()
{
    static Device device;
    return device;
}

QString Device::systemVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_systemVersion;
}

void Device::setSystemVersion(const QString &version)
{
    QMutexLocker lock(&m_mutex);
    m_systemVersion = version;
    ++m_generation;
}

Device::UserInterfaceIdiom Device::userInterfaceIdiom() const
{
    QMutexLocker lock(&m_mutex);
    return m_idiom;
}

void Device::setUserInterfaceIdiom(UserInterfaceIdiom idiom)
{
    QMutexLocker lock(&m_mutex);
    m_idiom = idiom;
    ++m_generation;
}

QSizeF Device::mainScreenSize() const
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_screenSize)
            return *m_screenSize;
    }
    // The lock has ended with the block above, so Qt is asked about the screen without holding it.
    if (QScreen *screen = primaryScreen())
        return screen->geometry().size();
    return DefaultScreenSize;
}

qreal Device::mainScreenScale() const
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_screenScale > 0)
            return m_screenScale;
    }
    if (QScreen *screen = primaryScreen())
        return screen->devicePixelRatio();
    return DefaultScreenScale;
}

void Device::setMainScreen(const QSizeF &size, qreal scale)
{
    QMutexLocker lock(&m_mutex);
    // Size and scale are set or dropped separately: a size of 320 by 0 with scale 3 clears the
    // stored size but keeps 3.
    m_screenSize = size.isEmpty() ? std::nullopt : std::optional<QSizeF>(size);
    m_screenScale = scale > 0 ? scale : 0;
    ++m_generation;
}

} // namespace platform
