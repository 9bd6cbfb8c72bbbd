/*
 * Holds the one process-wide maker of downloaders and calls it on request; while it is empty, make
 * returns null and callers must handle that.
 */
#include "documents/Loaders/KRRemoteDocumentDownloader.h"

namespace {

KRRemoteDocumentDownloader::Maker &downloaderMaker()
{
    static KRRemoteDocumentDownloader::Maker maker;
    return maker;
}

} // namespace

void KRRemoteDocumentDownloader::setMaker(Maker maker)
{
    downloaderMaker() = std::move(maker);
}

std::unique_ptr<KRRemoteDocumentDownloader> KRRemoteDocumentDownloader::make()
{
    const Maker &maker = downloaderMaker();
    return maker ? maker() : nullptr;
}
