#pragma once

#include "GBTrayInfo.h"
#include "MPNDXMediaHandlingDyn.h"

#include <QtCore/QHash>
#include <QtCore/QReadWriteLock>

// Translates the printer's names of trays, media types and media sizes into the system's
// setting names. Lookups are exact and case-sensitive; an unknown name maps to nothing.
class MPNDXNameMatcher
{
public:
    using Table = QHash<QString, QString>;

    static MPNDXNameMatcher &sharedNameMatcher();

    QString matchedPaperForNDXPaper(const QString &paper) const;
    // One printer size name that maps to the paper option name (the shortest, then the first in
    // alphabetical order, so the answer does not depend on hashing).
    QString matchedNDXPaperForPaper(const QString &paper) const;
    // The laser table for the maker's laser printers' model names, else the general one.
    QString matchedTrayForNDXTray(const QString &tray, const QString &modelName) const;
    QString matchedPaperTypeForNDXPaperType(const QString &paperType) const;
    GBTrayInfoPtr matchedTrayInfoForNDXTrayInfo(const MPNDXTrayInfo &trayInfo, const QString &modelName) const;

    Table paperMatch() const;
    void setPaperMatch(const Table &table);
    Table trayMatch() const;
    void setTrayMatch(const Table &table);
    Table corinTrayMatch() const;
    void setCorinTrayMatch(const Table &table);
    Table paperTypeMatch() const;
    void setPaperTypeMatch(const Table &table);

    static Table defaultPaperMatch();
    static Table defaultTrayMatch();
    static Table defaultCorinTrayMatch();
    static Table defaultPaperTypeMatch();

private:
    MPNDXNameMatcher();

    mutable QReadWriteLock m_lock;
    Table m_paperMatch;
    Table m_trayMatch;
    Table m_corinTrayMatch;
    Table m_paperTypeMatch;
};
