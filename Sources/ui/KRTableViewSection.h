#pragma once

#include "MPUIBuilder.h"

#include "platform/ui/Geometry.h"
#include "platform/ui/TableView.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <set>

namespace platform::ui {
class ActionSheet;
class ViewController;
} // namespace platform::ui

class KRTableViewSection;

using KRIndexSet = std::set<quint64>;

// What a section tells its owner; the first argument is always the section.
class KRTableViewSectionDelegate
{
public:
    virtual ~KRTableViewSectionDelegate() = default;
    virtual void tableViewSectionDidReloadRowsAtIndexes(KRTableViewSection *, const KRIndexSet &) { }
    virtual void tableViewSectionDidInsertRowsAtIndexes(KRTableViewSection *, const KRIndexSet &) { }
    virtual void tableViewSectionDidRemoveRowsAtIndexes(KRTableViewSection *, const KRIndexSet &) { }
    virtual void tableViewSectionNeedsReload(KRTableViewSection *) { }
    virtual void tableViewSectionNeedsShowViewController(
        KRTableViewSection *, const std::shared_ptr<platform::ui::ViewController> &)
    { }
    virtual void tableViewSectionShouldDismissContentViewController(KRTableViewSection *, bool) { }
    virtual void tableViewSectionNeedsShowActionSheet(KRTableViewSection *, platform::ui::ActionSheet *) { }
};

// The rows, header and footer of one table section, and the screens its rows open. The base keeps
// ready-made cells; subclasses override the hooks. A height hook answering the table's own default
// leaves the height to the UI builder.
class KRTableViewSection : public QObject
{
    Q_OBJECT

public:
    KRTableViewSection();
    ~KRTableViewSection() override;

    template <typename T = KRTableViewSection> static std::shared_ptr<T> section() { return std::make_shared<T>(); }

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    // Sections whose title follows their state answer it themselves.
    virtual QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    platform::ui::TextAlignment titleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(platform::ui::TextAlignment alignment) { m_titleAlignment = alignment; }
    virtual QString footerTitle() const { return m_footerTitle; }
    void setFooterTitle(const QString &title) { m_footerTitle = title; }
    // The section owns its cells; cells it no longer lists are deleted. Sections whose rows follow
    // their state answer the cells they show now.
    virtual QList<platform::ui::TableViewCell *> cells() const;
    void setCells(const QList<platform::ui::TableViewCell *> &cells);
    KRTableViewSectionDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRTableViewSectionDelegate *delegate) { m_delegate = delegate; }

    std::shared_ptr<MPUIBuilder> UIBuilder() const;

    void update() { updateAnimated(false); }
    virtual void updateAnimated(bool animated);
    virtual quint64 numberOfRows() const;
    // Null for a row at or beyond the count.
    virtual platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView);
    virtual qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView);
    virtual void updateCell(platform::ui::TableViewCell *cell, quint64 row);
    virtual bool canSelectCellatIndex(quint64 row, platform::ui::TableView *tableView);
    virtual bool canEditCellAtIndex(quint64 row, platform::ui::TableView *tableView);
    virtual void commitEditingStyle(
        platform::ui::TableViewCell::EditingStyle style, quint64 row, platform::ui::TableView *tableView);
    virtual platform::ui::TableViewCell::EditingStyle editingStyleForCellAtIndex(
        quint64 row, platform::ui::TableView *tableView);
    virtual qreal heightForHeaderInTableView(platform::ui::TableView *tableView, qint64 sectionIndex);
    virtual qreal heightForFooterInTableView(platform::ui::TableView *tableView, qint64 sectionIndex);
    // A view the section keeps and hands out on every call (the table shows it); null for the
    // builder's default.
    virtual platform::ui::View *headerView();
    virtual platform::ui::View *footerView();
    // Null: the row opens no screen.
    virtual std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row);
    virtual bool contentViewControllerForRowAtIndexIsModal(quint64 row);

protected:
    void notifyDelegateDidReloadRowsAtIndexes(const KRIndexSet &rows);
    void notifyDelegateDidInsertRowsAtIndexes(const KRIndexSet &rows);
    void notifyDelegateDidRemoveRowsAtIndexes(const KRIndexSet &rows);
    void notifyDelegateNeedsReload();
    void notifyDelegateNeedsShowViewController(const std::shared_ptr<platform::ui::ViewController> &viewController);
    void notifyDelegateShouldDismissContentViewController(bool dismiss);

private:
    bool m_hidden = false;
    QString m_title;
    platform::ui::TextAlignment m_titleAlignment = platform::ui::TextAlignment::Left;
    QString m_footerTitle;
    QList<QPointer<platform::ui::TableViewCell>> m_cells;
    KRTableViewSectionDelegate *m_delegate = nullptr;
};
