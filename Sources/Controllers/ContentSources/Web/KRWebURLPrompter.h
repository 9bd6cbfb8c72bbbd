#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

// The browser's remembered addresses, each with the time of its last load, at most 30, kept in
// "History/cachedURLs.plist" in the application's data folder. Main thread only.
class KRWebURLPrompter
{
public:
    static constexpr int MaximumCachedURLs = 30;

    // The shared prompter; null when its folder cannot be made.
    static KRWebURLPrompter *defaultPrompter();
    // The "History" folder, made when missing; empty when it cannot be made.
    static QString storageFolderPath();

    // A store in the given folder, read from its file (empty when missing or unreadable).
    explicit KRWebURLPrompter(const QString &folder);

    QList<QUrl> allURLs() const;
    QUrl lastRememberedURL() const;
    QString newestURLString() const;
    QString oldestURLString() const;
    void rememberURL(const QUrl &URL);
    void removeAllURLs();

    QString URLCachePath() const { return m_URLCachePath; }
    const QVariantMap &cachedURLs() const { return m_cachedURLs; }

private:
    void save() const;

    QVariantMap m_cachedURLs;
    QString m_URLCachePath;
};
