/*
 * Translates the printer's names for papers, trays and paper types into the program's names, and
 * papers also back. Four tables start with defaults and can be replaced as a whole while in use,
 * so each access goes through one read-write lock. Lookups compare the exact text, including case,
 * and give an empty string for an unknown name.
 */
#include "MPNDXNameMatcher.h"

#include "NSStringModelNameExtension.h"

// The matcher is created on first use and deliberately never deleted, so it stays usable while
// other static objects are destroyed at exit.
MPNDXNameMatcher &MPNDXNameMatcher::sharedNameMatcher()
{
    static MPNDXNameMatcher *matcher = new MPNDXNameMatcher();
    return *matcher;
}

MPNDXNameMatcher::MPNDXNameMatcher()
    : m_paperMatch(defaultPaperMatch())
    , m_trayMatch(defaultTrayMatch())
    , m_corinTrayMatch(defaultCorinTrayMatch())
    , m_paperTypeMatch(defaultPaperTypeMatch())
{ }

// Several printer names share one result, so the way back is ambiguous and matchedNDXPaperForPaper
// has to choose. "any" and "unknown" give "unknown", which is not the same as the empty string for
// a name that is not listed.
MPNDXNameMatcher::Table MPNDXNameMatcher::defaultPaperMatch()
{
    return {
        { QStringLiteral("na-letter"), QStringLiteral("na-letter") },
        { QStringLiteral("na_letter_8.5x11in"), QStringLiteral("na-letter") },
        { QStringLiteral("letter"), QStringLiteral("na-letter") },
        { QStringLiteral("a4"), QStringLiteral("iso-a4") },
        { QStringLiteral("iso-a4"), QStringLiteral("iso-a4") },
        { QStringLiteral("iso_a4_210x297mm"), QStringLiteral("iso-a4") },
        { QStringLiteral("legal"), QStringLiteral("na-legal") },
        { QStringLiteral("na-legal"), QStringLiteral("na-legal") },
        { QStringLiteral("na_legal_8.5x14in"), QStringLiteral("na-legal") },
        { QStringLiteral("na_index-4x6_4x6in"), QStringLiteral("photo-4x6-10x15") },
        { QStringLiteral("index-4x6"), QStringLiteral("photo-4x6-10x15") },
        { QStringLiteral("5x7"), QStringLiteral("photo-5x7-13x18") },
        { QStringLiteral("na_5x7_5x7in"), QStringLiteral("photo-5x7-13x18") },
        { QStringLiteral("om_photo_89x127mm"), QStringLiteral("photo-l-35x5") },
        { QStringLiteral("unknown"), QStringLiteral("unknown") },
        { QStringLiteral("any"), QStringLiteral("unknown") },
    };
}

MPNDXNameMatcher::Table MPNDXNameMatcher::defaultTrayMatch()
{
    return { { QStringLiteral("Tray1"), QStringLiteral("main-tray") },
        { QStringLiteral("PhotoTray"), QStringLiteral("photo-tray") } };
}

// "Tray1" is the photo tray here but the main tray in the default table above, so using the wrong
// table swaps the trays without any error. "PhotoTray" has no entry here.
MPNDXNameMatcher::Table MPNDXNameMatcher::defaultCorinTrayMatch()
{
    return { { QStringLiteral("Tray2"), QStringLiteral("main-tray") },
        { QStringLiteral("Tray1"), QStringLiteral("photo-tray") } };
}

MPNDXNameMatcher::Table MPNDXNameMatcher::defaultPaperTypeMatch()
{
    return {
        { QStringLiteral("plain"), QStringLiteral("plain-paper") },
        { QStringLiteral("photoStandard"), QStringLiteral("photo-paper") },
        { QStringLiteral("glossy"), QStringLiteral("photo-paper") },
        { QStringLiteral("anySupportedType"), QStringLiteral("automatic") },
        { QStringLiteral("auto"), QStringLiteral("automatic") },
    };
}

QString MPNDXNameMatcher::matchedPaperForNDXPaper(const QString &paper) const
{
    QReadLocker lock(&m_lock);
    return m_paperMatch.value(paper);
}

// Searches the table backwards and takes the shortest key, then the smaller one by string order,
// so the answer does not depend on the table's iteration order. With the defaults "na-letter"
// gives "letter" (6 characters) over "na-letter" (9), and "iso-a4" gives "a4". A paper no key
// leads to gives a null string.
QString MPNDXNameMatcher::matchedNDXPaperForPaper(const QString &paper) const
{
    QReadLocker lock(&m_lock);
    QString best;
    for (auto it = m_paperMatch.constBegin(); it != m_paperMatch.constEnd(); ++it) {
        if (it.value() != paper)
            continue;
        if (best.isNull() || it.key().size() < best.size() || (it.key().size() == best.size() && it.key() < best))
            best = it.key();
    }
    return best;
}

QString MPNDXNameMatcher::matchedTrayForNDXTray(const QString &tray, const QString &modelName) const
{
    // An empty model name selects the ordinary table. With the defaults "Tray1" then gives
    // "main-tray", but "photo-tray" for a Corin model.
    const bool laser = !modelName.isEmpty() && NSStringModelNameExtension::isCorinDeviceModelName(modelName);
    QReadLocker lock(&m_lock);
    return laser ? m_corinTrayMatch.value(tray) : m_trayMatch.value(tray);
}

QString MPNDXNameMatcher::matchedPaperTypeForNDXPaperType(const QString &paperType) const
{
    QReadLocker lock(&m_lock);
    return m_paperTypeMatch.value(paperType);
}

// Takes no lock itself, because each of the three lookups takes and releases it. A table replaced
// in between therefore affects only the lookups still to come. Names without a match are passed on
// as empty strings.
GBTrayInfoPtr MPNDXNameMatcher::matchedTrayInfoForNDXTrayInfo(
    const MPNDXTrayInfo &trayInfo, const QString &modelName) const
{
    return std::make_shared<GBTrayInfo>(matchedTrayForNDXTray(trayInfo.trayName(), modelName),
        matchedPaperTypeForNDXPaperType(trayInfo.mediaType()), matchedPaperForNDXPaper(trayInfo.mediaSize()));
}

// Defines a locked getter and setter for one table. The getter returns by value, since a reference
// would be read after the lock is released. The setter replaces the whole table, so adding one
// entry means getting the table, changing the copy and setting it, and a change another thread
// makes between those steps is overwritten.
#define MATCHER_TABLE(getter, setter, member)                                                                          \
    MPNDXNameMatcher::Table MPNDXNameMatcher::getter() const                                                           \
    {                                                                                                                  \
        QReadLocker lock(&m_lock);                                                                                     \
        return member;                                                                                                 \
    }                                                                                                                  \
    void MPNDXNameMatcher::setter(const Table &table)                                                                  \
    {                                                                                                                  \
        QWriteLocker lock(&m_lock);                                                                                    \
        member = table;                                                                                                \
    }

MATCHER_TABLE(paperMatch, setPaperMatch, m_paperMatch)
MATCHER_TABLE(trayMatch, setTrayMatch, m_trayMatch)
MATCHER_TABLE(corinTrayMatch, setCorinTrayMatch, m_corinTrayMatch)
MATCHER_TABLE(paperTypeMatch, setPaperTypeMatch, m_paperTypeMatch)

#undef MATCHER_TABLE
