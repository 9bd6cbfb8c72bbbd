#pragma once

#include "Sources/ui/KRTableViewController.h"

#include <QtCore/QList>
#include <QtCore/QUrl>

class KRSuggestedURLsTableController;

class KRSuggestedURLsTableControllerDelegate
{
public:
    virtual ~KRSuggestedURLsTableControllerDelegate() = default;
    // The chosen address; empty for a row past the end of the list.
    virtual void suggestedURLsTableControllerDidSelectURL(KRSuggestedURLsTableController *, const QUrl &) { }
    virtual void suggestedURLsTableControllerDidScroll(KRSuggestedURLsTableController *) { }
};

// The remembered addresses offered while an address is typed, with an address found on the
// clipboard in a section of its own above them.
class KRSuggestedURLsTableController : public KRTableViewController
{
    Q_OBJECT

public:
    static inline const QString CellIdentifier = QStringLiteral("MPSuggestedURLsCellID");

    // Registers the list's builder; done by the toolbars before they make a list.
    static void registerUIBuilder();

    KRSuggestedURLsTableController();
    ~KRSuggestedURLsTableController() override;

    KRSuggestedURLsTableControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRSuggestedURLsTableControllerDelegate *delegate) { m_delegate = delegate; }

    QList<QUrl> suggestedURLs() const { return m_suggestedURLs; }
    void setSuggestedURLs(const QList<QUrl> &URLs);
    // Looked for on first use.
    QUrl pasteboardURL();
    // Looks at the clipboard again; a new address replaces the old one, none keeps it.
    void updatePasteboardURL();
    void scrollToFirstRow();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::ui::TableView *) override;
    int numberOfRowsInSection(platform::ui::TableView *, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *, const platform::ui::IndexPath &path) override;
    std::optional<QString> titleForHeaderInSection(platform::ui::TableView *, int section) override;
    platform::ui::View *viewForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    std::optional<qreal> heightForHeaderInSection(platform::ui::TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &path) override;
    void scrollViewDidScroll(platform::ui::ScrollView *) override;

private:
    static QUrl addressOnClipboard();
    QUrl URLAtIndexPath(const platform::ui::IndexPath &path);
    bool isHistorySection(int section);

    KRSuggestedURLsTableControllerDelegate *m_delegate = nullptr;
    QList<QUrl> m_suggestedURLs;
    QUrl m_pasteboardURL;
    bool m_pasteboardLooked = false;
    bool m_blockingScrollNotification = false;
    QList<QMetaObject::Connection> m_observations;
};
