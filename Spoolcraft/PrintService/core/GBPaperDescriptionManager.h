#pragma once

#include "GBPaper.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <optional>

// One row of the generic paper table, in inches.
struct GBPaperSizeDescription
{
    QString name;
    QSizeF size;
    QRectF pageRect;
    bool hasBorderlessTwin = false;
    // Names of the class lists of GBPaperDescriptionManager that give the row's paper types and sources.
    QString paperTypesOperation;
    QString paperSourcesOperation;
};

// The papers the system knows by itself: twelve sizes and the borderless twins of nine of them.
// They serve when a print info has no printer, as the attributes of a paper made under a known
// name, and as the papers presets name.
class GBPaperDescriptionManager
{
public:
    static GBPaperDescriptionManager &defaultManager();

    // Name -> paper, built once.
    const QMap<QString, GBPaper> &genericPapers() const { return m_papers; }
    std::optional<GBPaper> genericPaperNamed(const QString &name) const;

    static QMap<QString, GBPaper> buildPapers();
    static const QList<GBPaperSizeDescription> &paperSizeDescriptions();
    // The row's paper and, for a row with a twin, its borderless twin; empty for a null row.
    static QList<GBPaper> papersForDescription(const GBPaperSizeDescription *description);
    // Nothing when neither list operation of the row is known.
    static std::optional<QVariantMap> paperAttributesForDescription(const GBPaperSizeDescription &description);

    // A paper with the attributes of the generic paper of that name (none for another name).
    GBPaper makePaperWithName(const QString &name, const QSizeF &paperSize, const QRectF &pageRect) const;
    static GBPaper makePaperWithName(
        const QString &name, const QSizeF &paperSize, const QRectF &pageRect, const QVariantMap &attributes);

    static QString borderlessPaperNameForName(const QString &name) { return GBPaper::borderlessPaperNameForName(name); }
    // The same sheet, all of it printable, named with "-borderless"; nothing for a borderless paper.
    static std::optional<GBPaper> borderlessPaperForPaper(const GBPaper &paper);

    static const QStringList &supportedAllPaperTypes();
    static const QStringList &supportedPhotoMedia();
    static const QStringList &supportedPlainMedia();
    static const QStringList &supportedMainTray();
    static const QStringList &supportedPhotoTray();
    static const QStringList &supportedAllTrays();
    // The class list of that name; nothing for an unknown name.
    static std::optional<QStringList> listForOperation(const QString &operationName);

private:
    GBPaperDescriptionManager();
    QMap<QString, GBPaper> m_papers;
};
