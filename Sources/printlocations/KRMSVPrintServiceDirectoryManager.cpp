/*
 * Keeps a list of directory IDs in the user defaults and answers by looking an ID up in it,
 * reading the stored array afresh on each call.
 */
#include "KRMSVPrintServiceDirectoryManager.h"

#include "platform/UserDefaults.h"

namespace KRMSVPrintServiceDirectoryManager {

namespace {
QStringList storedDirectoryIDs()
{
    QStringList ids;
    for (const QVariant &value : platform::UserDefaults::standard().arrayForKey(DirectoriesWithoutDisclaimerKey))
        ids.append(value.toString());
    return ids;
}
} // namespace

bool showDisclaimerForMSVPrintServiceDirectory(const KRMSVPrintServiceDirectory &directory)
{
    return !storedDirectoryIDs().contains(directory.directoryID());
}

void saveDirectoryWithoutDisclaimer(const KRMSVPrintServiceDirectory &directory)
{
    // A stored empty ID would match every directory that has none and hide their disclaimers too.
    if (directory.directoryID().isEmpty())
        return;
    const QStringList ids = storedDirectoryIDs();
    if (ids.contains(directory.directoryID()))
        return;
    // The defaults hold one array, so the old IDs are copied and the whole array is written back.
    QVariantList stored;
    for (const QString &id : ids)
        stored.append(id);
    stored.append(directory.directoryID());
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(stored, DirectoriesWithoutDisclaimerKey);
    defaults.synchronize();
}

} // namespace KRMSVPrintServiceDirectoryManager
