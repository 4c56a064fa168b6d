/*
 * Gives the window code its settings, configuration, language files and log export. SettingsStore
 * wraps an INI file, and ReadConfiguration fills a Config from it, writing most defaults back so
 * that the file lists them after the first run. FindLanguages yields paths, ReadLanguageLines
 * turns one into lines, and MessageTable picks the message lines out of those. SaveLogText stands
 * apart and only needs the log rows and a path.
 */
#pragma once
// Temporary stand-ins for the shell core (settings store, configuration, secrets, language files,
// log export) until that library lands; the window code uses only what is declared here.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Options.h"
#include "RunLog.h"
#include "TextUtil.h"

namespace kestrova {

// The configuration key: an INI file, value names compared without regard to case.
class SettingsStore {
  public:
    // Nothing is created here; the file is written when QSettings next syncs.
    explicit SettingsStore(const QString& path) : settings_(path, QSettings::IniFormat) {}

    static QString DefaultPath() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               "/Kestrova/Kestrova.ini";
    }

    // An empty stored value still counts as existing, because the test is on the key found and not
    // on its value.
    bool exists(std::string_view name) const { return !key(name).isEmpty(); }
    int readInteger(std::string_view name, int def, bool writeDefault) {
        QString k = key(name);
        if (k.isEmpty()) {
            // The default is stored only when the name is missing, so a value already in the file
            // is not overwritten.
            if (writeDefault) writeInteger(name, def);
            return def;
        }
        bool ok = false;
        int v = settings_.value(k).toInt(&ok);
        // Stored text that is not a whole number gives the default, and the stored text stays as
        // it is.
        return ok ? v : def;
    }
    bool readBool(std::string_view name, bool def, bool writeDefault) {
        // Booleans are kept as 1 and 0. Any other number reads as true, while a word such as
        // "true" does not parse and gives the default.
        return readInteger(name, def ? 1 : 0, writeDefault) != 0;
    }
    std::string readString(std::string_view name, const std::string& def, bool writeDefault) {
        QString k = key(name);
        if (k.isEmpty()) {
            if (writeDefault) writeString(name, def);
            return def;
        }
        return settings_.value(k).toString().toStdString();
    }
    void writeInteger(std::string_view name, int v) { settings_.setValue(keyOrNew(name), v); }
    void writeBool(std::string_view name, bool v) { writeInteger(name, v ? 1 : 0); }
    void writeString(std::string_view name, std::string_view v) {
        settings_.setValue(keyOrNew(name), QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())));
    }
    void remove(std::string_view name) {
        QString k = key(name);
        // The check matters: QSettings::remove with an empty key removes every entry of the
        // current group, which here is the whole file.
        if (!k.isEmpty()) settings_.remove(k);
    }
    // Writes pending changes to disk now and takes in changes made to the file by others.
    void sync() { settings_.sync(); }
    QString fileName() const { return settings_.fileName(); }

  private:
    // Finds the spelling under which a name is stored, or an empty string if there is none. It
    // walks all keys on each call, so every read and write costs one pass over the file's entries.
    QString key(std::string_view name) const {
        QString n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        for (const QString& k : settings_.allKeys())
            if (k.compare(n, Qt::CaseInsensitive) == 0) return k;
        return {};
    }
    // Writing under the spelling already stored keeps a second entry that differs only in case
    // from appearing. With "font size" in the file, a write to "Font Size" updates "font size".
    QString keyOrNew(std::string_view name) const {
        QString k = key(name);
        return k.isEmpty() ? QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) : k;
    }
    QSettings settings_;
};

class SecretStore {};

// The configuration fields the window reads.
struct Config {
    // These initial values match the defaults in ReadConfiguration where both give one; change
    // them together.
    std::string ProfilesName = "(Default)";
    std::string DBIP = "192.168.0.5";
    std::string DBHTTPPort = "80";
    std::string DBFTPPort = "21";
    std::string GlobalPathData;
    std::string LocalPathPicons;
    std::string Dir;
    std::string Language = "English";
    bool QuickFTPEnabled = false;
    bool ToolbarEnabled = true;
    bool StatusbarEnabled = true;
    bool DeleteBackup = false;
    bool Transliteration = false;
    bool OldStyleSelDir = false;
    bool ShowResultMsg = true;
    bool Autoload = false;
    bool SaveTVRadio = false;
    bool AllowDuplicates = false;
    bool AllowFastscan = false;
    int TVRadioSelection = 0;
    int RowColor = 15461355;
    int FontSize = 9;
    // Filled by ReadConfiguration in index order, so position i belongs to "Profiles Name i".
    std::vector<std::string> ProfileNames;
    FileSetOptions fileSet;

    // Returns a copy of fileSet with the four switches taken from this struct, so whatever fileSet
    // itself holds for them is overridden.
    FileSetOptions fileSetOptions() const {
        FileSetOptions o = fileSet;
        o.Transliteration = Transliteration;
        o.AllowDuplicates = AllowDuplicates;
        o.AllowFastscan = AllowFastscan;
        o.DeleteBackup = DeleteBackup;
        return o;
    }
};

// Overwrites the fields it reads and leaves Language and fileSet untouched.
inline void ReadConfiguration(SettingsStore& s, SecretStore&, Config& c) {
    c.QuickFTPEnabled = s.readBool("QuickFTP Enabled", false, true);
    c.ToolbarEnabled = s.readBool("Toolbar Enabled", true, true);
    c.StatusbarEnabled = s.readBool("Statusbar Enabled", true, true);
    c.RowColor = s.readInteger("MainRowColor", 15461355, true);
    c.DeleteBackup = s.readBool("DeleteBackup", false, true);
    c.Transliteration = s.readBool("Transliteration", false, true);
    c.OldStyleSelDir = s.readBool("OldStyleSelDir", false, true);
    c.ShowResultMsg = s.readBool("ShowResultMessages", true, true);
    c.Autoload = s.readBool("AutoloadAtStart", false, true);
    c.FontSize = s.readInteger("Font Size", 9, true);
    c.DBIP = s.readString("Dreambox IP Address", "192.168.0.5", true);
    c.DBHTTPPort = s.readString("Dreambox HTTP Port Number", "80", true);
    c.DBFTPPort = s.readString("Dreambox FTP Port Number", "21", true);
    // The user's data folder rather than the program's own, which may not be writable.
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Kestrova/";
    c.LocalPathPicons = s.readString("Local Path Picons", (data + "picon").toStdString(), true);
    c.GlobalPathData = s.readString("Global Path Data", (data + "settings").toStdString(), true);
    c.ProfilesName = s.readString("Profiles Name", "(Default)", true);
    c.SaveTVRadio = s.readBool("Save TV and Radio Checkbox", false, true);
    // SaveTVRadio has to be read first, because it decides whether the stored selection counts.
    // When it is off, the selection is 0 in memory and the next line also resets the stored one,
    // so an old choice does not return when the switch is turned on later.
    c.TVRadioSelection = c.SaveTVRadio ? s.readInteger("TV and Radio Services Selection", 0, true) : 0;
    if (!c.SaveTVRadio) s.writeInteger("TV and Radio Services Selection", 0);
    c.AllowDuplicates = s.readBool("AllowDuplicates", false, true);
    c.AllowFastscan = s.readBool("AllowFastscan", false, true);
    // Depends on Autoload read above; without it the last folder is ignored but stays stored. A
    // missing entry is not written back.
    c.Dir = c.Autoload ? s.readString("LastUsedDirectory", "", false) : std::string();
    c.ProfileNames.clear();
    int n = s.readInteger("Profiles", 0, false);
    // A missing name adds an empty string, which keeps the later names at their index. A count of
    // 0 or less leaves the list empty.
    for (int i = 0; i < n; ++i)
        c.ProfileNames.push_back(s.readString("Profiles Name " + std::to_string(i), "", false));
}

struct LanguageFile {
    std::string name;  // the file's base name, which names the language
    std::string path;
};

// The ".lng" files of the folders; a later folder's file wins over an earlier one of the same name.
inline std::vector<LanguageFile> FindLanguages(const std::vector<std::string>& folders) {
    // A map keyed by base name drops duplicates and returns the languages in byte order, so upper
    // case sorts before lower case.
    std::map<std::string, std::string> found;
    for (const std::string& folder : folders) {
        QDir dir(QString::fromStdString(folder));
        for (const QFileInfo& fi : dir.entryInfoList({"*.lng"}, QDir::Files)) {
            // Cuts the four characters of the extension: "German.lng" has 10, which leaves
            // "German".
            QString base = fi.fileName().left(fi.fileName().size() - 4);
            found[base.toStdString()] = fi.filePath().toStdString();
        }
    }
    std::vector<LanguageFile> out;
    for (auto& [name, path] : found)
        out.push_back({name, path});
    return out;
}

// All lines of a language file; nothing when it cannot be read.
inline std::optional<std::vector<std::string>> ReadLanguageLines(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = f.readAll();
    std::vector<std::string> lines;
    // The pieces are views into bytes, which ends with this function, so each is copied into a
    // string of its own.
    for (std::string_view l : SplitLines(std::string_view(bytes.constData(), bytes.size())))
        lines.emplace_back(l);
    return lines;
}

// The message lines ("m" + window + ".message." + English = translation) of a language file.
inline std::unordered_map<std::string, std::string> MessageTable(const std::vector<std::string>& lines) {
    std::unordered_map<std::string, std::string> out;
    for (const std::string& l : lines) {
        if (l.empty() || l[0] != 'm') continue;
        size_t eq = l.find('=');
        // A line without "=" carries no translation and is left out; one with nothing after it is
        // kept with an empty value.
        if (eq == std::string::npos) continue;
        // The split is at the first "=", so the translation may contain more of them. The key
        // keeps its leading "m" and window name, and a repeated key takes the later line.
        out[l.substr(0, eq)] = l.substr(eq + 1);
    }
    return out;
}

// Writes the run log as text lines; false with a message when the file cannot be written.
inline bool SaveLogText(const std::vector<LogRow>& rows, const std::string& path, std::string& error) {
    QFile f(QString::fromStdString(path));
    // Opening empties an existing file, so its former content is gone even if a later write fails.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = "Unable to write " + path + ": " + f.errorString().toStdString();
        return false;
    }
    for (const LogRow& r : rows) {
        char head[64];
        // Pads the severity to 8 and the time to 19 characters, which with the two spaces starts
        // the text at column 30. Longer fields are not cut to these widths, but snprintf stops at
        // 63 characters.
        std::snprintf(head, sizeof head, "%-8s %-19s ", r.Severity.c_str(), r.Time.c_str());
        std::string line = head;
        line.append(Utf8Prefix(r.Text, 255));
        // The file is opened without text mode, so this CR LF is written exactly as given on every
        // platform.
        line.append("\r\n");
        if (f.write(line.data(), static_cast<qint64>(line.size())) != static_cast<qint64>(line.size())) {
            error = "Unable to write " + path + ": " + f.errorString().toStdString();
            return false;
        }
    }
    // QFile buffers its writes, so a full disk may show up only here; without this check the
    // function could report success for an incomplete file.
    if (!f.flush()) {
        error = "Unable to write " + path + ": " + f.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace kestrova
