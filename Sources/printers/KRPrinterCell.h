#pragma once

#include "GBPrinterIconPrinter.h"

#include "Sources/ui/KRScrolledTableViewCell.h"
#include "Spoolcraft/PrintService/protocols/MPPrinterIconManager.h"

#include <QtCore/QStringList>

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

class KRAttributedLabel;
struct KRAttributedString;
class KRPrinterCell;
class KRPrinterTypeIconsHolder;

// What the swipe buttons of a printer cell ask of the screen.
class KRPrinterCellDelegate
{
public:
    virtual ~KRPrinterCellDelegate() = default;
    virtual void printerCellWantsToDeletePrinter(KRPrinterCell *) { }
    virtual void printerCellWantsToAddPrinterName(KRPrinterCell *) { }
    virtual void printerCellWantsToAddPrinterAsOrvioer(KRPrinterCell *) { }
};

// A printer row: its picture, its human-readable name above its name, a status dot, a colour or
// mono badge and, at the right edge, the selection tick. Swiping it to the left uncovers the
// actions that suit the printer. One cell shows many printers in turn; every update asks for
// the new printer's picture and drops the requests of the one before.
class KRPrinterCell : public KRScrolledTableViewCell, public MPPrinterIconManagerDelegate
{
    Q_OBJECT

public:
    KRPrinterCell();
    ~KRPrinterCell() override;

    static QString cellReuseIdentifier() { return QStringLiteral("KRPrinterCell"); }
    static qreal cellHeight() { return 81.0; }
    virtual QSizeF printerIconSize() const { return QSizeF(50, 50); }

    // The action buttons for the printer, in their order; built afresh at every call.
    QList<platform::ui::Button *> rightButtonsForPrinter(const GBPrinter::Ptr &printer);
    void deletePrinter();
    void addName();
    void addAsOrvioer();

    // Shows the printer; selected for the current printer.
    virtual void updateForPrinter(const GBPrinter::Ptr &printer, bool selected);
    virtual void updateLabelColorsForPrinter(const GBPrinter::Ptr &printer, bool selected);
    virtual void updateIconsForPrinter(const GBPrinter::Ptr &printer, bool selected);
    // A search result: the matched text with its keywords in black on the first line.
    virtual void updateForPrinter(
        const GBPrinter::Ptr &printer, const QString &searchText, const QStringList &keywords, bool selected);
    // Null for a null text.
    std::optional<KRAttributedString> attributedStringWithText(
        const QString &text, const QStringList &keywords, const GBPrinter::Ptr &printer) const;

    // Sizes the image view to its image scaled to the width.
    static void setupView(platform::ui::ImageView *view, qreal width);

    void printerIconManagerDidObtainIcon(
        MPPrinterIconManager *manager, const QImage &icon, int size, const MPPrinterIconPrinterPtr &printer) override;

    KRAttributedLabel *humanReadableNameLabel() const { return m_humanReadableNameLabel; }
    platform::ui::Label *nameLabel() const { return m_nameLabel; }
    KRPrinterTypeIconsHolder *printerIconsHolder() const { return m_printerIconsHolder; }
    platform::ui::ImageView *statusImageView() const { return m_statusImageView; }
    platform::ui::ImageView *printerIconImageView() const { return m_printerIconImageView; }
    platform::ui::ImageView *colorImageView() const { return m_colorImageView; }
    bool shouldAlwaysShowPrinterIcon() const { return m_shouldAlwaysShowPrinterIcon; }
    void setShouldAlwaysShowPrinterIcon(bool show) { m_shouldAlwaysShowPrinterIcon = show; }
    const GBPrinter::Ptr &printer() const { return m_printer; }
    KRPrinterCellDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrinterCellDelegate *delegate) { m_delegate = delegate; }

    void layoutSubviews() override;

protected:
    explicit KRPrinterCell(const QString &reuseIdentifier);

    // Keeps the printer, sets the swipe buttons, both lines and the badge.
    void showPrinterBasics(const GBPrinter::Ptr &printer);
    // Asks the icon manager for the printer's picture of that size kind, dropping earlier requests.
    void showPrinterIcon(const GBPrinter::Ptr &printer, int sizeKind);
    void cancelIconRequests();
    // Puts a view back into the content view when it left it.
    void returnToContentView(platform::ui::View *view);
    bool isInContentView(const platform::ui::View *view) const;

private:
    void setUpSubviews();

    KRAttributedLabel *m_humanReadableNameLabel = nullptr;
    platform::ui::Label *m_nameLabel = nullptr;
    KRPrinterTypeIconsHolder *m_printerIconsHolder = nullptr;
    platform::ui::ImageView *m_statusImageView = nullptr;
    platform::ui::ImageView *m_printerIconImageView = nullptr;
    platform::ui::ImageView *m_colorImageView = nullptr;
    bool m_shouldAlwaysShowPrinterIcon = false;
    GBPrinter::Ptr m_printer;
    KRPrinterCellDelegate *m_delegate = nullptr;
};
