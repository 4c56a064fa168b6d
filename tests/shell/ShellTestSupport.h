#pragma once
// Helpers for the shell core tests: raw views of settings files, a secret store over the fake keyring.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>

#include "Secrets.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}

namespace kestrova::test {

inline QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// The values of a settings file as written on disk: "Group/Name" (or "Name" for the general section)
// -> the text after "=", undecoded.
inline std::map<QString, QString> RawIni(const QString& path) {
    std::map<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    QString group;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            if (group == QLatin1String("General")) group.clear();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        QString key = QUrl::fromPercentEncoding(line.left(eq).toUtf8());
        if (!group.isEmpty()) key = group + QLatin1Char('/') + key;
        out[key] = line.mid(eq + 1);
    }
    return out;
}

// A secret store over an in-memory keyring; `fake` points at that keyring.
struct FakeSecrets {
    FakeSecrets() {
        auto backend = std::make_unique<MemorySecretBackend>();
        fake = backend.get();
        store = std::make_unique<SecretStore>(std::move(backend));
    }
    SecretStore& operator*() { return *store; }
    SecretStore* operator->() { return store.get(); }
    MemorySecretBackend* fake;
    std::unique_ptr<SecretStore> store;
};

}  // namespace kestrova::test
