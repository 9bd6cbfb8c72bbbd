#pragma once

#include "CloudScreensTestSupport.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/KRAccountProviderPickerViewController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudAccountsHolderController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"
#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageTableViewItem.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/Manager/KRDocumentManager.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <functional>

namespace cloudtest {

// Records what the document manager tells its delegate.
struct RoadDocumentRecorder : KRDocumentManagerDelegate
{
    QStringList calls;
    void documentManagerDidLoadDocument(KRDocumentManager *, const KRDocumentInfoPtr &, const KRDocumentInfoPtr &) override
    {
        calls << QStringLiteral("loaded");
    }
    void documentManagerDidFailWithError(KRDocumentManager *, const platform::ErrorPtr &error) override
    {
        calls << QStringLiteral("failed %1").arg(error->code());
    }
};

// The documents loading in a document manager as printing would load them; the manager lives as
// long as this does.
struct RoadDocumentLoad
{
    explicit RoadDocumentLoad(const QList<KRDocumentInfoPtr> &documents)
        : manager(documents, std::make_shared<GBPrintInfo>())
    {
        manager.setDelegate(&recorder);
        manager.load();
    }
    // Whether the manager tells its delegate something in time, turning the run loop as it waits.
    bool answers(const std::function<void()> &turn)
    {
        return testsupport::waitUntil([&] {
            turn();
            return !recorder.calls.isEmpty();
        });
    }

    RoadDocumentRecorder recorder;
    KRDocumentManager manager;
};

// A new user's first visit of a storage through the screens: the home screen, the cloud
// accounts, a folder and a document into the stand-in preview. Base is the storage's fixture.
template <class Base>
class CloudRoadTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // The stand-in previews, kept where the test finds them however they are shown.
        for (const QString &name : Base::previewNames()) {
            KRContentPreviewController::registerPreviewClass(
                name, [this](const QList<KRDocumentInfoPtr> &documents, int, const GBPrintInfo::Ptr &) {
                    ++this->previewsMade;
                    auto made = std::make_shared<CloudStandInPreview>(documents);
                    lastPreview = made;
                    return made;
                });
        }
    }
    void turn()
    {
        this->settle();
        if (this->window)
            this->window->layoutIfNeeded();
    }
    // The row of the browser that shows the item.
    static int rowOf(KRDocumentStorageController *browser, const QString &ID)
    {
        const auto &items = browser->documentStorageTableViewItems();
        for (int row = 0; row < items.size(); ++row) {
            if (items[row]->storageItem()->ID() == ID)
                return row;
        }
        return -1;
    }
    // The tablet's home screen is the first child of the window's root.
    void showTabletHome(const std::shared_ptr<platform::ui::ViewController> &home)
    {
        tabletRoot = std::make_shared<platform::ui::ViewController>();
        tabletRoot->addChildViewController(home);
        home->view()->setFrame(tabletRoot->view()->bounds());
        tabletRoot->view()->addSubview(home->view());
        home->didMoveToParentViewController(tabletRoot.get());
        // The window's root appears with its child, as at launch.
        this->window->setRootViewController(tabletRoot);
        turn();
    }
    static KRContentSourceGadget *cloudTile(const std::shared_ptr<KRMainGadgetsHolder> &page)
    {
        for (const auto &gadget : page->homeScreenHolder()->contentSourcesHolder()->gadgets()) {
            auto *source = dynamic_cast<KRContentSourceGadget *>(gadget.get());
            if (source && source->contentSource() && source->contentSource()->name() == KRCloudContentSource::SourceName)
                return source;
        }
        return nullptr;
    }

    // The phone's home screen as the window's root and "Cloud" on it tapped: the accounts screen
    // on top, with the one provider to add.
    void openCloudOnThePhone(
        std::shared_ptr<KRNavigationController> &navigation, KRCloudAccountsHolderController *&holder)
    {
        navigation
            = std::dynamic_pointer_cast<KRNavigationController>(KRiPhoneHomeScreenController::homeScreenController());
        ASSERT_TRUE(navigation);
        this->window->setRootViewController(navigation);
        turn();
        KRiPhoneHomeScreenController *home = KRiPhoneHomeScreenController::fromNavigationController(navigation.get());
        platform::ui::TableView *homeTable = home->tableView();
        bool tapped = false;
        for (int section = 0; section < homeTable->numberOfSections() && !tapped; ++section) {
            for (int row = 0; row < homeTable->numberOfRowsInSection(section) && !tapped; ++row) {
                platform::ui::TableViewCell *cell
                    = homeTable->cellForRowAtIndexPath(platform::ui::IndexPath { section, row });
                if (cell && cell->textLabel()->text() == platform::localizedString(QStringLiteral("cCloud"))) {
                    testsupport::tap(*this->window,
                        homeTable
                            ->convertRectToView(
                                homeTable->rectForRowAtIndexPath(platform::ui::IndexPath { section, row }), nullptr)
                            .center());
                    tapped = true;
                }
            }
        }
        ASSERT_TRUE(tapped);
        turn();
        holder = dynamic_cast<KRCloudAccountsHolderController *>(navigation->topViewController());
        ASSERT_TRUE(holder && holder->accountProviderPicker());
        ASSERT_EQ(holder->accountProviderPicker()->tableView()->numberOfRowsInSection(0), 1);
    }

    // The tablet's home screen and its cloud tile tapped with no account yet: the add screen in a
    // sheet, and the one provider on it tapped.
    void addTheAccountOnTheTablet(std::shared_ptr<KRiPadHomeScreenController> &home)
    {
        home = std::make_shared<KRiPadHomeScreenController>();
        showTabletHome(home);
        KRContentSourceGadget *tile = cloudTile(home->homeScreenGadgetsHolder());
        ASSERT_TRUE(tile);
        this->window->layoutIfNeeded();
        testsupport::tap(*this->window, tile->view()->convertPointToView(tile->view()->bounds().center(), nullptr));
        turn();

        auto sheet = std::dynamic_pointer_cast<KRNavigationController>(
            tabletRoot->presentedViewController() ? tabletRoot->presentedViewController()->shared_from_this() : nullptr);
        ASSERT_TRUE(sheet);
        auto *adding = dynamic_cast<KRCloudAccountsHolderController *>(sheet->topViewController());
        ASSERT_TRUE(adding && adding->accountProviderPicker());
        ASSERT_EQ(adding->accountProviderPicker()->tableView()->numberOfRowsInSection(0), 1);
        this->tapRow(adding->accountProviderPicker()->tableView(), 0);
        turn();
    }

    // Once the sign-in sheet goes, the tablet's split screen shows the account on the left and the
    // root's browser on the right: waits for both, until the root lists the folder.
    void waitForTheAccountsColumn(KRiPadHomeScreenController &home, const QString &folderID,
        const QString &storageName, const std::function<QStringList()> &apiLog, KRColumnViewController *&column,
        KRDocumentStorageController *&rootBrowser)
    {
        column = nullptr;
        rootBrowser = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            turn();
            column = home.columnViewController();
            rootBrowser = column ? dynamic_cast<KRDocumentStorageController *>(column->topViewController()) : nullptr;
            return !tabletRoot->presentedViewController() && rootBrowser;
        }));
        // The home screen's content area puts the column in without an appearance; the browser
        // lists its folder when it appears, so the test gives the column the appearance the
        // content area does not.
        if (column->appearanceState() != platform::ui::ViewController::AppearanceState::Appeared) {
            column->beginAppearanceTransition(true, false);
            column->endAppearanceTransition();
        }
        ASSERT_TRUE(testsupport::waitUntil([&] {
            turn();
            return rowOf(rootBrowser, folderID) >= 0;
        })) << apiLog().join(", ").toStdString();
        auto *columnRoot = dynamic_cast<KRColumnHolderViewController *>(column->rootViewController());
        ASSERT_TRUE(columnRoot);
        auto *accounts = dynamic_cast<KRCloudAccountsHolderController *>(columnRoot->viewController());
        ASSERT_TRUE(accounts && accounts->favoriteAccountPicker());
        ASSERT_TRUE(accounts->favoriteAccountPicker()->selectedAccount());
        EXPECT_EQ(accounts->favoriteAccountPicker()->selectedAccount()->name(), storageName);
    }

    // Taps the folder in the root's browser, waits for the folder's browser on top (as topShown
    // tells) with the item listed, and taps the item.
    void openFolderAndItem(const std::function<platform::ui::ViewController *()> &topShown,
        KRDocumentStorageController *rootBrowser, const QString &folderID, const QString &itemID)
    {
        this->tapRow(rootBrowser->tableView(), rowOf(rootBrowser, folderID));
        KRDocumentStorageController *folderBrowser = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            turn();
            folderBrowser = dynamic_cast<KRDocumentStorageController *>(topShown());
            return folderBrowser && folderBrowser != rootBrowser && rowOf(folderBrowser, itemID) >= 0;
        }));
        this->tapRow(folderBrowser->tableView(), rowOf(folderBrowser, itemID));
        turn();
    }

    // The one preview made is on screen with one document, which loads through the storage into
    // its temporary folder with the content expected.
    void loadTheShownPreviewsDocument(
        const QString &temporaryFolder, const QByteArray &expected, KRDocumentInfoPtr &document)
    {
        ASSERT_EQ(this->previewsMade, 1);
        const std::shared_ptr<CloudStandInPreview> preview = lastPreview.lock();
        ASSERT_TRUE(preview);
        EXPECT_TRUE(
            preview->presentingViewController() || preview->parentViewController() || preview->navigationController());
        ASSERT_EQ(preview->documentInfos().size(), 1);
        RoadDocumentLoad load(preview->documentInfos());
        ASSERT_TRUE(load.answers([&] { turn(); }));
        EXPECT_EQ(load.recorder.calls, QStringList({ "loaded" }));
        document = preview->documentInfos().first();
        ASSERT_TRUE(document->file());
        EXPECT_TRUE(document->file()->path().contains(temporaryFolder)) << document->file()->path().toStdString();
        EXPECT_EQ(testsupport::readFile(document->file()->path()), expected);
    }

    std::shared_ptr<platform::ui::ViewController> tabletRoot;
    std::weak_ptr<CloudStandInPreview> lastPreview;
};

} // namespace cloudtest
