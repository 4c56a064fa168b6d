/*
 * Keeps passwords in the system keyring and falls back to memory when that fails. SecretStore
 * looks a password up among this session's values first, then among those the keyring is known to
 * hold, and asks the backend last. The first Unavailable answer switches the store to session-only
 * for the rest of its life. One backend turns the asynchronous QtKeychain jobs into blocking
 * calls, the other works on a map.
 */
#include "Secrets.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "SettingsStore.h"

namespace kestrova {

namespace {

// finished stays false when the time-out ended the wait; StatusOf tells a silent keyring from one
// that reported an error by it.
struct JobResult {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString data;
};

// Runs a keyring job to its end or the time-out. The job deletes itself when it finishes, also after
// a time-out; the connection dies with the local loop, so a late answer touches nothing of ours.
JobResult RunJob(QKeychain::Job* job, int timeoutMs) {
    JobResult result;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        result.finished = true;
        result.error = j->error();
        result.errorText = j->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) result.data = read->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->start();
    // A job that finishes within start() has already called quit, which does nothing on a loop not
    // yet running; without the check exec would then wait for the whole time-out. User input is
    // held back meanwhile, but timers and other events still run, so other code of the program can
    // be entered during the wait.
    if (!result.finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

SecretStatus StatusOf(const JobResult& r, QString& lastError) {
    if (!r.finished) {
        lastError = QStringLiteral("The keyring did not answer in time.");
        return SecretStatus::Unavailable;
    }
    switch (r.error) {
        case QKeychain::NoError:
            return SecretStatus::Ok;
        // A working keyring without this entry. It must stay apart from the failures below,
        // because Unavailable makes SecretStore give up the keyring.
        case QKeychain::EntryNotFound:
            return SecretStatus::NotFound;
        default:
            lastError = r.errorText;
            return SecretStatus::Unavailable;
    }
}

}  // namespace

KeychainBackend::KeychainBackend(QString service, int timeoutMs)
    : service_(std::move(service)), timeoutMs_(timeoutMs) {}

SecretStatus KeychainBackend::read(const QString& key, QString& secret) {
    // The wait needs an application object for its event loop. Testing before the job is created
    // leaves no unstarted job behind.
    if (!QCoreApplication::instance()) return SecretStatus::Unavailable;
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    JobResult r = RunJob(job, timeoutMs_);
    SecretStatus s = StatusOf(r, lastError_);
    // The caller's string is left alone unless the read succeeded.
    if (s == SecretStatus::Ok) secret = r.data;
    return s;
}

SecretStatus KeychainBackend::write(const QString& key, const QString& secret) {
    if (!QCoreApplication::instance()) return SecretStatus::Unavailable;
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(secret);
    SecretStatus s = StatusOf(RunJob(job, timeoutMs_), lastError_);
    // "Not found" has no meaning for a write, so callers get either Ok or Unavailable.
    return s == SecretStatus::NotFound ? SecretStatus::Unavailable : s;
}

SecretStatus KeychainBackend::remove(const QString& key) {
    if (!QCoreApplication::instance()) return SecretStatus::Unavailable;
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    return StatusOf(RunJob(job, timeoutMs_), lastError_);
}

SecretStatus MemorySecretBackend::read(const QString& key, QString& secret) {
    // Counted and noted before the availability test, so failed attempts show up too. The note
    // holds the key but not the secret.
    ++calls;
    asked.append(QStringLiteral("read ") + key);
    if (!available) return SecretStatus::Unavailable;
    auto it = entries.find(key);
    if (it == entries.end()) return SecretStatus::NotFound;
    secret = it->second;
    return SecretStatus::Ok;
}

SecretStatus MemorySecretBackend::write(const QString& key, const QString& secret) {
    ++calls;
    asked.append(QStringLiteral("write ") + key);
    if (!available) return SecretStatus::Unavailable;
    entries[key] = secret;
    return SecretStatus::Ok;
}

SecretStatus MemorySecretBackend::remove(const QString& key) {
    ++calls;
    asked.append(QStringLiteral("remove ") + key);
    if (!available) return SecretStatus::Unavailable;
    return entries.erase(key) ? SecretStatus::Ok : SecretStatus::NotFound;
}

SecretStore::SecretStore() : SecretStore(std::make_unique<KeychainBackend>()) {}

SecretStore::SecretStore(std::unique_ptr<SecretBackend> backend) : backend_(std::move(backend)) {}

SecretStore::~SecretStore() = default;

// Names that differ in case alone share one entry: "Dreambox Password" becomes "dreambox
// password". Another folding would no longer find the entries already in the keyring.
QString SecretStore::KeyOf(const QString& name) {
    return name.toCaseFolded();
}

void SecretStore::markUnusable() {
    if (sessionOnly_) return;
    // Both flags are set before the callback runs, so a password read from inside it does not ask
    // the keyring again, and takeNotice already reports the notice.
    sessionOnly_ = true;
    noticePending_ = true;
    if (onUnusable_) onUnusable_();
}

bool SecretStore::takeNotice() {
    const bool pending = noticePending_;
    noticePending_ = false;
    return pending;
}

QString SecretStore::fromKeyring(const QString& key, const QString& def) {
    // The session value goes first because it can be newer: when a changed password could not be
    // written, known_ still holds the former one.
    auto held = session_.constFind(key);
    if (held != session_.constEnd()) return *held;
    auto known = known_.constFind(key);
    if (known != known_.constEnd()) return *known;
    // Once the keyring has failed it is not asked again; otherwise each password could cost
    // another full time-out.
    if (sessionOnly_) return def;
    QString secret;
    switch (backend_->read(key, secret)) {
        case SecretStatus::Ok:
            known_[key] = secret;
            return secret;
        // The miss is not remembered, so the next call asks the keyring again.
        case SecretStatus::NotFound:
            return def;
        case SecretStatus::Unavailable:
            markUnusable();
            return def;
    }
    return def;
}

// known_ changes after the backend has accepted the password, not before. On false nothing is kept
// here, and the caller has to put the password into session_ itself.
bool SecretStore::toKeyring(const QString& key, const QString& password) {
    if (sessionOnly_) return false;
    if (backend_->write(key, password) == SecretStatus::Ok) {
        session_.remove(key);
        known_[key] = password;
        return true;
    }
    markUnusable();
    return false;
}

QString SecretStore::readPassword(SettingsStore& store, const QString& name, const QString& def,
                                  bool writeDefault) {
    if (!store.contains(name)) {
        if (writeDefault) writePassword(store, name, def);
        return def;
    }
    const QString key = KeyOf(name);
    const QString stored = store.readString(name, def, false);
    if (stored == Marker()) return fromKeyring(key, def);
    // A plain-text password from an older file: move it into the keyring. Without one the file
    // keeps what it had.
    if (toKeyring(key, stored)) {
        store.writeString(name, Marker());
    } else {
        session_[key] = stored;
    }
    return stored;
}

LazyPassword SecretStore::lazyPassword(SettingsStore& store, const QString& name, const QString& def,
                                       bool writeDefault) {
    // Putting the read off is possible for a marker alone: plain text has to be moved, and a
    // missing value perhaps written, while the settings store is at hand.
    if (!store.contains(name) || store.readString(name, def, false) != Marker())
        return LazyPassword::Stored(name, readPassword(store, name, def, writeDefault));
    // Key and default are captured by value, since the caller's strings may be gone at the first
    // use.
    return LazyPassword::Stored(name, [this, key = KeyOf(name), def] { return fromKeyring(key, def); });
}

// The file stays as it is, but following a marker can still fill known_ or mark the keyring as
// unusable.
QString SecretStore::peekPassword(SettingsStore& store, const QString& name, const QString& def) {
    if (!store.contains(name)) return def;
    const QString stored = store.readString(name, def, false);
    return stored == Marker() ? fromKeyring(KeyOf(name), def) : stored;
}

void SecretStore::writeChangedPassword(SettingsStore& store, const QString& name,
                                       const LazyPassword& password) {
    // Tested before value() is called, because that call could itself prompt for a password nobody
    // changed.
    if (password.isStoredAs(name)) return;
    writePassword(store, name, password.value());
}

void SecretStore::writePassword(SettingsStore& store, const QString& name, const QString& password) {
    const QString key = KeyOf(name);
    const bool marked = store.contains(name) && store.readString(name, QString(), false) == Marker();
    // Not read yet this run: one read tells whether the keyring holds it already, which saves a write
    // (and its prompt on some desktops) for every unchanged value.
    if (marked && !sessionOnly_ && !known_.contains(key) && !session_.contains(key))
        fromKeyring(key, QString());
    // The keyring already holds this value: asking it again (a prompt on some desktops) gains nothing.
    auto known = known_.constFind(key);
    // sessionOnly_ is tested again because the read above may just have failed. Without the marker
    // in the file the write goes on even for an equal password, so that the file gets its marker.
    if (!sessionOnly_ && known != known_.constEnd() && *known == password && marked) return;
    if (toKeyring(key, password)) {
        store.writeString(name, Marker());
        return;
    }
    // From here on the keyring has refused. With "a" as plain text in the file, the new password
    // "b" is held in session_ and the file gets the marker, so "b" lasts until the program ends;
    // writing "a" again leaves the file untouched.
    session_[key] = password;
    // Rewriting the plain text the file already held loses nothing; anything else the file must not keep.
    if (!(store.contains(name) && store.readString(name, QString(), false) == password)) {
        store.writeString(name, Marker());
    }
}

void SecretStore::removePassword(SettingsStore& store, const QString& name) {
    const QString key = KeyOf(name);
    store.remove(name);
    session_.remove(key);
    known_.remove(key);
    // NotFound is fine here, since there was nothing to remove; only Unavailable counts as a
    // failure of the keyring.
    if (!sessionOnly_ && backend_->remove(key) == SecretStatus::Unavailable) markUnusable();
}

}  // namespace kestrova
