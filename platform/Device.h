#pragma once

#include <QtCore/QMutex>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <atomic>
#include <optional>

namespace platform {

// The device the application runs on. On a desktop there is no phone underneath, so the facts a
// phone would report are settings: a system version (default "17.0") and the interface idiom
// (default phone). The main screen is the primary screen when a GUI application runs, else a
// phone-sized default, unless set. Safe to use from any thread.
class Device
{
public:
    enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

    static Device &current();

    // The system version text ("17.0", "8.1.2").
    QString systemVersion() const;
    void setSystemVersion(const QString &version);

    UserInterfaceIdiom userInterfaceIdiom() const;
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom);

    // The main screen's bounds in points and its scale (pixels per point).
    QSizeF mainScreenSize() const;
    qreal mainScreenScale() const;
    // An empty size or a scale below or at 0 goes back to what the screen reports.
    void setMainScreen(const QSizeF &size, qreal scale);

    // Changes whenever a setting changes, so that values derived from them can be cached.
    quint64 generation() const { return m_generation.load(); }

private:
    Device() = default;

    mutable QMutex m_mutex;
    QString m_systemVersion = QStringLiteral("17.0");
    UserInterfaceIdiom m_idiom = UserInterfaceIdiom::Phone;
    std::optional<QSizeF> m_screenSize;
    qreal m_screenScale = 0;
    std::atomic<quint64> m_generation { 1 };
};

} // namespace platform
