// The printer's saved state, archive form, user name and last-used settings.
#include "GBPrinter.h"

#include "KRPrinterStateSaver.h"

#include "foundation/KRResetAppDataHandler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QMutex>

const QString GBPrinter::PrintersLastUsedSettingsKey = QStringLiteral("printers-last-used-settings");
const QString GBPrinter::CustomHumanReadableNameKey = QStringLiteral("customHumanReadableName");

namespace {

const QString SavedStateKey = QStringLiteral("savedState");
const QString SerialNumberKey = QStringLiteral("serialNumber");
const QString IdentifierKey = QStringLiteral("identifier");
const QString NumberOfQueuedJobsKey = QStringLiteral("numberOfQueuedJobs");
const QString LastUsedPrintInfoKey = QStringLiteral("last-used-print-info");
const QString LastUsedDateKey = QStringLiteral("last-used-date");
const QString GeneralCategory = QStringLiteral("general");
// Stands for the name of every printer that has none.
const QString UnnamedPrinter = QStringLiteral("(null)");

// A null string becomes an invalid QVariant, which the saving code leaves out; an empty but
// non-null string is kept as a value of its own.
QVariant savedStringValue(const QString &value)
{
    return value.isNull() ? QVariant() : QVariant(value);
}

// The registry behind the state-key functions. The mutex guards the sets and the accessors
// together, since registerStateKey may change them while another thread reads.
struct StateKeys
{
    QMutex mutex;
    QSet<QString> persistent { QStringLiteral("bonjourName"), QStringLiteral("name"),
        QStringLiteral("humanReadableName") };
    QSet<QString> dynamic { QStringLiteral("name"), QStringLiteral("humanReadableName"),
        QStringLiteral("makeAndModelName"), QStringLiteral("serialNumber"), QStringLiteral("canPrintDocumentsNumber"),
        QStringLiteral("productNumber"), QStringLiteral("canPrintProtectedDocumentsNumber"),
        QStringLiteral("identifier"), QStringLiteral("numberOfQueuedJobs"), QStringLiteral("monochrome") };
    // Built from the two sets above, so it must stay declared after them. The 3 persistent and 10
    // dynamic keys share two names, which leaves 11. Keys registered later join this set alone and
    // so are neither persistent nor dynamic.
    QSet<QString> all = persistent | dynamic;
    QHash<QString, GBPrinter::StateAccessor> accessors {
        { QStringLiteral("bonjourName"), [](const GBPrinter &p) { return savedStringValue(p.bonjourName()); } },
        { QStringLiteral("name"), [](const GBPrinter &p) { return savedStringValue(p.name()); } },
        { QStringLiteral("humanReadableName"), [](const GBPrinter &p) { return savedStringValue(p.humanReadableName()); } },
        { QStringLiteral("makeAndModelName"), [](const GBPrinter &p) { return savedStringValue(p.makeAndModelName()); } },
        { QStringLiteral("serialNumber"), [](const GBPrinter &p) { return savedStringValue(p.serialNumber()); } },
        { QStringLiteral("canPrintDocumentsNumber"), [](const GBPrinter &p) { return p.canPrintDocumentsNumber(); } },
        { QStringLiteral("productNumber"), [](const GBPrinter &p) { return savedStringValue(p.productNumber()); } },
        { QStringLiteral("canPrintProtectedDocumentsNumber"),
            [](const GBPrinter &p) { return p.canPrintProtectedDocumentsNumber(); } },
        { QStringLiteral("identifier"), [](const GBPrinter &p) { return savedStringValue(p.identifier()); } },
        { QStringLiteral("numberOfQueuedJobs"),
            [](const GBPrinter &p) {
                // An unknown count gives no value and is not saved, whereas a known count of zero
                // is saved as 0.
                const auto count = p.numberOfQueuedJobs();
                return count ? QVariant::fromValue<quint64>(*count) : QVariant();
            } },
        { QStringLiteral("monochrome"), [](const GBPrinter &p) { return QVariant(p.isMonochrome()); } },
    };
};

// Built at first use, so that a static initialiser in another source file can register a key
// whatever the initialisation order.
StateKeys &stateKeys()
{
    static StateKeys keys;
    return keys;
}

// The placeholder is a valid QVariant holding nullptr, so isValid() alone would take it for a real
// value.
bool isPlaceholder(const QVariant &value)
{
    return value.metaType().id() == QMetaType::Nullptr;
}

// Runs during static initialisation, which lets archives refer to the class by name and a data
// reset reach resetData without a set-up call.
const bool registeredGBPrinterSavedState = [] {
    platform::KeyedUnarchiver::registerClass<GBPrinter>(QStringLiteral("GBPrinter"));
    KRResetAppDataHandler::registerResetConsumerClass(QStringLiteral("GBPrinter"), &GBPrinter::resetData);
    return true;
}();

} // namespace

// State keys

void GBPrinter::registerStateKey(const QString &key, StateAccessor accessor)
{
    if (key.isEmpty())
        return;
    StateKeys &keys = stateKeys();
    QMutexLocker lock(&keys.mutex);
    // A key registered without an accessor is still listed, but yields no value until one is
    // supplied. An accessor already there is kept in that case and replaced when a new one comes
    // along.
    keys.all.insert(key);
    if (accessor)
        keys.accessors.insert(key, std::move(accessor));
}

QSet<QString> GBPrinter::stateKeysRegistry()
{
    StateKeys &keys = stateKeys();
    QMutexLocker lock(&keys.mutex);
    // The set is returned as a copy made under the lock, so callers can loop over it while keys
    // are being registered.
    return keys.all;
}

QSet<QString> GBPrinter::persistentStateKeysRegistry()
{
    StateKeys &keys = stateKeys();
    QMutexLocker lock(&keys.mutex);
    return keys.persistent;
}

QSet<QString> GBPrinter::dynamicStateKeysRegistry()
{
    StateKeys &keys = stateKeys();
    QMutexLocker lock(&keys.mutex);
    return keys.dynamic;
}

QVariant GBPrinter::nullPlaceholder()
{
    return QVariant::fromValue(nullptr);
}

QVariant GBPrinter::valueForStateKey(const QString &key) const
{
    // The accessor is copied out and called after the lock is released. The mutex is not
    // recursive, so an accessor that came back to the registry would otherwise deadlock.
    StateAccessor accessor;
    {
        StateKeys &keys = stateKeys();
        QMutexLocker lock(&keys.mutex);
        accessor = keys.accessors.value(key);
    }
    if (!accessor)
        return {};
    const QVariant value = accessor(*this);
    return isPlaceholder(value) ? QVariant() : value;
}

// Keys without a value are left out, so the result may hold fewer entries than were asked for.
QVariantMap GBPrinter::dictionaryWithValuesForKeyPaths(const QStringList &keys) const
{
    QVariantMap values;
    for (const QString &key : keys) {
        const QVariant value = valueForStateKey(key);
        if (value.isValid())
            values.insert(key, value);
    }
    return values;
}

void GBPrinter::resetData()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(PrintersLastUsedSettingsKey);
    defaults.synchronize();
}

// Saved state

QVariant GBPrinter::stateValueForKey(const QString &key, const QVariantMap &state)
{
    const QVariant value = state.value(key);
    return isPlaceholder(value) ? QVariant() : value;
}

void GBPrinter::savePrinterState()
{
    // The last known names outlive the services that told them.
    QVariantMap state;
    // Old persistent values go in first and live values overwrite them below. If the saved state
    // has name "Hall" and serialNumber "A1" and neither accessor now gives a value, "Hall" stays
    // and "A1" is dropped.
    for (const QString &key : persistentStateKeysRegistry())
        if (m_savedState.contains(key))
            state.insert(key, m_savedState.value(key));
    // Raised just while the accessors run and lowered before setupNewPrinterState, so delegates
    // notified from there do not find it set.
    m_refreshingState = true;
    for (const QString &key : stateKeysRegistry()) {
        const QVariant value = valueForStateKey(key);
        if (value.isValid())
            state.insert(key, value);
    }
    m_refreshingState = false;
    setupNewPrinterState(state);
}

void GBPrinter::mergeWithSavedPrinterState(const std::optional<QVariantMap> &other)
{
    // No state at all changes nothing, whereas an empty one still adds a placeholder for each
    // persistent key this printer lacks.
    if (!other)
        return;
    // This printer's own entries win because they are inserted last. With own name "B" and another
    // state of name "A", bonjourName "x" and serialNumber "9", the result has name "B",
    // bonjourName "x" and a placeholder for humanReadableName; the serial number is not persistent
    // and is ignored.
    QVariantMap state;
    for (const QString &key : persistentStateKeysRegistry())
        state.insert(key, other->contains(key) ? other->value(key) : nullPlaceholder());
    for (auto it = m_savedState.cbegin(); it != m_savedState.cend(); ++it)
        state.insert(it.key(), it.value());
    setupNewPrinterState(state);
}

void GBPrinter::setupNewPrinterState(const QVariantMap &state)
{
    // An equal state causes neither a new timestamp nor a notification. A placeholder where a key
    // was missing does count as different here, so delegates may then receive an empty change
    // list.
    if (state == m_savedState)
        return;
    const QVariantMap old = m_savedState;
    // Installed before the notification, so that delegates reading the printer in their callback
    // find the new state.
    m_savedState = state;
    setupAttributesTimestamp();
    notifyAttributesDidChange(stateChangeListWithOldState(old, state));
}

// Compares registered keys only, treating a placeholder like a missing key. From name "A" to name
// "B" with a new serialNumber "7", it gives name with old "A" and new "B", and serialNumber with
// just new "7".
QVariantMap GBPrinter::stateChangeListWithOldState(const QVariantMap &oldState, const QVariantMap &newState)
{
    QVariantMap changes;
    for (const QString &key : stateKeysRegistry()) {
        const QVariant oldValue = stateValueForKey(key, oldState);
        const QVariant newValue = stateValueForKey(key, newState);
        if ((!oldValue.isValid() && !newValue.isValid()) || oldValue == newValue)
            continue;
        QVariantMap entry;
        if (oldValue.isValid())
            entry.insert(QStringLiteral("old"), oldValue);
        if (newValue.isValid())
            entry.insert(QStringLiteral("new"), newValue);
        changes.insert(key, entry);
    }
    return changes;
}

// The user's own name

QString GBPrinter::customHumanReadableName() const
{
    // The saved state is asked first, then the state saver, whose answer is cached in m_savedState
    // although the method is const. A stored empty name skips the saver, because it is not null,
    // and is returned as null.
    QString name = stateValueForKey(CustomHumanReadableNameKey, m_savedState).toString();
    if (name.isNull()) {
        name = KRPrinterStateSaver::defaultPrinterStateSaver().addedNameForPrinter(*this);
        if (!name.isNull())
            m_savedState.insert(CustomHumanReadableNameKey, name);
    }
    return name.isEmpty() ? QString() : name;
}

void GBPrinter::setHumanReadableName(const QString &name)
{
    KRPrinterStateSaver &saver = KRPrinterStateSaver::defaultPrinterStateSaver();
    if (!name.isNull()) {
        // A name equal to the one already shown is not stored as the user's own, even if it came
        // from elsewhere.
        if (name == humanReadableName())
            return;
        m_savedState.insert(CustomHumanReadableNameKey, name);
        saver.addName(name, *this);
        // This map holds the name itself under the key, not the old and new pair that
        // stateChangeListWithOldState builds; delegates have to cope with both forms.
        notifyAttributesDidChange(QVariantMap { { QStringLiteral("humanReadableName"), name } });
        return;
    }
    m_savedState.remove(CustomHumanReadableNameKey);
    saver.addName(QString(), *this);
    // Read after the saved state and the saver have both been told. Sooner,
    // customHumanReadableName could fetch the old name from the saver and cache it again.
    const QString fallback = humanReadableName();
    if (fallback.isNull())
        notifyAttributesDidChange(std::nullopt);
    else
        notifyAttributesDidChange(QVariantMap { { QStringLiteral("humanReadableName"), fallback } });
}

// Archive

void GBPrinter::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_savedState, SavedStateKey);
    coder.encodeValue(savedStringValue(m_serialNumber), SerialNumberKey);
    coder.encodeValue(savedStringValue(m_identifier), IdentifierKey);
    // An unknown count is left out of the archive, which decode tells apart from a stored 0.
    if (m_numberOfQueuedJobs)
        coder.encodeValue(QVariant::fromValue<quint64>(*m_numberOfQueuedJobs), NumberOfQueuedJobsKey);
}

GBPrinter::Ptr GBPrinter::decode(platform::KeyedUnarchiver &coder)
{
    Ptr printer(new GBPrinter(Archived {}));
    const QVariant state = coder.decodeValue(SavedStateKey);
    // A value of another type gives an empty state, so decoding still returns a printer.
    printer->m_savedState = state.metaType().id() == QMetaType::QVariantMap ? state.toMap() : QVariantMap();
    printer->m_serialNumber = coder.decodeString(SerialNumberKey);
    printer->m_identifier = coder.decodeString(IdentifierKey);
    if (coder.containsValue(NumberOfQueuedJobsKey)) {
        const QVariant count = coder.decodeValue(NumberOfQueuedJobsKey);
        bool ok = false;
        // Read as signed so that a negative number can be refused; cast straight to quint64, -1
        // would become 18446744073709551615 queued jobs.
        const qint64 value = count.toLongLong(&ok);
        if (ok && value >= 0)
            printer->m_numberOfQueuedJobs = quint64(value);
    }
    printer->setupAttributesTimestamp();
    return printer;
}

// Last-used settings

QString GBPrinter::lastUsedSettingsKey(const QString &category) const
{
    // Name "Hall" with category "photo" gives "Hall-saved-settings-for-photo-preset"; without a
    // category the word is "general". Printers of the same name therefore share their settings.
    // The two-argument arg() fills both places at once, so a "%2" inside a name is left alone.
    const QString printerName = name();
    return QStringLiteral("%1-saved-settings-for-%2-preset")
        .arg(printerName.isNull() ? UnnamedPrinter : printerName, category.isEmpty() ? GeneralCategory : category);
}

void GBPrinter::savePrintInfoAsLastUsed(const GBPrintInfo &info)
{
    // The work is done on a copy, so the caller's print info keeps its document-specific settings.
    const GBPrintInfo::Ptr copy = info.copyPrintInfo();
    if (!copy)
        return;
    // Taken before the reset below, so the storage key cannot depend on what that clears.
    const QString category = copy->originatedPresetCategory();
    copy->resetDocumentSpecificSettings();
    // An orientation the user did not choose is not remembered: the earlier one stays.
    if (info.printOrientationMode() == 0) {
        // The mode was tested on the caller's info, since the copy has already been reset. With
        // earlier settings their orientation is carried over; without any, the mode is removed
        // from the copy.
        if (const auto last = lastUsedPrintInfoForCategory(category))
            copy->setInteger(last->printOrientation(), GBPrintInfo::OrientationKey);
        else
            copy->attributes().remove(GBPrintInfo::OrientationModeKey);
    }
    const QByteArray data = platform::KeyedArchiver::archivedData(*copy);
    if (data.isEmpty())
        return;

    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // The whole dictionary is read, altered and written back, which keeps the entries of other
    // printers and categories.
    QVariantMap all = defaults.dictionaryForKey(PrintersLastUsedSettingsKey);
    all.insert(lastUsedSettingsKey(category),
        QVariantMap { { LastUsedPrintInfoKey, data }, { LastUsedDateKey, QDateTime::currentDateTimeUtc() } });
    defaults.setObject(all, PrintersLastUsedSettingsKey);
    defaults.synchronize();
}

GBPrintInfo::Ptr GBPrinter::lastUsedPrintInfoForCategory(const QString &category) const
{
    const QVariantMap all = platform::UserDefaults::standard().dictionaryForKey(PrintersLastUsedSettingsKey);
    const QVariant entry = all.value(lastUsedSettingsKey(category));
    // A missing entry or one of an unexpected type counts as no earlier settings.
    if (entry.metaType().id() != QMetaType::QVariantMap)
        return nullptr;
    const QVariant data = entry.toMap().value(LastUsedPrintInfoKey);
    if (data.metaType().id() != QMetaType::QByteArray)
        return nullptr;
    return platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPrintInfo>(data.toByteArray());
}

void GBPrinter::mergePrintInfoWithLastUsed(GBPrintInfo &info)
{
    readDeviceCapabilities();
    // Layers are applied from weakest to strongest: the device's defaults overwrite the info here,
    // and the last-used settings overwrite both further down. Without last-used settings the info
    // keeps the device's defaults.
    if (const auto defaults = m_deviceCapabilities.defaultSettings)
        for (auto it = defaults->cbegin(); it != defaults->cend(); ++it)
            info.attributes().insert(it.key(), it.value());
    info.setPrintSettingsConstrains(nullptr);

    const auto last = lastUsedPrintInfoForCategory(info.originatedPresetCategory());
    if (!last)
        return;
    QVariantMap attributes = last->attributes();
    // An orientation the user has not chosen follows the document, not the last print.
    if (info.printOrientationMode() == 0) {
        // The info's own values replace the stored ones in this local map, so the loop below
        // writes them back unchanged.
        attributes.insert(GBPrintInfo::OrientationModeKey, QVariant::fromValue<quint64>(info.printOrientationMode()));
        attributes.insert(GBPrintInfo::OrientationKey, QVariant::fromValue<quint64>(info.printOrientation()));
    }
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        info.attributes().insert(it.key(), it.value());
    // Validation waits until the stored attributes are all in, so that no key is checked against a
    // half-merged set.
    for (const QString &key : last->attributes().keys())
        info.validateValueForKey(key);
    // A stored print info without a paper must not take the current one away.
    if (last->paper())
        info.setPaper(last->paper());
}
