/*
 * Supplies the version text set at build time and orders dotted versions part by part as integers,
 * not as text.
 */
#include "Version.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace kestrova {

std::string GetAppVersion() {
    return KESTROVA_VERSION_TEXT;
}

QString AppVersionText() {
    return QString::fromStdString(GetAppVersion());
}

namespace {
std::vector<qlonglong> VersionParts(const QString& v) {
    std::vector<qlonglong> parts;
    for (const QString& p : v.trimmed().split(QLatin1Char('.'))) {
        bool ok = false;
        // The part must convert as a whole, so "10b", a negative number or one too large for
        // qlonglong becomes 0.
        qlonglong n = p.trimmed().toLongLong(&ok);
        parts.push_back(ok && n >= 0 ? n : 0);
    }
    return parts;
}
}  // namespace

int CompareVersions(const QString& a, const QString& b) {
    const bool aEmpty = a.trimmed().isEmpty();
    const bool bEmpty = b.trimmed().isEmpty();
    // Two blank texts are equal.
    if (aEmpty || bEmpty) return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);
    std::vector<qlonglong> pa = VersionParts(a), pb = VersionParts(b);
    const size_t n = std::max(pa.size(), pb.size());
    pa.resize(n, 0);
    pb.resize(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace kestrova
