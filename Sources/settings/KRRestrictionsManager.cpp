/*
 * Keeps the parental lock: a hashed PIN, the areas it covers and their stored form. The PIN enters
 * through enableRestrictionsWithPasscode(), becomes a text record, and checkPasscode() later
 * repeats the derivation with that record's own salt and iteration count. Whether the record is
 * empty is the only on/off state. Areas are observed while they are in the list, so a changed
 * requirement is saved and passed to the delegates without the caller doing anything. The shared
 * manager is loaded from the user defaults on first use and again after a reset.
 */
#include "KRRestrictionsManager.h"

#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QtCore/QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

const QString KRRestrictionsManager::userDefaultsKey = QStringLiteral("RestrictionsManagerData");
const QString KRRestrictionsManager::errorDomain = QStringLiteral("NSUnknownDomain");

namespace {

// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>"
const QString kPasscodeHashScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kPasscodeSaltBytes = 16;
constexpr int kPasscodeHashBytes = 32;
// A record asking for more would stall every check.
constexpr int kMaxPasscodeHashIterations = 2000000;

struct PasscodeHashRecord
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// Base64 never contains '$', so a valid record splits into exactly four parts, for example the
// scheme, "100000", 24 characters of salt (16 bytes) and 44 of hash (32 bytes). Iteration counts
// of 0 or 2000001 are refused, as is a salt outside 8 to 64 bytes.
std::optional<PasscodeHashRecord> parsePasscodeHashRecord(const QString &record)
{
    const QStringList parts = record.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kPasscodeHashScheme)
        return std::nullopt;
    bool ok = false;
    PasscodeHashRecord parsed;
    parsed.iterations = parts[1].toInt(&ok);
    if (!ok || parsed.iterations < 1 || parsed.iterations > kMaxPasscodeHashIterations)
        return std::nullopt;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.size() < 8 || salt.decoded.size() > 64
        || hash.decoded.size() != kPasscodeHashBytes)
        return std::nullopt;
    parsed.salt = salt.decoded;
    parsed.hash = hash.decoded;
    return parsed;
}

// Returns an empty array when OpenSSL fails, which callers must tell apart from a hash of 32
// bytes. The same passcode, salt and count give the same result, and checking depends on that.
QByteArray derivePasscodeHash(const QString &passcode, const QByteArray &salt, int iterations)
{
    const QByteArray secret = passcode.toUtf8();
    QByteArray out(kPasscodeHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
            reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations, EVP_sha256(),
            int(out.size()), reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

// Empty when no salt could be drawn.
QString makePasscodeHashRecord(const QString &passcode)
{
    // Each record gets a fresh random salt, so the same PIN set twice gives different records.
    QByteArray salt(kPasscodeSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
        return {};
    const QByteArray hash = derivePasscodeHash(passcode, salt, KRRestrictionsManager::passcodeHashIterations);
    if (hash.isEmpty())
        return {};
    return QStringList { kPasscodeHashScheme, QString::number(KRRestrictionsManager::passcodeHashIterations),
        QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()) }
        .join(QLatin1Char('$'));
}

// Holding the pointer in a function lets a reset empty it and a later call fill it again, which a
// plain static object would not allow.
std::shared_ptr<KRRestrictionsManager> &sharedRestrictionsManagerSlot()
{
    static std::shared_ptr<KRRestrictionsManager> shared;
    return shared;
}

void registerRestrictionsArchiveClasses()
{
    static const bool done = [] {
        platform::KeyedUnarchiver::registerClass<KRRestrictionsManager>(QStringLiteral("KRRestrictionsManager"));
        platform::KeyedUnarchiver::registerClass<KRRestrictionArea>(QStringLiteral("KRRestrictionArea"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

KRRestrictionsManager &KRRestrictionsManager::sharedRestrictionsManager()
{
    auto &shared = sharedRestrictionsManagerSlot();
    if (!shared) {
        // The classes have to be registered before the unarchiver meets their names in the data.
        registerRestrictionsArchiveClasses();
        const QByteArray data = platform::UserDefaults::standard().dataForKey(userDefaultsKey);
        if (!data.isEmpty())
            shared = platform::KeyedUnarchiver::unarchiveObjectOfClass<KRRestrictionsManager>(data);
        // No data, or data that decodes to null, gives a new manager with the lock off. One read
        // from a clear PIN is saved at once, so the hashed record replaces it in the defaults.
        if (!shared)
            shared = std::make_shared<KRRestrictionsManager>();
        else if (shared->m_hadClearPasscode)
            shared->save();
    }
    return *shared;
}

// The first call makes sure the slot is filled before it is copied.
std::shared_ptr<KRRestrictionsManager> KRRestrictionsManager::sharedRestrictionsManagerPointer()
{
    sharedRestrictionsManager();
    return sharedRestrictionsManagerSlot();
}

void KRRestrictionsManager::resetSharedRestrictionsManager()
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(userDefaultsKey);
    defaults.synchronize();
    sharedRestrictionsManagerSlot().reset();
}

KRRestrictionsManager::KRRestrictionsManager() = default;

KRRestrictionsManager::~KRRestrictionsManager()
{
    observeAreas(false);
}

// The signal reports a switch between on and off, not a new record: empty to hash emits true, hash
// to empty emits false, hash to another hash emits nothing.
void KRRestrictionsManager::setPasscodeRecord(const QString &record)
{
    const bool was = areRestrictionsEnabled();
    m_passcodeRecord = record;
    if (was != areRestrictionsEnabled())
        emit restrictionsEnabledChanged(areRestrictionsEnabled());
}

bool KRRestrictionsManager::enableRestrictionsWithPasscode(const QString &passcode, platform::ErrorPtr *error)
{
    // All refusals end as an empty record: lock already on, empty passcode, or a failed salt or
    // hash. Changing the PIN therefore means disabling the lock first.
    const QString record
        = areRestrictionsEnabled() || passcode.isEmpty() ? QString() : makePasscodeHashRecord(passcode);
    if (record.isEmpty()) {
        if (error)
            *error = std::make_shared<platform::Error>(errorDomain, 0);
        return false;
    }
    setPasscodeRecord(record);
    saveAndNotify();
    if (error)
        error->reset();
    return true;
}

void KRRestrictionsManager::disableRestrictions()
{
    if (!areRestrictionsEnabled())
        return;
    setPasscodeRecord(QString());
    // Clearing the list marks it as set, so the flag is taken back afterwards; otherwise the next
    // lock would keep an empty list instead of making its default area.
    setRestrictionAreas({});
    m_areasSet = false;
    saveAndNotify();
}

bool KRRestrictionsManager::checkPasscode(const QString &passcode) const
{
    const auto record = parsePasscodeHashRecord(m_passcodeRecord);
    if (!record || passcode.isEmpty())
        return false;
    const QByteArray hash = derivePasscodeHash(passcode, record->salt, record->iterations);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, but needs equal lengths. The
    // size test ensures that and also turns a failed derivation (0 bytes against 32) into a
    // refusal.
    return hash.size() == record->hash.size()
        && CRYPTO_memcmp(hash.constData(), record->hash.constData(), hash.size()) == 0;
}

QList<std::shared_ptr<KRRestrictionArea>> KRRestrictionsManager::restrictionAreas()
{
    // The flag, not emptiness, decides: a list deliberately set to empty stays empty.
    if (!m_areasSet && areRestrictionsEnabled()) {
        setRestrictionAreas({ std::make_shared<KRRestrictionArea>(
            KRRestrictionArea::webAreaName, platform::localizedString(QStringLiteral("cWeb"))) });
    }
    return m_restrictionAreas;
}

void KRRestrictionsManager::setRestrictionAreas(const QList<std::shared_ptr<KRRestrictionArea>> &areas)
{
    // Lists are compared by pointer, so equal names in new objects count as a change. The flag is
    // tested too, because an empty list set for the first time must still be recorded as set.
    if (m_areasSet && areas == m_restrictionAreas)
        return;
    // The old areas are disconnected while the list still names them; an area kept alive elsewhere
    // would otherwise go on triggering saves here.
    observeAreas(false);
    m_restrictionAreas = areas;
    m_areasSet = true;
    observeAreas(true);
}

// The result is owned by the list and may dangle once the areas are replaced. Going through the
// getter means that asking for "Web" right after locking finds the default area.
KRRestrictionArea *KRRestrictionsManager::restrictionAreaWithName(const QString &name)
{
    for (const auto &area : restrictionAreas()) {
        if (area->name() == name)
            return area.get();
    }
    return nullptr;
}

void KRRestrictionsManager::observeAreas(bool observe)
{
    for (const auto &area : std::as_const(m_restrictionAreas)) {
        if (observe) {
            // A raw pointer is captured because a shared one, stored in the area's own connection,
            // would keep the area alive through itself.
            KRRestrictionArea *raw = area.get();
            connect(
                raw, &KRRestrictionArea::passcodeRequiredChanged, this, [this, raw] { areaRequirementChanged(raw); });
        } else {
            disconnect(area.get(), nullptr, this, nullptr);
        }
    }
}

void KRRestrictionsManager::areaRequirementChanged(KRRestrictionArea *area)
{
    // Saved first, so delegates run when the new requirement is already in the defaults.
    save();
    m_delegates.makeDelegatesPerform(
        &KRRestrictionsManagerDelegate::restrictionsManagerDidChangeRestrictionsForArea, this, area);
}

void KRRestrictionsManager::save()
{
    auto &defaults = platform::UserDefaults::standard();
    const QByteArray data = platform::KeyedArchiver::archivedData(*this);
    if (data.isEmpty())
        defaults.removeObjectForKey(userDefaultsKey);
    else
        defaults.setObject(data, userDefaultsKey);
    defaults.synchronize();
}

void KRRestrictionsManager::saveAndNotify()
{
    save();
    m_delegates.makeDelegatesPerform(
        &KRRestrictionsManagerDelegate::restrictionsManagerDidEnableRestrictions, this, areRestrictionsEnabled());
}

// While the lock is off nothing is written, and decode() reads the missing passcode as a manager
// that is off. Storing the bare member instead of the getter's result could save an empty list,
// which would load as deliberately set and suppress the default area.
void KRRestrictionsManager::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    if (!areRestrictionsEnabled())
        return;
    coder.encodeValue(m_passcodeRecord, QStringLiteral("passcode"));
    // Through the getter, so that a freshly locked manager stores its default areas.
    coder.encodeObjects(
        const_cast<KRRestrictionsManager *>(this)->restrictionAreas(), QStringLiteral("restrictionAreas"));
}

std::shared_ptr<KRRestrictionsManager> KRRestrictionsManager::decode(platform::KeyedUnarchiver &coder)
{
    auto manager = std::make_shared<KRRestrictionsManager>();
    const QString stored = coder.decodeString(QStringLiteral("passcode"));
    if (stored.isEmpty())
        return manager;
    if (parsePasscodeHashRecord(stored)) {
        manager->m_passcodeRecord = stored;
    } else if (stored.startsWith(kPasscodeHashScheme + QLatin1Char('$'))) {
        // A damaged hash record must not fall through to the next branch, where its whole text
        // would be hashed as if it were the PIN.
        return nullptr;
    } else {
        // Written by an earlier version with the PIN itself.
        manager->m_passcodeRecord = makePasscodeHashRecord(stored);
        if (manager->m_passcodeRecord.isEmpty())
            return nullptr;
        // Tells the shared loader to write the record back; decoding itself stores nothing.
        manager->m_hadClearPasscode = true;
    }
    // Without this key the list stays unset, and the getter makes the default area on demand.
    if (coder.containsValue(QStringLiteral("restrictionAreas")))
        manager->setRestrictionAreas(coder.decodeObjectsOfClass<KRRestrictionArea>(QStringLiteral("restrictionAreas")));
    return manager;
}
