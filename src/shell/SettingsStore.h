#pragma once
// The configuration store: one INI file of named values. Value names compare without regard to case
// ("Path UserBouquets" and "Path Userbouquets" are one value); the spelling first seen is the one kept
// on disk. Booleans and integers are stored as integers, texts as strings, a list as one multi-line
// string (each line ended by CR LF) and a date as an ISO 8601 local date-time.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;
class QDateTime;

namespace kestrova {

class SettingsStore {
  public:
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The program's settings file in the user's configuration folder (…/Kestrova/Kestrova.ini).
    static QString DefaultPath();
    // The predecessor's settings, read once to take over its receiver profiles (…/Quillmoor/Kestrova.ini).
    static QString PredecessorPath();

    QString filePath() const { return path_; }

    bool contains(const QString& name) const;
    // The spelling the value has in the file; empty when the value is missing.
    QString storedName(const QString& name) const;
    // Every value name in the file, as spelled there ("Group/Name" for values of a subgroup).
    QStringList names() const;

    // A missing value returns def and, with writeDefault, def is written at once. A value that exists but
    // does not convert returns def and is left as it is.
    int readInteger(const QString& name, int def, bool writeDefault = true);
    bool readBool(const QString& name, bool def, bool writeDefault = true);
    QString readString(const QString& name, const QString& def, bool writeDefault = true);
    QStringList readList(const QString& name, const QStringList& def, bool writeDefault = true);
    // Days since 30 December 1899 with the time of day as the fraction.
    double readDate(const QString& name, double def, bool writeDefault = true);

    void writeInteger(const QString& name, int value);
    void writeBool(const QString& name, bool value);
    void writeString(const QString& name, const QString& value);
    void writeList(const QString& name, const QStringList& lines);
    void writeDate(const QString& name, double days);

    // Removes the value in every spelling.
    void remove(const QString& name);
    // Writes pending changes to the file; false when the file could not be read or written.
    bool sync();
    bool ok() const;

  private:
    QString key(const QString& name) const;
    QString keyForWrite(const QString& name);
    void put(const QString& name, const QVariant& value);
    QVariant raw(const QString& name) const;

    QString path_;
    std::unique_ptr<QSettings> settings_;
    // Case-folded name -> spellings in the file; the first is the one used.
    QHash<QString, QStringList> index_;
};

// Date values: days since 30 December 1899 (local time) and back.
double DateTimeToDays(const QDateTime& t);
QDateTime DaysToDateTime(double days);

}  // namespace kestrova
