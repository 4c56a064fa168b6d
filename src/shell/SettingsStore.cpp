/*
 * Keeps typed values in an INI file through QSettings and finds them by case-folded name. The
 * constructor fills index_ from the keys in the file, and lookups go through that index, so put
 * and remove have to change it together with settings_. The readers convert the raw variant and
 * fall back to the default, which means that a read can also write. The writers bring their type
 * into its stored form and end in put.
 */
#include "SettingsStore.h"

#include <QDateTime>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>

#include "Paths.h"

namespace kestrova {

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// Each key of index_ has to come from here; a name folded in another way would not be found.
QString Fold(const QString& name) {
    return name.toCaseFolded();
}

// A text that a hand-edited file turned into a list by its commas.
QString AsText(const QVariant& v) {
    // QSettings splits unquoted commas in an INI value into a list. Joining restores the text
    // except for the spacing: "a,b" comes back as "a, b".
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}
}  // namespace

// A time in another zone is made local before it is split: 1 January 1900, 18:00 local, gives
// 2.75.
double DateTimeToDays(const QDateTime& t) {
    const QDateTime local = t.toLocalTime();
    return static_cast<double>(kDayZero.daysTo(local.date())) +
           local.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime DaysToDateTime(double days) {
    // Infinity or NaN has no integer value to convert to, so it is taken as day zero.
    if (!std::isfinite(days)) days = 0;
    // Rounding down keeps the time of day positive before day zero too: -1.25 splits into day -2
    // and 0.75, which is 28 December 1899, 18:00.
    const double whole = std::floor(days);
    qint64 ms = std::llround((days - whole) * kMsPerDay);
    QDate date = kDayZero.addDays(static_cast<qint64>(whole));
    // Rounding can reach a full day, as with a fraction of 0.999999999. QTime has no 24:00, so
    // that becomes midnight of the next day.
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        date = date.addDays(1);
        ms = 0;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

SettingsStore::SettingsStore(const QString& filePath)
    : path_(filePath), settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
    for (const QString& k : settings_->allKeys())
        index_[Fold(k)].append(k);
}

SettingsStore::~SettingsStore() {
    settings_->sync();
}

QString SettingsStore::DefaultPath() {
    return UserConfigFolder() + QStringLiteral("/Kestrova.ini");
}

QString SettingsStore::PredecessorPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillmoor/Kestrova.ini");
}

// An empty result stands for a missing value; contains and raw rely on that.
QString SettingsStore::key(const QString& name) const {
    auto it = index_.constFind(Fold(name));
    return it == index_.constEnd() || it->isEmpty() ? QString() : it->first();
}

// Registers a new name in index_ as a side effect, so call it only when a value is about to be
// stored. If the file has "Path X", writing "path x" updates "Path X".
QString SettingsStore::keyForWrite(const QString& name) {
    QStringList& spellings = index_[Fold(name)];
    if (spellings.isEmpty()) spellings.append(name);
    // A hand-edited file may hold one value under several spellings: keep only the first.
    while (spellings.size() > 1)
        settings_->remove(spellings.takeLast());
    return spellings.first();
}

bool SettingsStore::contains(const QString& name) const {
    return !name.isEmpty() && !key(name).isEmpty();
}

QString SettingsStore::storedName(const QString& name) const {
    return key(name);
}

QStringList SettingsStore::names() const {
    QStringList out;
    for (const QStringList& spellings : index_)
        out += spellings;
    out.sort();
    return out;
}

QVariant SettingsStore::raw(const QString& name) const {
    const QString k = key(name);
    return k.isEmpty() ? QVariant() : settings_->value(k);
}

void SettingsStore::put(const QString& name, const QVariant& value) {
    if (name.isEmpty()) return;
    settings_->setValue(keyForWrite(name), value);
}

int SettingsStore::readInteger(const QString& name, int def, bool writeDefault) {
    if (!contains(name)) {
        if (writeDefault) writeInteger(name, def);
        return def;
    }
    bool ok = false;
    // The whole trimmed text must be a number: " 12 " gives 12, while "12a" gives def.
    const int v = AsText(raw(name)).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool SettingsStore::readBool(const QString& name, bool def, bool writeDefault) {
    if (!contains(name)) {
        if (writeDefault) writeBool(name, def);
        return def;
    }
    const QString t = AsText(raw(name)).trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    // Apart from the two words, a number other than 0 counts as true.
    const qlonglong v = t.toLongLong(&ok);
    return ok ? v != 0 : def;
}

QString SettingsStore::readString(const QString& name, const QString& def, bool writeDefault) {
    if (!contains(name)) {
        if (writeDefault) writeString(name, def);
        return def;
    }
    return AsText(raw(name));
}

QStringList SettingsStore::readList(const QString& name, const QStringList& def, bool writeDefault) {
    if (!contains(name)) {
        if (writeDefault) writeList(name, def);
        return def;
    }
    const QVariant v = raw(name);
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    QString text = v.toString();
    // CR LF has to be replaced first, otherwise each pair would count as two line ends and add
    // empty lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Splitting an empty text gives one empty string, which the step below removes, so an empty
    // value reads as an empty list.
    QStringList lines = text.split(QLatin1Char('\n'));
    // The last line end closes the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

double SettingsStore::readDate(const QString& name, double def, bool writeDefault) {
    if (!contains(name)) {
        if (writeDefault) writeDate(name, def);
        return def;
    }
    const QVariant v = raw(name);
    if (v.typeId() == QMetaType::QDateTime) return DateTimeToDays(v.toDateTime());
    const QString t = AsText(v).trimmed();
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (dt.isValid()) return DateTimeToDays(dt);
    // A plain number such as "2.75" is no ISO date and is taken as a day count.
    bool ok = false;
    const double days = t.toDouble(&ok);
    return ok && std::isfinite(days) ? days : def;
}

void SettingsStore::writeInteger(const QString& name, int value) {
    put(name, value);
}

void SettingsStore::writeBool(const QString& name, bool value) {
    put(name, value ? 1 : 0);
}

void SettingsStore::writeString(const QString& name, const QString& value) {
    put(name, value);
}

// Each line is ended rather than separated, so a trailing empty line survives: "a" and "" are
// stored with two line ends and read back as two lines.
void SettingsStore::writeList(const QString& name, const QStringList& lines) {
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    put(name, text);
}

void SettingsStore::writeDate(const QString& name, double days) {
    put(name, DaysToDateTime(days).toString(Qt::ISODateWithMs));
}

void SettingsStore::remove(const QString& name) {
    if (name.isEmpty()) return;
    // Dropping the index entry as well makes contains report the value as missing from now on.
    auto it = index_.find(Fold(name));
    if (it == index_.end()) return;
    for (const QString& k : *it)
        settings_->remove(k);
    index_.erase(it);
}

bool SettingsStore::sync() {
    settings_->sync();
    return ok();
}

bool SettingsStore::ok() const {
    return settings_->status() == QSettings::NoError;
}

}  // namespace kestrova
