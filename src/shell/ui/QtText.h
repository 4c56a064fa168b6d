#pragma once
// The tables keep names and texts as the bytes read; the widgets take them as UTF-8 for display
// and give typed text back as UTF-8 bytes.
#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace kestrova::ui {

inline QString FromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string ToBytes(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

}  // namespace kestrova::ui
