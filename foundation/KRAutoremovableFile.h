#pragma once

#include "foundation/KRFile.h"

// A file reference that owns its file or folder: when the reference is destroyed, the item at its
// path is removed on the shared background queue (a folder with everything in it). Hold it in a
// std::shared_ptr so that the file lives exactly as long as its last owner. Removal is asynchronous:
// for a moment after the reference is gone the file may still exist.
class KRAutoremovableFile : public KRFile
{
public:
    explicit KRAutoremovableFile(const QUrl &url);
    ~KRAutoremovableFile() override;

    // Null for a null or empty path.
    static std::shared_ptr<KRAutoremovableFile> fileWithPath(const QString &path);
    static std::shared_ptr<KRAutoremovableFile> fileWithURL(const QUrl &url);
};

using KRAutoremovableFilePtr = std::shared_ptr<KRAutoremovableFile>;
