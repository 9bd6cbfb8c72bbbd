/*
 * Browses the folders of the notes storage. A factory registered during static initialisation
 * claims those folders, and the controller it makes wraps each item in a row that counts its
 * documents. Opening one note gives the note screen, titled with its place in the folder; several
 * rows become one preview list of notes and attachments. An empty selection, or a single row that
 * holds no note, goes to the base controller.
 */
#include "KREvernoteDocumentStorageController.h"

#include "KREvernoteDocumentInfo.h"
#include "KREvernoteMessageViewController.h"
#include "MPEvernote.h"
#include "MPEvernoteCloudStorageFolder.h"

#include "Sources/Controllers/ContentSources/Cloud/KRStorageTableViewCell.h"
#include "platform/Bundle.h"
#include "platform/web/WebView.h"

namespace {

// Every folder of the notes storage is browsed by the notes browser.
const bool evernoteBrowserRegistered = [] {
    KRDocumentStorageController::registerControllerFactory(
        [](const MPCloudStorageItemPtr &item) -> std::shared_ptr<KRDocumentStorageController> {
            // Null declines an item that is no folder of this storage.
            if (!std::dynamic_pointer_cast<MPEvernoteCloudStorageFolder>(item))
                return nullptr;
            return std::make_shared<KREvernoteDocumentStorageController>(item);
        });
    return true;
}();

qsizetype evernoteVisibleAttachmentCount(const MPCloudStorageItemPtr &item)
{
    // The cast gives null for a folder as well as for a null item, and both count 0.
    auto note = std::dynamic_pointer_cast<MPEvernote>(item);
    return note ? note->attachments().size() : 0;
}

// "%d of %d" with the note's place and the number of notes.
QString evernotePositionText(qsizetype position, qsizetype count)
{
    QString text = platform::localizedString(QStringLiteral("cCurrentOfTotalNumber"));
    // Each pass replaces the first placeholder left, so the order in the braces decides which
    // number goes where: 3 and 12 turn "%d of %d" into "3 of %d", then "3 of 12". A translation
    // with fewer placeholders simply drops the numbers that find none.
    for (const qsizetype number : { position, count }) {
        const qsizetype at = text.indexOf(QLatin1String("%d"));
        if (at >= 0)
            text.replace(at, 2, QString::number(number));
    }
    return text;
}

} // namespace

// The body is one document besides the attachments: a note with 3 attachments gives 4, while a row
// that holds no note gives 1.
unsigned KREvernoteDocumentStorageTableViewItem::numberOfDocuments() const
{
    return unsigned(evernoteVisibleAttachmentCount(storageItem()) + 1);
}

void KREvernoteDocumentStorageController::viewDidAppear(bool animated)
{
    KRDocumentStorageController::viewDidAppear(animated);
    // Notes open in a web-rendered page: the engine starts now, between the user's taps, rather
    // than within the tap on the first note.
    platform::WebView::startEngineAhead();
}

KRDocumentStorageTableViewItemPtr KREvernoteDocumentStorageController::makeTableViewItem(const MPCloudStorageItemPtr &item)
{
    if (!item)
        return nullptr;
    return std::make_shared<KREvernoteDocumentStorageTableViewItem>(item);
}

void KREvernoteDocumentStorageController::updateCell(KRStorageTableViewCell *cell, const KRDocumentStorageTableViewItem &item)
{
    if (std::dynamic_pointer_cast<MPEvernote>(item.storageItem()))
        cell->setNumberOfAttachments(quint64(evernoteVisibleAttachmentCount(item.storageItem())));
    KRDocumentStorageController::updateCell(cell, item);
}

std::shared_ptr<platform::ui::ViewController> KREvernoteDocumentStorageController::contentViewControllerForTableViewItems(
    const QList<KRDocumentStorageTableViewItemPtr> &items)
{
    if (items.isEmpty())
        return KRDocumentStorageController::contentViewControllerForTableViewItems(items);
    if (items.size() == 1) {
        auto note = items.first() ? std::dynamic_pointer_cast<MPEvernote>(items.first()->storageItem()) : nullptr;
        if (!note)
            return KRDocumentStorageController::contentViewControllerForTableViewItems(items);
        auto screen = std::make_shared<KREvernoteMessageViewController>(note);
        qsizetype position = 0;
        qsizetype count = 0;
        const MPCloudStorageItemPtr root = rootItem();
        // Without a root or container both numbers stay 0. Otherwise every visible child counts,
        // and the note is found by pointer: the third of 12 has index 2 and position 3. A note
        // that is not among the visible children has index -1, hence position 0.
        if (MPCloudStorageFolder *container = root ? root->container() : nullptr) {
            const QList<MPCloudStorageItemPtr> &children = container->visibleChildren();
            count = children.size();
            position = children.indexOf(note) + 1;
        }
        screen->setTitle(evernotePositionText(position, count));
        screen->setPresentation(presentation());
        return screen;
    }
    QList<KRDocumentInfoPtr> infos;
    for (const KRDocumentStorageTableViewItemPtr &item : items) {
        auto note = item ? std::dynamic_pointer_cast<MPEvernote>(item->storageItem()) : nullptr;
        if (!note)
            continue;
        // The null web view makes this a document that renders on loading. The body goes in before
        // its files, so a note with two attachments adds three entries in a row; rows that are
        // null or hold no note add nothing.
        infos << EvernoteDocumentInfoAdditions::documentInfoForEvernote(note, nullptr);
        for (const MPCloudStorageFilePtr &file : note->attachments())
            infos << std::make_shared<KRStorageContentPreviewDocumentInfo>(file);
    }
    auto preview = KRContentPreviewController::contentPreviewWithDocumentInfos(infos);
    if (preview)
        preview->setSource(cloudProviderName());
    return preview;
}
