/*
 * Draws demo versions of the cloud screens from made-up data and adds them to the preview
 * registry. A screen function installs a builder, prepares a storage whose answers are written
 * here, puts the controllers in the window and lets pending work finish before it returns. The
 * listing storages override downloadMetadataForItem(): they fill the item with a record shaped
 * like a service's reply, then call onDownloadItem(). Storages and many controllers sit in
 * statics, because the window and the account registry may go on using them after the function
 * returns; some are released by post routines as the application object goes away.
 */
#include "CloudPreviews.h"
#include "Sources/Controllers/ContentSources/Cloud/Box/KRBoxFolderMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Dropbox/MPDropboxCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/EvernoteMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteMessageViewController.h"
#include "Sources/preview/KRWebView.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteNotebookMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/KREvernoteRootMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernote.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorageFile.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorageFolder.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteRenderOperation.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStoragePhotosFolder.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookDocumentStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/KRGoogleDocsMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/MPGoogleDocsCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/MPGoogleDocsCloudStorageFolder.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudContentSource.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRFavouriteAccountsPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Sources/Controllers/ContentSources/Cloud/MPStorageThumbnailManager.h"
#include "Sources/Controllers/ContentSources/Cloud/ScriptedCloudStorage.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "foundation/KRAutoremovableFile.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Reachability.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>

namespace demo {

using namespace platform::ui;

namespace {

// A storage of made-up files with a drawn logo, signed in or not.
class DemoCloudStorage : public scriptedcloud::FakeCloudStorage
{
public:
    DemoCloudStorage(const QString &name, const QColor &colour)
        : FakeCloudStorage(name)
        , m_colour(colour)
    {
        autoComplete = true;
    }
    QImage logo() const override { return drawLogo(QSizeF(240, 44)); }
    QImage smallLogo() const override { return drawLogo(QSizeF(29, 29), true); }
    // Takes the base class's account and gives it the storage's name, which tells the two demo
    // accounts apart although both carry the same identifier.
    std::shared_ptr<MPAccount> account() override
    {
        auto made = FakeCloudStorage::account();
        made->setDisplayName(storageName());
        made->setAccountIdentifier(QStringLiteral("sam@example.org"));
        return made;
    }

private:
    // Draws in points on an image of twice the pixels: 240 x 44 points become 480 x 88 pixels, and
    // the device pixel ratio lets the painter keep working in points. With mark set, only the
    // square with the initial is drawn.
    QImage drawLogo(const QSizeF &points, bool mark = false) const
    {
        QImage image((points * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        // The square takes the shorter side and is centred vertically. For the 240 x 44 logo it is
        // 44 points wide, with corners of 8.8 and a letter of int(24.2) = 24 pixels.
        const qreal side = std::min(points.width(), points.height());
        p.drawRoundedRect(QRectF(0, (points.height() - side) / 2, side, side), side / 5, side / 5);
        p.setPen(Qt::white);
        QFont font;
        font.setPixelSize(int(side * 0.55));
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, (points.height() - side) / 2, side, side), Qt::AlignCenter, storageName().left(1));
        if (!mark) {
            // The name starts 10 points right of the square. In the 240-point logo that is x = 54,
            // which leaves 186 points for the text.
            p.setPen(m_colour.darker(120));
            font.setPixelSize(20);
            p.setFont(font);
            p.drawText(QRectF(side + 10, 0, points.width() - side - 10, points.height()),
                Qt::AlignVCenter | Qt::AlignLeft, storageName());
        }
        return image;
    }

    QColor m_colour;
};

// A list keeps its elements where they are as it grows. The registry is given pointers to these
// storages, and a vector could move them on a later emplace_back().
std::list<DemoCloudStorage> &demoCloudStorages()
{
    static std::list<DemoCloudStorage> storages;
    return storages;
}

// The cloud content source's screen as the application shows it: in a navigation controller on
// phones unless it is one.
std::shared_ptr<ViewController> showCloudSource(Window &window)
{
    static std::shared_ptr<KRContentSource> source;
    // The source is held in a static because the caller gets only the content controller. The post
    // routine drops it while the application object is being destroyed, ahead of the destruction
    // of statics at exit.
    source = std::make_shared<KRCloudContentSource>();
    qAddPostRoutine([] { source.reset(); });
    std::shared_ptr<ViewController> content = source->contentViewController();
    if (MPUIBuilder::isTablet() || std::dynamic_pointer_cast<KRNavigationController>(content))
        showRoot(window, content);
    else
        showRoot(window, std::make_shared<KRNavigationController>(content));
    return content;
}

// The accounts list of the cloud source's screen, in its column on tablets.
std::shared_ptr<KRFavouriteAccountsPickerViewController> accountsPicker(ViewController *content)
{
    KRCloudAccountsHolderController *holder = nullptr;
    // On tablets the holder sits two levels down: the column controller's root is a column holder,
    // whose view controller is the accounts holder. Elsewhere the content is the accounts holder
    // itself. A cast that fails along the way leaves holder null, and the caller gets no picker.
    if (auto *column = dynamic_cast<KRColumnViewController *>(content)) {
        if (auto *columnHolder = dynamic_cast<KRColumnHolderViewController *>(column->rootViewController()))
            holder = dynamic_cast<KRCloudAccountsHolderController *>(columnHolder->viewController());
    } else {
        holder = dynamic_cast<KRCloudAccountsHolderController *>(content);
    }
    return holder ? holder->favoriteAccountPicker() : nullptr;
}

// A service's storage signed in as the account given, its changes cursor set and no changes to load;
// what it lists is the subclass's.
template <class Storage> class SignedInStorage : public Storage
{
public:
    explicit SignedInStorage(QString accountIdentifier, QString cursor = QStringLiteral("1"))
        : m_accountIdentifier(std::move(accountIdentifier))
        , m_cursor(std::move(cursor))
    { }
    bool isConfigured() const override { return true; }
    bool isReachable() override { return true; }
    std::shared_ptr<MPAccount> account() override
    {
        auto made = Storage::account();
        made->setAccountIdentifier(m_accountIdentifier);
        return made;
    }

protected:
    // Answers within the call instead of asking the service. The cursor is set before success is
    // reported, so whoever handles the report already finds it in place.
    void getNextStreamPosition() override
    {
        this->setNextStreamPosition(m_cursor);
        this->onDidGetNextStreamPositionWithError(nullptr);
    }
    // An empty list of changes finishes the load at once and leaves the listing from
    // downloadMetadataForItem() as it is.
    void loadChangesForItem(const MPCloudStorageFolderPtr &) override { this->onDidLoadChanges({}); }

private:
    QString m_accountIdentifier, m_cursor;
};

// The cloud source over the storage, signed in, with the storage's top folder opened.
template <class Storage> bool showStorageBrowser(Window &window, const QString &)
{
    installDefaultBuilder();
    static platform::ManualScheduler clock;
    // Scheduled work runs on the manual clock from here until the scheduler is taken out again at
    // the end, so the result does not hang on real time.
    platform::Scheduler::install(&clock);
    static Storage storage;
    // The registry receives a plain pointer, which is why the storage must outlive this call. It
    // is registered before the source is built, so that its account is there to be listed.
    MPAccountProvidersRegistry::registerAccountProvider(&storage);
    const std::shared_ptr<ViewController> content = showCloudSource(window);
    settle(window, clock);
    if (const auto picker = accountsPicker(content.get())) {
        // The account is matched by its provider rather than by position, since the picker may
        // list accounts of other providers too.
        for (const auto &account : picker->accounts()) {
            if (account->accountProvider() == &storage)
                picker->showDocumentStorageForAccount(account, false);
        }
    }
    // A second round is needed: opening the storage starts a listing and a new screen, which the
    // first settle() could not cover.
    settle(window, clock);
    platform::Scheduler::install(nullptr);
    return true;
}

} // namespace

// Used both to register the names and to check them in showCloudScreen(), so a new name is added
// here once. A name without a branch of its own there shows the plain accounts or providers
// screen.
QStringList cloudScreenNames()
{
    return { QStringLiteral("cloud-providers"), QStringLiteral("cloud-accounts"), QStringLiteral("cloud-browser"),
        QStringLiteral("cloud-signin") };
}

bool showCloudScreen(platform::ui::Window &window, const QString &name)
{
    if (!cloudScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static platform::ManualScheduler clock;
    platform::Scheduler::install(&clock);
    // The two storages are configured for "cloud-accounts" and "cloud-browser" and left
    // unconfigured for "cloud-providers" and "cloud-signin". The same source screen is shown for
    // all four names; only this state and the branches below differ.
    const bool signedIn = name != QLatin1String("cloud-providers") && name != QLatin1String("cloud-signin");
    auto &storages = demoCloudStorages();
    using Metadata = scriptedcloud::FakeCloudMetadata;
    for (const auto &[storageName, colour] : { std::pair { QStringLiteral("Demo Files"), QColor(38, 120, 220) },
             std::pair { QStringLiteral("Sample Drive"), QColor(46, 160, 90) } }) {
        DemoCloudStorage &storage = storages.emplace_back(storageName, colour);
        storage.configured = signedIn;
        // Listings are keyed by folder id. The children given here carry just their own details;
        // what a folder holds is looked up under its id when it is opened, so "f1" and "f2" need
        // the entries added below.
        storage.listings.insert(QStringLiteral("root"),
            Metadata::folder(QStringLiteral("root"), QString())
                ->withChildren({ Metadata::folder(QStringLiteral("f1"), QStringLiteral("Invoices")),
                    Metadata::folder(QStringLiteral("f2"), QStringLiteral("Trip photos")),
                    Metadata::file(QStringLiteral("d1"), QStringLiteral("Boarding pass.pdf"), {},
                        QStringLiteral("application/pdf"), 184320),
                    Metadata::file(QStringLiteral("d2"), QStringLiteral("Meeting notes.txt"), {},
                        QStringLiteral("text/plain"), 2048),
                    Metadata::file(QStringLiteral("d3"), QStringLiteral("Poster.png"), {}, QStringLiteral("image/png"),
                        1572864) }));
        // Gives both subfolders one file, with an id made from the folder's so that they stay
        // distinct: "f1" holds "f1a" and "f2" holds "f2a".
        for (const char *folder : { "f1", "f2" })
            storage.listings.insert(QString::fromLatin1(folder),
                Metadata::folder(QString::fromLatin1(folder), QString())
                    ->withChildren({ Metadata::file(
                        QString::fromLatin1(folder) + QStringLiteral("a"), QStringLiteral("a.pdf")) }));
        MPAccountProvidersRegistry::registerAccountProvider(&storage);
    }
    const std::shared_ptr<ViewController> content = showCloudSource(window);
    settle(window, clock);
    if (name == QLatin1String("cloud-browser")) {
        // Opens the first account in the picker, then settles again so that the root listing is in
        // the window.
        if (const auto picker = accountsPicker(content.get()))
            picker->showDocumentStorageForAccount(picker->accounts().value(0), false);
        settle(window, clock);
    }
    if (name == QLatin1String("cloud-signin")) {
        // A Dropbox sign-in waiting for the browser over the providers: the page goes nowhere.
        if (const auto registered = platform::Bundle::main().propertyListForResource(QStringLiteral("Defaults")))
            platform::UserDefaults::standard().registerDefaults(registered->toMap());
        // Reports a working network whatever the machine's own state is, so that being offline
        // cannot change what the sign-in shows.
        static platform::ManualReachabilitySource online(platform::ReachabilityFlag::Reachable);
        platform::ReachabilitySource::install(&online);
        // Returning true reports the page as opened although no browser starts, which leaves the
        // sign-in waiting for an answer.
        platform::ui::Application::shared().setUrlOpener([](const QUrl &) { return true; });
        // Names the controller over which the storage may present its sign-in interface.
        struct Issuer : MPModalOperationIssuer
        {
            platform::ui::ViewController *rootViewControllerForModalOperationInterface() override { return root; }
            platform::ui::ViewController *root = nullptr;
        };
        static Issuer issuer;
        // Read only now, because showCloudSource() has just given the window its root controller.
        // The issuer is a static since the storage is handed its address.
        issuer.root = window.rootViewController();
        static std::unique_ptr<MPDropboxCloudStorage> dropbox;
        // A fresh storage for each showing, so the sign-in starts from the beginning. It is
        // released with the application object, not at static destruction.
        dropbox = std::make_unique<MPDropboxCloudStorage>();
        qAddPostRoutine([] { dropbox.reset(); });
        dropbox->configureWithIssuer(&issuer);
        settle(window, clock);
    }
    platform::Scheduler::install(nullptr);
    return true;
}

namespace {

// The Box storage, signed in, listing made-up folders instead of asking the service.
class DemoBoxCloudStorage : public SignedInStorage<MPBoxCloudStorage>
{
public:
    DemoBoxCloudStorage()
        : SignedInStorage(QStringLiteral("Sam Reader"))
    { }

protected:
    // Fills the item within the call, from a folder record and one page of "entries". The item is
    // updated before onDownloadItem() reports it, so the listing is complete by the time the
    // screen is told.
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override
    {
        // A negative size leaves the "size" key out altogether. "Notes.txt" is listed that way,
        // which shows how the browser treats a file of unknown size, as opposed to one of 0 bytes.
        const auto entry = [](const char *type, const char *id, const char *name, qint64 size = -1) {
            QJsonObject record { { QStringLiteral("type"), QLatin1String(type) },
                { QStringLiteral("id"), QLatin1String(id) }, { QStringLiteral("name"), QString::fromUtf8(name) } };
            if (size >= 0)
                record.insert(QStringLiteral("size"), size);
            return record;
        };
        // An item without an id counts as the root, which Box numbers "0".
        const QString id = item->ID().isEmpty() ? QStringLiteral("0") : item->ID();
        QJsonArray entries;
        if (id == QLatin1String("0")) {
            entries = { entry("folder", "11", "Contracts"), entry("folder", "12", "Team photos"),
                entry("file", "21", "Quarterly report.pdf", 482304), entry("file", "22", "Floor plan.png", 1258291),
                entry("file", "23", "Agenda.docx", 24576), entry("file", "24", "Notes.txt") };
        } else {
            // Any folder other than the root lists this same single file, so opening either
            // "Contracts" or "Team photos" gives a listing that is not empty.
            entries = { entry("file", "31", "Lease.pdf", 96256) };
        }
        // The record describes the listed folder itself. The root gets a name here, while a
        // subfolder keeps the one it already had from its parent's listing.
        const QJsonObject folder { { QStringLiteral("type"), QStringLiteral("folder") }, { QStringLiteral("id"), id },
            { QStringLiteral("name"), id == QLatin1String("0") ? QStringLiteral("All Files") : item->name() } };
        item->updateWithMetadata(std::make_shared<KRBoxFolderMetadata>(std::make_shared<BoxItem>(folder),
            QList<QJsonObject> { QJsonObject { { QStringLiteral("entries"), entries } } }));
        onDownloadItem(item);
    }
};

// The notes storage, signed in, listing made-up notebooks and notes instead of asking the service.
class DemoEvernoteCloudStorage : public SignedInStorage<MPEvernoteCloudStorage>
{
public:
    DemoEvernoteCloudStorage()
        : SignedInStorage(QStringLiteral("sam.reader"))
    { }

protected:
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override
    {
        const auto folder = std::dynamic_pointer_cast<MPEvernoteCloudStorageFolder>(item);
        // Only folders have a made-up listing; another item is neither updated nor reported.
        if (!folder)
            return;
        const auto notebook = [](const char *guid, const char *name) {
            platform::notes::Notebook made;
            made.guid = QLatin1String(guid);
            made.name = QString::fromUtf8(name);
            return made;
        };
        // The root takes the list of notebooks, and a folder with a notebook takes notes. The
        // metadata types differ accordingly: the root's holds notebooks alone, a notebook's holds
        // its own record along with the notes.
        if (folder->isRoot()) {
            folder->updateWithMetadata(std::make_shared<KREvernoteRootMetadata>(QList<platform::notes::Notebook> {
                notebook("nb1", "Recipes"), notebook("nb2", "Travel"), notebook("nb3", "Work meetings") }));
        } else if (const auto listed = folder->notebook()) {
            platform::notes::NoteList list;
            for (const char *title : { "Packing list", "Hotel booking", "Train times" }) {
                platform::notes::Note note;
                // The same three titles appear in every notebook, so the guid is prefixed with the
                // notebook's to stay unique: "nb1-Packing list" and "nb2-Packing list".
                note.guid = listed->guid + QLatin1Char('-') + QString::fromUtf8(title);
                note.title = QString::fromUtf8(title);
                note.notebookGuid = listed->guid;
                list.notes.append(note);
            }
            folder->updateWithMetadata(std::make_shared<KREvernoteNotebookMetadata>(*listed, list));
        }
        onDownloadItem(item);
    }
};

// The Dropbox storage, signed in, listing made-up folders instead of asking the service.
class DemoDropboxCloudStorage : public SignedInStorage<MPDropboxCloudStorage>
{
public:
    DemoDropboxCloudStorage()
        : SignedInStorage(QStringLiteral("Sam Reader"), QStringLiteral("demo-cursor"))
    { }

protected:
    // Items are told apart by the path of their URL, not by an id. The reply is the folder's own
    // entry with its children nested under "contents", and paths are absolute throughout.
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override
    {
        const auto entry = [](const QString &path, bool folder, qint64 bytes = 0) {
            return QJsonObject { { QStringLiteral("path"), path }, { QStringLiteral("is_dir"), folder },
                { QStringLiteral("bytes"), bytes } };
        };
        const QString path = item->URL().path();
        QJsonArray contents;
        if (path == QLatin1String("/")) {
            // The last entry has no extension, so its name gives no hint of the file's type.
            contents = { entry(QStringLiteral("/Camera Uploads"), true), entry(QStringLiteral("/Invoices"), true),
                entry(QStringLiteral("/Boarding pass.pdf"), false, 184320),
                entry(QStringLiteral("/Floor plan.png"), false, 1258291),
                entry(QStringLiteral("/Minutes.docx"), false, 24576),
                entry(QStringLiteral("/Scan 2026-03-02"), false, 96256) };
        } else {
            // The child's path is built on the folder's: opening "/Invoices" lists
            // "/Invoices/March.pdf".
            contents = { entry(path + QStringLiteral("/March.pdf"), false, 48128) };
        }
        QJsonObject folder = entry(path, true);
        folder.insert(QStringLiteral("contents"), contents);
        item->updateWithMetadata(DropboxMetadata::fromJson(folder));
        onDownloadItem(item);
    }
};

// The Google Drive storage, signed in, listing made-up folders instead of asking the service.
class DemoGoogleDriveStorage : public SignedInStorage<MPGoogleDocsCloudStorage>
{
public:
    DemoGoogleDriveStorage()
        : SignedInStorage(QStringLiteral("sam.reader@example.org"))
    { }

protected:
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override
    {
        // The size goes in as a decimal string, so 184320 becomes "184320". Below zero the key is
        // left out, as for the folders and the two Google documents, which are listed without a
        // size.
        const auto entry = [](const char *id, const char *title, const char *type, qint64 size = -1) {
            QJsonObject record { { QStringLiteral("id"), QLatin1String(id) },
                { QStringLiteral("title"), QString::fromUtf8(title) },
                { QStringLiteral("mimeType"), QLatin1String(type) } };
            if (size >= 0)
                record.insert(QStringLiteral("quotaBytesUsed"), QString::number(size));
            return record;
        };
        // Drive marks a folder by this MIME type; the record has no separate flag for it.
        const char *folder = "application/vnd.google-apps.folder";
        QJsonArray items;
        if (item->ID() == KRGoogleDocsMetadata::RootFolderID) {
            items = { entry("f1", "Projects", folder), entry("f2", "Holiday photos", folder),
                entry("g1", "Budget 2027", "application/vnd.google-apps.document"),
                entry("g2", "Sales figures", "application/vnd.google-apps.spreadsheet"),
                entry("d1", "Boarding pass.pdf", "application/pdf", 184320),
                entry("d2", "Garden plan.png", "image/png", 1258291) };
        } else {
            items = { entry("d3", "Brief.pdf", "application/pdf", 96256) };
        }
        // The new metadata joins the folder's own Drive record with the listed items. Passing the
        // existing record on keeps the folder's details, which the listing alone does not contain;
        // without a Drive folder or a record, nullopt goes in.
        const auto *driveFolder = dynamic_cast<MPGoogleDocsCloudStorageFolder *>(item->container());
        item->updateWithMetadata(KRGoogleDocsMetadata::metadataWithDriveFile(
            driveFolder ? driveFolder->driveFile() : std::nullopt, QJsonObject { { QStringLiteral("items"), items } }));
        onDownloadItem(item);
    }
};

// Serves the demo's photos on loopback: the image downloads fetch only http and https.
class DemoSocialPhotoServer : public QTcpServer
{
public:
    DemoSocialPhotoServer()
    {
        // No port is given, so the system picks a free one. url() asks for it through
        // serverPort(), which is why listening starts in the constructor, before any address is
        // handed out.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes all connections waiting at this moment, as more than one may have queued up.
            // Each socket deletes itself once it is disconnected.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    // Files are stored under the name with a leading slash, the form in which the path arrives in
    // a request line, so answer() can look it up unchanged.
    QString add(const QString &name, const QByteArray &bytes)
    {
        m_files.insert(QLatin1Char('/') + name, bytes);
        return url(name);
    }
    bool has(const QString &name) const { return m_files.contains(QLatin1Char('/') + name); }
    QString url(const QString &name) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(name); }

private:
    void answer(QTcpSocket *socket)
    {
        // A request may arrive in several pieces, each with its own readyRead. The bytes are
        // gathered per socket, and nothing is answered until the blank line that ends the headers
        // has come in.
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // Splits the first line: "GET /photo-0-640.png HTTP/1.1" gives three parts, the second
        // being the key in m_files. The method is not looked at.
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        // Drops the gathered bytes. The reference named request points into this hash, so it must
        // not be used from here on; the parts needed were copied out above.
        m_requests.remove(socket);
        const QByteArray body = line.size() >= 2 ? m_files.value(QString::fromLatin1(line[1])) : QByteArray();
        // An unknown path gives an empty body and so a 404. A file added with no bytes would be
        // answered the same way.
        const QByteArray status = body.isEmpty() ? "404 Not Found" : "200 OK";
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // The socket closes after the pending bytes have been written, so the reply is not cut
        // short.
        socket->disconnectFromHost();
    }

    QHash<QString, QByteArray> m_files;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

// A signed-in photo storage answering from made-up albums whose images come from the loopback
// server above.
class DemoFacebookCloudStorage : public KRFacebookCloudStorage
{
public:
    bool isConfigured() const override { return true; }
    bool isReachable() override { return true; }

    // Draws a picture once and serves it from then on. The name holds the index and width but not
    // the height, so a given width must always come with the same height; demoPhoto() keeps to
    // three quarters of the width.
    static QString demoImage(int index, int width, int height)
    {
        // Goes with the application object, before the process ends.
        static DemoSocialPhotoServer *server = [] {
            auto *made = new DemoSocialPhotoServer;
            qAddPostRoutine([] {
                delete server;
                server = nullptr;
            });
            return made;
        }();
        const QString name = QStringLiteral("photo-%1-%2.png").arg(index).arg(width);
        if (server->has(name))
            return server->url(name);
        QImage image(width, height, QImage::Format_RGB32);
        QPainter painter(&image);
        // Steps the hue by 47 degrees a photo: photo 7 gets 329, photo 8 gets 376 % 360 = 16. As
        // 47 and 360 share no factor, the 49 photos of the four albums get different hues.
        const QColor sky = QColor::fromHsv((index * 47) % 360, 90, 235);
        painter.fillRect(image.rect(), sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(sky.darker(160));
        // The centre lies below the lower edge, so just the top of the ellipse shows, as a hill.
        // At 640 x 480 the centre is at y = 504 and the top at y = 264.
        painter.drawEllipse(QPointF(width * 0.3, height * 1.05), width * 0.6, height * 0.5);
        painter.setBrush(QColor(255, 236, 160));
        painter.drawEllipse(QPointF(width * 0.75, height * 0.28), width * 0.09, width * 0.09);
        // Painting has to end before the image is encoded on the next line.
        painter.end();
        return server->add(name, pngBytes(image));
    }
    static QJsonObject demoPhoto(int index)
    {
        QJsonArray images;
        // Offers each photo in two sizes, 640 x 480 and 160 x 120, the larger first.
        for (const int width : { 640, 160 })
            images.append(QJsonObject { { QStringLiteral("width"), width }, { QStringLiteral("height"), width * 3 / 4 },
                { QStringLiteral("source"), demoImage(index, width, width * 3 / 4) } });
        return QJsonObject { { QStringLiteral("id"), QStringLiteral("photo%1").arg(index) },
            { QStringLiteral("images"), images } };
    }

protected:
    void downloadMetadataForItem(const MPCloudStorageItemPtr &item) override
    {
        auto *folder = dynamic_cast<KRFacebookCloudStoragePhotosFolder *>(item->container());
        // Each album holds photos of its own, numbered on from the album before; its cover is its
        // last photo, which the album also shows once its photos are listed.
        const int counts[] = { 9, 14, 5, 21 };
        // Adds up the albums before the given one, so numbers never overlap: albums 0 to 3 start
        // at 0, 9, 23 and 28, and the last photo is 28 + 21 - 1 = 48.
        const auto firstPhoto = [&counts](int album) {
            int first = 0;
            for (int before = 0; before < album; ++before)
                first += counts[before];
            return first;
        };
        QJsonArray data;
        // A photos folder without a photos URL is the top level and lists the albums. Anything
        // else is taken as an album and lists its photos.
        if (folder && folder->photosURL().isEmpty()) {
            const char *names[] = { "Summer trip", "Family", "Garden", "Birthday" };
            for (int album = 0; album < 4; ++album) {
                // The cover under "data" is the album's last photo: photo 8 for album 0, photo 9 +
                // 14 - 1 = 22 for album 1.
                data.append(QJsonObject { { QStringLiteral("id"), QStringLiteral("album%1").arg(album) },
                    { QStringLiteral("name"), QString::fromLatin1(names[album]) },
                    { QStringLiteral("type"), QStringLiteral("normal") }, { QStringLiteral("count"), counts[album] },
                    { QStringLiteral("data"), QJsonArray { demoPhoto(firstPhoto(album) + counts[album] - 1) } } });
            }
        } else {
            // The number is what follows "album" in the id, so "album2" gives 2. An id without a
            // number gives 0, and the clamp keeps the index inside counts.
            const int album = std::clamp(item->ID().mid(int(qstrlen("album"))).toInt(), 0, 3);
            for (int photo = 0; photo < counts[album]; ++photo)
                data.append(demoPhoto(firstPhoto(album) + photo));
        }
        item->updateWithMetadata(
            std::make_shared<KRFacebookAlbumsMetadata>(QJsonObject { { QStringLiteral("data"), data } }));
        onDownloadItem(item);
    }
};

} // namespace

QStringList facebookScreenNames()
{
    return { QStringLiteral("facebook-albums"), QStringLiteral("facebook-photos") };
}

bool showFacebookScreen(platform::ui::Window &window, const QString &name)
{
    if (!facebookScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static platform::ManualScheduler clock;
    platform::Scheduler::install(&clock);
    static DemoFacebookCloudStorage storage;
    MPCloudStorageItemPtr shown = storage.rootItem();
    if (name == QLatin1String("facebook-photos")) {
        // Stands for the first album as the albums listing would describe it; the id leads
        // downloadMetadataForItem() to album 0, and the count matches its 9 photos. The photos
        // themselves come with the listing.
        const auto album = std::make_shared<KRFacebookAlbumsMetadata>(
            QJsonObject { { QStringLiteral("id"), QStringLiteral("album0") },
                { QStringLiteral("name"), QStringLiteral("Summer trip") },
                { QStringLiteral("type"), QStringLiteral("normal") }, { QStringLiteral("count"), 9 } });
        shown = storage.cloudStorageItemForMetadata(album);
    }
    static std::shared_ptr<KRDocumentStorageController> browser;
    browser = KRDocumentStorageController::controllerForCloudStorageItem(shown);
    browser->setTitle(name == QLatin1String("facebook-photos") ? QStringLiteral("Summer trip") : storage.storageName());
    static MPCloudStorageItemPtr kept;
    kept = shown;
    // Releases the screen and its item as the application object goes, before the static storage
    // they came from is destroyed.
    qAddPostRoutine([] {
        browser.reset();
        kept.reset();
    });
    if (MPUIBuilder::isTablet()) {
        // As the cloud source shows it on tablets: a column of the column container.
        auto column = std::make_shared<KRColumnViewController>();
        column->pushViewController(
            ViewControllerNavigationAdditions::controllerToBePresentedInParentController(browser, column.get()), false);
        showRoot(window, column);
    } else {
        showRoot(window, std::make_shared<KRNavigationController>(browser));
    }
    // The listings come in on this thread, the thumbnails on the thumbnail threads from the loopback
    // server: the screen is drawn once six seconds have passed on the clock and nothing is loading
    // any more. The deadline only stops a hang.
    const std::shared_ptr<KROperationStack> &thumbnails = MPStorageThumbnailManager::defaultManager().operationsStack();
    // Work counts as unfinished while a thumbnail operation is active, one that is not cancelled
    // is still queued, or the storage is downloading a listing. Cancelled operations are passed
    // over, since waiting for them would serve nothing.
    const auto loading = [&thumbnails] {
        return !thumbnails->activeOperations().isEmpty()
            || std::any_of(thumbnails->operations().cbegin(), thumbnails->operations().cend(),
                [](const KROperationStack::OperationPtr &operation) { return !operation->isCancelled(); })
            || storage.currentlyDownloadedItem();
    };
    const QDeadlineTimer deadline(60000);
    // The first 60 rounds run regardless, as loading() may be false before the first request has
    // even started. Later rounds depend on loading(), and the deadline is measured in real time,
    // not on the manual clock.
    for (int i = 0; (i < 60 || loading()) && !deadline.hasExpired(); ++i) {
        QCoreApplication::processEvents();
        clock.advance(std::chrono::milliseconds(100));
        window.layoutIfNeeded();
        // The pause gives the thumbnail threads real time to work; the manual clock moves on
        // without any passing.
        if (loading())
            QThread::msleep(5);
    }
    platform::Scheduler::install(nullptr);
    return true;
}

namespace {

// A notes storage that knows one made-up note with a picture and two attachments; it never
// asks a service.
class DemoEvernoteStorage : public MPCloudStorage
{
public:
    QString storageName() const override { return QStringLiteral("Evernote"); }
    bool supportsDownload() const override { return true; }
    bool isConfigured() const override { return true; }
    // There is nothing to browse here: the screen is given its note directly, so the storage has
    // no root.
    MPCloudStorageFolderPtr rootItem() override { return nullptr; }
    MPCloudStorageItemPtr cloudStorageItemForMetadata(const KRCloudStorageItemMetadataPtr &metadata) override
    {
        // Attachments are the one kind of metadata this storage turns into items. The file gets
        // the storage's proxy, and other metadata gives null.
        if (auto resource = std::dynamic_pointer_cast<EvernoteResourceMetadata>(metadata))
            return MPEvernoteCloudStorageFile::fileForResource(resource->resource(), proxy());
        return nullptr;
    }
};

// Draws a fixed picture, a yellow square on green, and returns it as PNG bytes. The caller needs
// those very bytes for both the hash and the size.
QByteArray demoEvernotePicture()
{
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(QColor(0x3a, 0x8f, 0x5c));
    QPainter painter(&image);
    painter.fillRect(QRect(20, 20, 80, 80), QColor(0xf2, 0xc1, 0x4e));
    painter.end();
    return pngBytes(image);
}

} // namespace

QStringList evernoteScreenNames()
{
    return { QStringLiteral("evernote-note") };
}

bool showEvernoteScreen(platform::ui::Window &window, const QString &name)
{
    if (!evernoteScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    static DemoEvernoteStorage storage;
    const QByteArray picture = demoEvernotePicture();
    // A note's en-media element names its picture by the MD5 of the picture's bytes. The hash goes
    // into the content as hex and into the resource as raw bytes, and the two must match for the
    // picture to be found.
    const QByteArray hash = QCryptographicHash::hash(picture, QCryptographicHash::Md5);

    platform::notes::Note note;
    note.guid = QStringLiteral("demo-note");
    note.title = QStringLiteral("Camping trip: packing list");
    note.notebookGuid = QStringLiteral("demo-notebook");
    note.updated = QDateTime::currentMSecsSinceEpoch();
    note.content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>"
                                  "<h2>Before Friday</h2><ul><li>Tent and poles</li><li>Sleeping bags</li>"
                                  "<li>Stove and two gas cans</li><li>Head torches</li></ul>"
                                  "<p>The site map is attached; the route is in the itinerary.</p>"
                                  "<en-media type=\"image/png\" hash=\"%1\"/></en-note>")
                       .arg(QString::fromLatin1(hash.toHex()));
    note.contentLength = qint32(note.content.size());
    // Reads the note's guid when called, so the guid has to be set before the first use. The body
    // hash is left empty; the photo, which the content refers to, gets its own below.
    const auto resource = [&note](const QString &guid, const QString &mime, const QString &fileName, qint32 size) {
        platform::notes::Resource made;
        made.guid = guid;
        made.noteGuid = note.guid;
        made.mime = mime;
        made.data.size = size;
        made.attributes = platform::notes::ResourceAttributes { fileName, {}, {} };
        return made;
    };
    platform::notes::Resource photo = resource(
        QStringLiteral("demo-photo"), QStringLiteral("image/png"), QStringLiteral("site.png"), qint32(picture.size()));
    photo.data.bodyHash = hash;
    note.resources = { photo,
        resource(QStringLiteral("demo-map"), QStringLiteral("application/pdf"), QStringLiteral("Site map.pdf"), 182304),
        resource(QStringLiteral("demo-route"), QStringLiteral("text/plain"), QStringLiteral("Itinerary.txt"), 2048) };

    // Made only after the content and resources are filled in, so the note object starts from the
    // complete record.
    const MPEvernotePtr evernote = MPEvernote::noteForNoteRecord(note, storage.proxy());
    // Despite its ending, this path is a directory, and the index page goes inside it. The
    // mkpath() call below makes just its parent, the "demo" directory.
    const QString folder = storage.tempStorageRootPath() + QStringLiteral("/demo/Camping trip.html");
    QDir().mkpath(QFileInfo(folder).path());
    const QString page = folder + QLatin1Char('/') + MPEvernoteRenderOperation::IndexFileName;
    // Rendering asks the callback for resource data and gets the picture's bytes whichever
    // resource it names, so no download is needed. The page is attached to the note only if
    // rendering succeeds.
    if (MPEvernoteRenderOperation::renderNote(note, page, storage.tempStorageRootPath(),
            [&picture](const QString &, platform::ErrorPtr *) { return picture; }, {}))
        evernote->setDownloadedFile(KRAutoremovableFile::fileWithPath(page));

    auto screen = std::make_shared<KREvernoteMessageViewController>(evernote);
    QString title = platform::localizedString(QStringLiteral("cCurrentOfTotalNumber"));
    // Each round replaces the first "%d" still left, so a text such as "%d of %d" becomes "3 of
    // 12". A text with fewer placeholders is left alone once they run out.
    for (const int number : { 3, 12 })
        if (const qsizetype at = title.indexOf(QLatin1String("%d")); at >= 0)
            title.replace(at, 2, QString::number(number));
    screen->setTitle(title);
    showRoot(window, std::make_shared<KRNavigationController>(screen));
    window.layoutIfNeeded();
    // The engine loads and lays out the note on its own threads.
    waitForPage(
        [&] { return screen->webView() && !screen->webView()->isLoading() && screen->webView()->contentSize().height() > 0; },
        2000, 8000);
    // Lays out again now that the page has a height, then handles the events this brings up, so
    // the window is up to date when it is drawn.
    window.layoutIfNeeded();
    QCoreApplication::processEvents();
    return true;
}

} // namespace demo

void registerCloudPreviews()
{
    // The names given here are what a screen function receives as its name argument. The three
    // functions that serve a list take it from the same function they check against, while the
    // storage browsers have one fixed name per template instance.
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("cloudstorage"), demo::cloudScreenNames(), &demo::showCloudScreen);
    registry.add(QStringLiteral("cloudstorage"), { QStringLiteral("cloud-box-browser") },
        &demo::showStorageBrowser<demo::DemoBoxCloudStorage>);
    registry.add(QStringLiteral("cloudstorage"), { QStringLiteral("cloud-evernote-notebooks") },
        &demo::showStorageBrowser<demo::DemoEvernoteCloudStorage>);
    registry.add(QStringLiteral("cloudstorage"), { QStringLiteral("cloud-dropbox-browser") },
        &demo::showStorageBrowser<demo::DemoDropboxCloudStorage>);
    registry.add(QStringLiteral("cloudstorage"), { QStringLiteral("cloud-drive-browser") },
        &demo::showStorageBrowser<demo::DemoGoogleDriveStorage>);
    registry.add(QStringLiteral("cloudstorage"), demo::facebookScreenNames(), &demo::showFacebookScreen);
    registry.add(QStringLiteral("cloudstorage"), demo::evernoteScreenNames(), &demo::showEvernoteScreen);
}
