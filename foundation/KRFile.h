#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

// A reference to one local file (or any resource) by URL. Immutable; never touches the file.
// Each object is one reference: not copyable.
class KRFile
{
public:
    explicit KRFile(const QUrl &url);
    virtual ~KRFile();
    KRFile(const KRFile &) = delete;
    KRFile &operator=(const KRFile &) = delete;

    // Null for a null or empty path.
    static std::shared_ptr<KRFile> fileWithPath(const QString &path);
    static std::shared_ptr<KRFile> fileWithURL(const QUrl &url);

    const QUrl &URL() const { return m_url; }
    // The local path when the URL is a file URL; null otherwise.
    QString path() const;
    // The attributes of the item at the path; nothing when there is no path or no item.
    std::optional<QVariantMap> fileAttributes() const;
    // Whether an item exists at the path and is a folder.
    bool isDirectory() const;

protected:
    static QUrl fileURLForPath(const QString &path);

private:
    const QUrl m_url;
};

using KRFilePtr = std::shared_ptr<KRFile>;
