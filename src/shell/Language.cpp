/*
 * Reads, queries and rewrites language files, treating them as lists of "key=value" lines.
 * ReadLanguageFile turns the bytes into a LanguageTable, which keeps the lines in file order
 * beside an index by key; ScreenTexts and MessageMap then pick out the lines of one kind.
 * LoadLanguage finds the file through LanguageFilePath and replaces the caller's table only after
 * a complete read. SaveLanguage works on the raw lines instead: it reads the file afresh, marks,
 * revives or adds lines, sorts them and writes everything back.
 */
#include "Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

#include "RunLog.h"
#include "TextUtil.h"
#include "UiPort.h"

namespace kestrova {

namespace {

// Works in one pass from left to right, and inserted text is not searched again. `from` must not
// be empty: it would match at the same place forever.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    size_t start = 0, pos;
    while ((pos = s.find(from, start)) != std::string_view::npos) {
        out.append(s.substr(start, pos - start)).append(to);
        start = pos + from.size();
    }
    out.append(s.substr(start));
    return out;
}

std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts)
        out.append(p);
    return out;
}

// The file's bytes as UTF-8: a UTF-16 file (it starts with its byte-order mark) is converted, a UTF-8
// mark is dropped, anything else is taken as it is.
std::string AsUtf8(const QByteArray& bytes) {
    auto starts = [&](unsigned char a, unsigned char b) {
        // Compared as unsigned, because a plain char holding 0xFF can be negative and would then
        // never equal 0xFF.
        return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == a &&
               static_cast<unsigned char>(bytes[1]) == b;
    };
    if (starts(0xFF, 0xFE) || starts(0xFE, 0xFF)) {
        QStringDecoder decode(starts(0xFF, 0xFE) ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = decode(bytes.mid(2));
        return text.toUtf8().toStdString();
    }
    return std::string(SkipBom(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

// Names are matched exactly, case included, and a property other than these three is refused
// whatever the switches say.
bool PropertyWanted(std::string_view property, bool sCaption, bool sText, bool sHint) {
    if (property == "Caption") return sCaption;
    if (property == "Hint") return sHint;
    if (property == "Text") return sText;
    return false;
}

bool WriteLines(const QString& path, const std::vector<std::string>& lines, QString* error) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = out.errorString();
        return false;
    }
    std::string text;
    for (const std::string& l : lines)
        text.append(l).append("\r\n");
    // QSaveFile writes to a temporary file and commit() puts it in place of the old one, so a
    // short write or an earlier return leaves the old file as it was.
    if (out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !out.commit()) {
        if (error) *error = out.errorString();
        return false;
    }
    return true;
}

}  // namespace

LanguageTable::LanguageTable(std::vector<std::string> lines) : lines_(std::move(lines)) {
    // emplace does not overwrite, so of keys equal but for case the first line wins. The index
    // holds positions, not pointers, and so stays right when the table is copied or moved.
    for (size_t i = 0; i < lines_.size(); ++i)
        index_.emplace(LowerAscii(LineKey(lines_[i])), i);
}

// Points to the whole line, key and "=" included; value() cuts off the key. The pointer lives only
// as long as the table's lines.
const std::string* LanguageTable::find(std::string_view key) const {
    auto it = index_.find(LowerAscii(key));
    return it == index_.end() ? nullptr : &lines_[it->second];
}

// A missing key and an empty value both give an empty string; use find() to tell them apart.
std::string LanguageTable::value(std::string_view key) const {
    const std::string* line = find(key);
    return line ? std::string(LineValue(*line)) : std::string();
}

std::string_view LineKey(std::string_view line) {
    const size_t eq = line.find('=');
    return eq == std::string_view::npos ? line : line.substr(0, eq);
}

// Only the first "=" splits: "a=b=c" has the key "a" and the value "b=c". The result is a view
// into the caller's text.
std::string_view LineValue(std::string_view line) {
    const size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

bool IsHeaderLine(std::string_view line) {
    return !line.empty() && (line[0] == 'v' || line[0] == 'V' || line[0] == 'd' || line[0] == 'D');
}

bool ReadLanguageFile(const QString& path, LanguageTable& table, QString* error) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    // readAll() returns what it got before an error, so without this check a partly read file
    // would pass as complete.
    if (in.error() != QFileDevice::NoError) {
        if (error) *error = in.errorString();
        return false;
    }
    const std::string text = AsUtf8(bytes);
    std::vector<std::string> lines;
    for (std::string_view l : SplitLines(text))
        lines.emplace_back(l);
    table = LanguageTable(std::move(lines));
    return true;
}

std::vector<ScreenText> ScreenTexts(const LanguageTable& table, std::string_view window) {
    std::vector<ScreenText> out;
    for (const std::string& line : table.lines()) {
        if (line.empty() || line[0] != 'p') continue;
        const std::string_view key = LineKey(line);
        const size_t dot1 = key.find('.');
        // For "pMain.Button1.Caption=Go~~now" the window is "Main", the component "Button1", the
        // property "Caption", and the value becomes "Go", CR LF, "now". Further dots in the key
        // stay in the property.
        if (dot1 == std::string_view::npos || key.substr(1, dot1 - 1) != window) continue;
        const size_t dot2 = key.find('.', dot1 + 1);
        if (dot2 == std::string_view::npos) continue;
        out.push_back({std::string(key.substr(dot1 + 1, dot2 - dot1 - 1)), std::string(key.substr(dot2 + 1)),
                       ReplaceAll(LineValue(line), "~~", "\r\n")});
    }
    return out;
}

std::unordered_map<std::string, std::string> MessageMap(const LanguageTable& table) {
    std::unordered_map<std::string, std::string> out;
    std::unordered_map<std::string, bool> seen;
    for (const std::string& line : table.lines()) {
        if (line.empty() || line[0] != 'm') continue;
        const std::string_view key = LineKey(line);
        // Duplicates are detected by the lower-cased key, while the map keeps the first line's own
        // spelling, so lookups in it depend on case. "~~" is not converted here.
        if (!seen.emplace(LowerAscii(key), true).second) continue;
        out.emplace(std::string(key), std::string(LineValue(line)));
    }
    return out;
}

bool IsEnglishName(const QString& language) {
    return language.contains(QLatin1String("english"), Qt::CaseInsensitive);
}

QStringList FindLanguages(const QStringList& folders) {
    QStringList out{QStringLiteral("English")};
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QFileInfoList files =
            QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& f : files) {
            const QString name = f.fileName();
            // A file named just ".lng" has no language name and is skipped.
            if (name.size() <= 4 || !name.endsWith(QLatin1String(".lng"), Qt::CaseInsensitive)) continue;
            const QString language = name.left(name.size() - 4);
            if (!out.contains(language)) out.append(language);
        }
    }
    // Stable, so names that differ only in case keep the order in which they were found, earlier
    // folders first.
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QString LanguageFilePath(const QStringList& folders, const QString& language) {
    if (language.isEmpty()) return {};
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QString path = QDir(folder).filePath(language + QStringLiteral(".lng"));
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

LanguageLoad LoadLanguage(const QStringList& folders, const QString& language, LanguageTable& table,
                          QString* error) {
    const QString path = LanguageFilePath(folders, language);
    if (path.isEmpty()) {
        // An English file, when there is one, is loaded like any other. Only this exact spelling
        // falls back to the built-in texts; "english" without a file is Missing. Neither case sets
        // error.
        if (language == QLatin1String("English")) {
            table = LanguageTable();
            return LanguageLoad::BuiltInEnglish;
        }
        return LanguageLoad::Missing;
    }
    LanguageTable loaded;
    if (!ReadLanguageFile(path, loaded, error)) return LanguageLoad::Unreadable;
    table = std::move(loaded);
    return LanguageLoad::Loaded;
}

std::string StartupLanguageWarning(std::string_view language) {
    std::string s = "Error initializing language to ";
    s.append(language).append(", defaulted to original English version");
    return s;
}

bool SaveLanguage(const QString& path, std::string_view versionLine, std::string_view window,
                  std::string_view language, const std::vector<ComponentText>& texts, bool sCaption,
                  bool sText, bool sHint, UiPort& ui, QString* error,
                  std::chrono::system_clock::time_point now) {
    std::vector<std::string> lines;
    if (QFileInfo::exists(path)) {
        LanguageTable existing;
        // Never replace a file that could not be read: its translations would be lost.
        if (!ReadLanguageFile(path, existing, error)) return false;
        for (const std::string& l : existing.lines()) {
            if (!IsHeaderLine(l)) lines.push_back(l);
        }
    }

    const std::string windowPrefix = Concat({"p", window, "."});
    // The closing dot keeps "pMain." from matching lines of "pMain2". Lines marked by an earlier
    // save start with "<" and so are not marked twice.
    for (std::string& l : lines) {
        if (l.starts_with(windowPrefix)) l.insert(0, kObsoletePrefix);
    }

    for (const ComponentText& t : texts) {
        if (t.component.empty() || t.component.starts_with('_') || t.component.starts_with("nt")) continue;
        if (!PropertyWanted(t.property, sCaption, sText, sHint)) continue;
        std::string value = t.property == "Caption" ? std::string(Trim(t.value)) : t.value;
        // CR LF must go first: replacing "\n" first would turn "a\r\nb" into "a\r~~b" and leave a
        // stray CR.
        value = ReplaceAll(ReplaceAll(value, "\r\n", "~~"), "\n", "~~");
        if (value.find('=') != std::string::npos) {
            std::string box = Concat({t.property, " skipped for processing, it contains an \"=\" sign.\n\n"});
            box.append("Language: ").append(language).append("\n");
            box.append("Form: ").append(window).append("\n");
            box.append("Name: ").append(t.component).append("\n");
            box.append("Value: ").append(value);
            ui.message(BoxKind::Error, box);
            // Marking is already done, so an earlier line for this text stays in the file as no
            // longer used. The same holds for the blank texts skipped below.
            continue;
        }
        if (Trim(value).empty() || (t.property == "Caption" && value == "-")) continue;

        const std::string key = Concat({"p", window, ".", t.component, ".", t.property});
        const std::string entry = Concat({key, "=", value});
        const std::string obsolete = Concat({kObsoletePrefix, key, "="});
        // Say the file held "pMain.Ok.Caption=Gut", now marked, and the current caption is "OK".
        // Saving German only removes the mark and keeps "Gut"; saving "English" replaces the line
        // with "pMain.Ok.Caption=OK".
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.starts_with(obsolete); });
        if (it == lines.end()) {
            // A text new to the file enters as it currently stands, also in the file of another
            // language.
            lines.push_back(entry);
        } else if (language != "English") {
            it->erase(0, kObsoletePrefix.size());  // the translation stays
        } else {
            *it = entry;
        }
    }

    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return CompareNoCaseAscii(a, b) < 0; });
    // The headers go in after the sort, which would otherwise move them among the entries. Each is
    // put at the front, so the version line, inserted last, comes first.
    lines.insert(lines.begin(), Concat({"D", RunLog::FormatTime(now)}));
    lines.insert(lines.begin(), std::string(versionLine));
    return WriteLines(path, lines, error);
}

}  // namespace kestrova
