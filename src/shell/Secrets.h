#pragma once
// Passwords live in the system keyring; the settings file holds only a marker in their place.
// A password still found as plain text in the settings is accepted, moved into the keyring and
// replaced by the marker. Without a usable keyring a password is kept for this session only, and
// the user is told once. The keyring is asked when a password is first needed and when one changed,
// never for a value it is known to hold. Nothing here logs a password.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "LazyPassword.h"

namespace kestrova {

class SettingsStore;

enum class SecretStatus { Ok, NotFound, Unavailable };

// Where secrets are kept. The keyring in the program; an in-memory fake in tests.
class SecretBackend {
  public:
    virtual ~SecretBackend() = default;
    virtual SecretStatus read(const QString& key, QString& secret) = 0;
    virtual SecretStatus write(const QString& key, const QString& secret) = 0;
    // NotFound when there was nothing to remove.
    virtual SecretStatus remove(const QString& key) = 0;
};

// The system keyring through QtKeychain (insecure fallback off). Each job runs in a local event loop
// and counts as Unavailable when it has not finished within the time-out. Needs a QCoreApplication.
// The time-out leaves room for the desktop's own unlock prompt, which the job waits for: a shorter one
// declared the keyring unusable while the user was still typing its password.
class KeychainBackend : public SecretBackend {
  public:
    explicit KeychainBackend(QString service = QStringLiteral("Kestrova"), int timeoutMs = 90000);
    SecretStatus read(const QString& key, QString& secret) override;
    SecretStatus write(const QString& key, const QString& secret) override;
    SecretStatus remove(const QString& key) override;
    // The keyring's reason for the last Unavailable (never contains a secret).
    QString lastError() const { return lastError_; }

  private:
    QString service_;
    int timeoutMs_;
    QString lastError_;
};

// Secrets in memory; `available` false behaves like a machine without a keyring.
class MemorySecretBackend : public SecretBackend {
  public:
    SecretStatus read(const QString& key, QString& secret) override;
    SecretStatus write(const QString& key, const QString& secret) override;
    SecretStatus remove(const QString& key) override;

    bool available = true;
    std::map<QString, QString> entries;
    int calls = 0;
    // "read KEY", "write KEY", "remove KEY", in the order asked.
    QStringList asked;
};

class SecretStore {
  public:
    // The text the settings file holds in place of a password kept in the keyring.
    static QString Marker() { return QStringLiteral("<keyring>"); }
    // Shown once (through the translation) when passwords can only be kept for the session.
    static const char* NoticeText() {
        return "The system keyring is not available. Passwords are kept for this session only and must be "
               "entered again after a restart.";
    }

    // The system keyring.
    SecretStore();
    explicit SecretStore(std::unique_ptr<SecretBackend> backend);
    ~SecretStore();

    // The password of settings value `name`: from the keyring when the file holds the marker, else the
    // plain text found there (moved into the keyring). Missing: def, written when writeDefault.
    QString readPassword(SettingsStore& store, const QString& name, const QString& def,
                         bool writeDefault = true);
    // The password of `name` as read at its first use (a marker in the file is not followed now), then
    // kept for the run. Plain text found and a missing value are handled at once, as readPassword does.
    // The stores must outlive the value's first use.
    LazyPassword lazyPassword(SettingsStore& store, const QString& name, const QString& def,
                              bool writeDefault = true);
    // Like readPassword but never changes the settings file (for files only read, like the predecessor's).
    QString peekPassword(SettingsStore& store, const QString& name, const QString& def);
    // Keeps the password in the keyring (for the session only when there is none) and the marker in the file.
    void writePassword(SettingsStore& store, const QString& name, const QString& password);
    // Writes nothing for a value that is, unchanged, what `name` holds (read or not).
    void writeChangedPassword(SettingsStore& store, const QString& name, const LazyPassword& password);
    // Removes the value and its keyring entry.
    void removePassword(SettingsStore& store, const QString& name);

    // True once the keyring turned out unusable: passwords changed now last for this session only.
    bool sessionOnly() const { return sessionOnly_; }
    // True exactly once after the keyring turned out unusable: the caller shows NoticeText.
    bool takeNotice();
    // Runs when the keyring turns out unusable, which may be at any password's first use.
    void onUnusable(std::function<void()> tell) { onUnusable_ = std::move(tell); }

    SecretBackend& backend() { return *backend_; }

  private:
    static QString KeyOf(const QString& name);
    QString fromKeyring(const QString& key, const QString& def);
    bool toKeyring(const QString& key, const QString& password);
    void markUnusable();

    std::unique_ptr<SecretBackend> backend_;
    QHash<QString, QString> session_;
    QHash<QString, QString> known_;  // what the keyring is known to hold, by key
    bool sessionOnly_ = false;
    bool noticePending_ = false;
    std::function<void()> onUnusable_;
};

}  // namespace kestrova
