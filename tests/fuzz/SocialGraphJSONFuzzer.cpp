// The social network's graph answers in JSON. The input is an answer body: it is read as the
// graph client reads it (an error for a status at or above 300, an object otherwise), and every
// object in it as the photo source reads its records: a photo with its images, a listing or an
// album with its entries, merged with the previous page as paging does. A malformed answer must
// give no record, never a crash, a hang or undefined arithmetic on its numbers.
#include "FuzzSupport.h"

#include "KRFacebookMetadata.h"

#include "platform/RestClient.h"
#include "platform/SocialGraphClient.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace {

void socialFuzzRecord(const KRCloudStorageItemMetadataPtr &item, int depth)
{
    if (!item)
        return;
    (void)item->itemID();
    (void)item->lastModificationTime();
    (void)item->isDirectory();
    if (const auto photo = std::dynamic_pointer_cast<KRFacebookMetadata>(item)) {
        (void)photo->name();
        for (const QSizeF size : { QSizeF(0, 0), QSizeF(130, 98), QSizeF(1e9, 1e9), QSizeF(-1, 400) })
            (void)photo->pathToImageWithPreferredSize(size);
    }
    if (depth >= 3)
        return;
    if (const auto children = item->childrenMetadata()) {
        for (const auto &child : *children)
            socialFuzzRecord(child, depth + 1);
    }
}

void socialFuzzWalk(const QJsonValue &value, int depth, int *budget)
{
    if (depth > 8 || --*budget < 0)
        return;
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            socialFuzzWalk(element, depth + 1, budget);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    socialFuzzRecord(KRFacebookMetadata::metadataWithGraphObject(object), 0);
    auto listing = std::make_shared<KRFacebookAlbumsMetadata>(object);
    (void)listing->count();
    (void)listing->hasChildrenInfo();
    socialFuzzRecord(listing, 0);
    // A second page like the first over it, as the photos folder merges pages.
    if (depth == 0) {
        listing->mergeWithMetadata(KRFacebookAlbumsMetadata(object));
        (void)listing->count();
        socialFuzzRecord(listing, 0);
    }
    for (auto it = object.begin(); it != object.end(); ++it)
        socialFuzzWalk(it.value(), depth + 1, budget);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = orviofuzz::bytes(data, size);
    platform::RestResponse response;
    response.body = body;
    response.json = QJsonDocument::fromJson(body);
    for (const int status : { 200, 400 }) {
        response.status = status;
        const platform::ErrorPtr error = platform::SocialGraphRequestConnection::errorForResponse(response);
        if (status == 200 && !error && !response.json.isObject())
            __builtin_trap();
        if (status == 400 && !error)
            __builtin_trap();
    }
    int budget = 2000;
    socialFuzzWalk(
        response.json.isArray() ? QJsonValue(response.json.array()) : QJsonValue(response.json.object()), 0, &budget);
    return 0;
}
