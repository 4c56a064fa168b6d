/*
 * Moves the program's settings between a SettingsStore and the fields of Config. ConfigSchema is
 * the central table: a row ties a stored name to its type, default and Config member, and Reader
 * and Write use that row to pick the store call and the field. ReadConfiguration runs the start-up
 * sequence, in which later steps rely on fields filled by earlier ones and missing values may be
 * stored on the way. WriteConfiguration saves what the options dialog edits, WriteLayout saves the
 * window, and ReadSetting and WriteSetting reach single rows without touching Config.
 */
#include "Config.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

#include "Paths.h"
#include "Secrets.h"
#include "SettingsStore.h"
#include "Version.h"

namespace kestrova {

QString DefaultReceiverPassword() {
    return QStringLiteral(KESTROVA_DEFAULT_RECEIVER_PASSWORD);
}
QString DefaultLocalPathPicons() {
    return UserDataFolder() + QStringLiteral("/picon");
}
QString DefaultGlobalPathData() {
    return UserDataFolder() + QStringLiteral("/settings");
}

namespace {

const QString kFormatWordsCount = QStringLiteral("FormatWordsListCount");
const QString kFormatWords = QStringLiteral("FormatWordsList");
const QString kLastVersionChecked = QStringLiteral("AutoCheckVersionLastVersionChecked");
const QString kAutoCheckVersion = QStringLiteral("AutoCheckVersion");
const QString kTVRadioSelection = QStringLiteral("TV and Radio Services Selection");
const QString kLastUsedDirectory = QStringLiteral("LastUsedDirectory");
// Serves both the lvDet rows of the schema and the fallback in ReadConfiguration. The same four
// numbers are the initial lvDetWidths in Config, and the loops over these columns count to four.
const std::array<int, 4> kDetWidths{38, 160, 40, 46};

// With the version in the name, a new program version finds no stored value and starts from the
// default, off, whatever was chosen under the version before.
QString NoDevInfoName() {
    return QStringLiteral("NoDevInfo") + AppVersionText();
}
QString DetWidthName(int i) {
    return QStringLiteral("lvDet.%1.Width").arg(i);
}
// Must keep producing names that the pattern in ReadServiceColumnWidths matches, or the widths
// saved by WriteLayout would not be found again.
QString ServWidthName(int i) {
    return QStringLiteral("lvServ.%1.Width").arg(i);
}

// The type lists are kept sorted as text, without duplicates, like the lists they fill.
QStringList SortedTypes(QStringList lines) {
    // Text order puts "17" before "4". For example 4, 17, 1, 17 sorts to 1, 17, 17, 4 and leaves
    // as 1, 17, 4.
    lines.sort(Qt::CaseInsensitive);
    QStringList out;
    for (const QString& l : lines) {
        // Sorting has made equal entries neighbours, so comparing with the last kept one finds
        // every duplicate. The empty check comes first because last() needs an element.
        if (out.isEmpty() || out.last().compare(l, Qt::CaseInsensitive) != 0) out.append(l);
    }
    return out;
}

// Stores the value only if the row's member pointer has exactly the type T. A row without a field,
// or with a member of another type, leaves Config unchanged without an error, so the row's type
// and field have to agree in the schema.
template <class T>
void SetField(Config& c, const SettingDef& d, T value) {
    if (auto p = std::get_if<T Config::*>(&d.field)) c.*(*p) = std::move(value);
}

// Counterpart of SetField: gives a pointer into c, valid as long as c lives, or null when the row
// has no field of type T. Write relies on the null to pass over such rows.
template <class T>
const T* GetField(const Config& c, const SettingDef& d) {
    if (auto p = std::get_if<T Config::*>(&d.field)) return &(c.*(*p));
    return nullptr;
}

// Reads values by their schema rows, so name, type, default and writing come from one table.
class Reader {
  public:
    // The schema is built once per Reader and kept as a member, so the row pointers from
    // FindSetting stay valid through each read.
    Reader(SettingsStore& store, SecretStore& secrets, Config& config)
        : store_(store), secrets_(secrets), c_(config), schema_(ConfigSchema()) {}

    void read(const QString& name) {
        // A name that is not in the table is passed over silently, so a misspelt one in the lists
        // of ReadConfiguration shows up only as a field that keeps its initial value.
        if (const SettingDef* d = FindSetting(schema_, name)) read(*d);
    }

    void read(const SettingDef& d) {
        switch (d.type) {
            case SettingType::Boolean:
                // Here and in the other cases d.written travels with the default and tells the
                // store whether a missing value is to be stored with it.
                SetField(c_, d, store_.readBool(d.name, d.defaultValue.toBool(), d.written));
                break;
            case SettingType::Integer:
            case SettingType::Colour:
                SetField(c_, d, store_.readInteger(d.name, d.defaultValue.toInt(), d.written));
                break;
            case SettingType::Text:
                SetField(c_, d, store_.readString(d.name, d.defaultValue.toString(), d.written));
                break;
            case SettingType::Password:
                // The field receives a lazy password, so reading the configuration does not wait
                // for the keyring.
                SetField(c_, d, secrets_.lazyPassword(store_, d.name, d.defaultValue.toString(), d.written));
                break;
            case SettingType::NumberList:
                SetField(c_, d,
                         SortedTypes(store_.readList(d.name, d.defaultValue.toStringList(), d.written)));
                break;
            case SettingType::Date: {
                // The date row has no fixed default. When nothing is stored, the current moment
                // stands in, so a program that has never checked for a version counts as having
                // checked today.
                const double def = d.defaultValue.isValid() ? d.defaultValue.toDouble()
                                                            : DateTimeToDays(QDateTime::currentDateTime());
                SetField(c_, d, store_.readDate(d.name, def, d.written));
                break;
            }
        }
    }

    void readAll(std::initializer_list<const char*> names) {
        for (const char* n : names)
            read(QLatin1String(n));
    }

  private:
    SettingsStore& store_;
    SecretStore& secrets_;
    Config& c_;
    std::vector<SettingDef> schema_;
};

// Mirror of Reader::read: the row's type selects the store call and GetField supplies the value. A
// row without a field writes nothing. A new SettingType needs a case in both places, and one in
// ReadSetting and WriteSetting as well.
void Write(SettingsStore& store, SecretStore& secrets, const Config& c, const SettingDef& d) {
    switch (d.type) {
        case SettingType::Boolean:
            if (const bool* v = GetField<bool>(c, d)) store.writeBool(d.name, *v);
            break;
        case SettingType::Integer:
        case SettingType::Colour:
            if (const int* v = GetField<int>(c, d)) store.writeInteger(d.name, *v);
            break;
        case SettingType::Text:
            if (const QString* v = GetField<QString>(c, d)) store.writeString(d.name, *v);
            break;
        case SettingType::Password:
            if (const LazyPassword* v = GetField<LazyPassword>(c, d))
                secrets.writeChangedPassword(store, d.name, *v);
            break;
        case SettingType::NumberList:
            if (const QStringList* v = GetField<QStringList>(c, d)) store.writeList(d.name, *v);
            break;
        case SettingType::Date:
            if (const double* v = GetField<double>(c, d)) store.writeDate(d.name, *v);
            break;
    }
}

// The list is stored as a count plus numbered entries: with a count of 2 it reads FormatWordsList0
// and FormatWordsList1. Without a count, entries that may still be there are ignored and a count
// of 0 is stored. A missing entry within the count is read with an empty default, so the positions
// of the others hold.
void ReadFormatWords(SettingsStore& store, Config& c) {
    c.FormatWordsList.clear();
    if (!store.contains(kFormatWordsCount)) {
        store.writeInteger(kFormatWordsCount, 0);
        return;
    }
    const int n = store.readInteger(kFormatWordsCount, 0, false);
    for (int i = 0; i < n; ++i)
        c.FormatWordsList.append(store.readString(kFormatWords + QString::number(i), {}, false));
}

// Which columns have a stored width is not known beforehand, so all stored names are searched.
// "lvServ.3.Width" holding 120 becomes lvServWidths[3] = 120. Columns without a stored width get
// no entry, and WriteLayout then writes none for them.
void ReadServiceColumnWidths(SettingsStore& store, Config& c) {
    static const QRegularExpression pattern(QStringLiteral("^lvServ\\.(\\d+)\\.Width$"),
                                            QRegularExpression::CaseInsensitiveOption);
    c.lvServWidths.clear();
    for (const QString& name : store.names()) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch()) continue;
        bool ok = false;
        const int index = m.captured(1).toInt(&ok);
        // The pattern accepts any number of digits, so an index too large for an int ends here.
        if (!ok) continue;
        bool valid = false;
        // Read as text so that an empty or non-numeric value can be told from a real number; such
        // a column is left out instead of getting width 0.
        const int width = store.readString(name, QString(), false).trimmed().toInt(&valid);
        if (valid) c.lvServWidths[index] = width;
    }
}

}  // namespace

// Copies the values into a separate object with standard strings, so later changes to Config do
// not reach options handed out before.
FileSetOptions Config::fileSetOptions() const {
    FileSetOptions o;
    o.Transliteration = Transliteration;
    o.AllowDuplicates = AllowDuplicates;
    o.AllowFastscan = AllowFastscan;
    o.DeleteBackup = DeleteBackup;
    // The type lists are emptied before filling, here and below, so that just the configured types
    // end up in them, whatever a new FileSetOptions starts with.
    o.TVTypes.clear();
    for (const QString& t : TVTypes)
        o.TVTypes.push_back(t.toStdString());
    o.RDTypes.clear();
    for (const QString& t : RDTypes)
        o.RDTypes.push_back(t.toStdString());
    o.PathServices = PathServices.toStdString();
    o.PathUserBouquets = PathUserBouquets.toStdString();
    o.PIDCacheFormat = PIDCacheFormat.toStdString();
    o.AppVersion = AppVersionText().toStdString();
    return o;
}

// A row reads: name, type, default, written when missing, group, field. The defaults that have a
// field repeat the initialisers in Config, such as 526 for ztPanelL.Width, so a change belongs in
// both places. The group also decides about saving: WriteConfiguration takes groups 1, 3, 4, 5 and
// 8 and leaves 6 and 7 alone. The table is built anew on each call, with the version-dependent
// names and the default folders worked out at that time.
std::vector<SettingDef> ConfigSchema() {
    using T = SettingType;
    auto s = [](const char* v) { return QVariant(QString::fromUtf8(v)); };
    auto list = [](std::initializer_list<const char*> v) {
        QStringList l;
        for (const char* x : v)
            l.append(QString::fromUtf8(x));
        return QVariant(l);
    };
    const QVariant yes(true), no(false);
    auto n = [](int v) { return QVariant(v); };
    auto name = [](const char* v) { return QString::fromUtf8(v); };

    return {
        // Receiver connection.
        {name("Profiles Name"), T::Text, s("(Default)"), true, 1, &Config::ProfilesName},
        {name("Dreambox IP Address"), T::Text, s("192.168.0.5"), true, 1, &Config::DBIP},
        {name("Dreambox HTTP Port Number"), T::Text, s("80"), true, 1, &Config::DBHTTPPort},
        {name("Dreambox FTP Port Number"), T::Text, s("21"), true, 1, &Config::DBFTPPort},
        {name("Dreambox Username"), T::Text, s("root"), true, 1, &Config::DBUsername},
        {name("Dreambox Password"), T::Password, QVariant(DefaultReceiverPassword()), true, 1,
         &Config::DBPassword},
        {name("FTP Type Passive"), T::Boolean, yes, true, 1, &Config::FTPPassive},
        {name("SSL"), T::Boolean, no, true, 1, &Config::SSL},
        {name("FTP SSL"), T::Boolean, no, true, 1, &Config::FTPSSL},
        {name("IPV6"), T::Boolean, no, true, 1, &Config::IPV6},
        {name("Path Services"), T::Text, s("/etc/enigma2/"), true, 1, &Config::PathServices},
        {name("Path UserBouquets"), T::Text, s("/etc/enigma2/"), true, 1, &Config::PathUserBouquets},
        {name("Path Satellites"), T::Text, s("/etc/tuxbox/"), true, 1, &Config::PathSatellites},
        {name("Remote Path Picons"), T::Text, s("/media/usb/picons/"), true, 1, &Config::RemotePathPicons},
        {name("Profile Local Path Picons"), T::Text, s(""), true, 1, &Config::ProfilePathPicons},
        {name("Profile Local Path Data"), T::Text, s(""), true, 1, &Config::ProfilePathData},
        {name("Profile PID Cache Format"), T::Text, s("0"), true, 1, &Config::PIDCacheFormat},

        // Folders and programs.
        {name("Local Path Picons"), T::Text, QVariant(DefaultLocalPathPicons()), true, 3,
         &Config::LocalPathPicons},
        {name("Global Path Data"), T::Text, QVariant(DefaultGlobalPathData()), true, 3,
         &Config::GlobalPathData},
        {name("VLCPath"), T::Text, s(""), false, 3, &Config::VLCInstallDir},
        {name("User Telnet Command"), T::Text, s(""), true, 3, &Config::UserTelnetCmd},
        {name("Dreambox Command Prompt"), T::Text, s("~ >"), true, 3, &Config::DreamboxCmdPrompt},
        // Kept by the stream commands.
        {name("Local Path Snapshots"), T::Text, s(""), false, 3, &Config::LocalPathSnapshots},
        {name("LastUsedDirectory"), T::Text, s(""), false, 3, &Config::Dir},
        // Kept by the user bouquet import (absent until its first folder choice).
        {name("User Bouquet Directory"), T::Text, s(""), false, 3, {}},
        {name("Language"), T::Text, s("English"), true, 3, &Config::Language},

        // Switches.
        {name("QuickFTP Enabled"), T::Boolean, no, true, 4, &Config::QuickFTPEnabled},
        {name("Toolbar Enabled"), T::Boolean, yes, true, 4, &Config::ToolbarEnabled},
        {name("Statusbar Enabled"), T::Boolean, yes, true, 4, &Config::StatusbarEnabled},
        {name("DeleteBackup"), T::Boolean, no, true, 4, &Config::DeleteBackup},
        {name("Transliteration"), T::Boolean, no, true, 4, &Config::Transliteration},
        {name("OldStyleSelDir"), T::Boolean, no, true, 4, &Config::OldStyleSelDir},
        {name("EnableVLC"), T::Boolean, no, true, 4, &Config::VLCActive},
        {name("ConfirmBeforeDelete"), T::Boolean, yes, true, 4, &Config::ConfirmDelete},
        {name("ConfirmBeforeSort"), T::Boolean, yes, true, 4, &Config::ConfirmSort},
        {name("PiconActivate"), T::Boolean, no, true, 4, &Config::PiconActivate},
        {name("ShowResultMessages"), T::Boolean, yes, true, 4, &Config::ShowResultMsg},
        {name("AutoloadAtStart"), T::Boolean, no, true, 4, &Config::Autoload},
        {name("Enable ZAP function"), T::Boolean, no, true, 4, &Config::EnableZAP},
        {name("ZAP Streaming"), T::Boolean, no, true, 4, &Config::ZAPToServiceStream},
        {name("Disable ZAP Error Checking"), T::Boolean, no, true, 4, &Config::ZAPNoErrorCheck},
        {name("QuickFTP Reload"), T::Boolean, yes, true, 4, &Config::QuickFTPReload},
        {name("QuickFTP Reboot"), T::Boolean, no, true, 4, &Config::QuickFTPReboot},
        {name("QuickFTP Custom Command"), T::Boolean, no, true, 4, &Config::QuickFTPCustomCmd},
        {name("QuickFTP Nothing"), T::Boolean, no, true, 4, &Config::QuickFTPNothing},
        {name("Save TV and Radio Checkbox"), T::Boolean, no, true, 4, &Config::SaveTVRadio},
        {name("AllowDuplicates"), T::Boolean, no, true, 4, &Config::AllowDuplicates},
        {name("AllowFastscan"), T::Boolean, no, true, 4, &Config::AllowFastscan},
        {name("Show Reboot Option"), T::Boolean, no, true, 4, &Config::ShowReboot},
        {name("SortUseServicename"), T::Boolean, yes, true, 4, &Config::SortUseService},
        {name("Show Details Hint"), T::Boolean, yes, true, 4, &Config::ShowDetHint},
        {name("Show Active Service"), T::Boolean, no, true, 4, &Config::ShowActiveService},
        {name("Show Signal Strength"), T::Boolean, no, true, 4, &Config::ShowSignalStrength},
        {name("NewSatXMLBottom"), T::Boolean, no, true, 4, &Config::NewSatXMLBottom},
        {name("NoSearchInfo"), T::Boolean, no, true, 4, &Config::NoSearchInfo},
        {NoDevInfoName(), T::Boolean, no, true, 4, &Config::NoDevInfo},
        {name("HidePassword"), T::Boolean, yes, true, 4, &Config::HidePassword},
        // Asked at the first start instead of written.
        {name("AutoCheckVersion"), T::Boolean, no, false, 4, &Config::AutoCheckVersion},

        // Numbers, colours and lists.
        {name("MainRowColor"), T::Colour, n(15461355), true, 5, &Config::RowColor},
        {name("PiconBackColor"), T::Colour, n(16777215), true, 5, &Config::PiconBackColor},
        {name("PiconDim"), T::Integer, n(3), true, 5, &Config::PiconDim},
        {name("SnapshotFormat"), T::Integer, n(0), true, 5, &Config::VLCSnapshotFormat},
        // Kept by the stream commands.
        {name("DeinterlaceMode"), T::Text, s(""), false, 5, {}},
        {name("ZAP Key"), T::Integer, n(26), true, 5, &Config::ZAPKey},
        {name("Font Size"), T::Integer, n(9), true, 5, &Config::FontSize},
        {name("AutoCheckDays"), T::Integer, n(0), true, 5, &Config::AutoCheckDays},
        {kTVRadioSelection, T::Integer, n(0), true, 5, &Config::TVRadioSelection},
        {kFormatWordsCount, T::Integer, n(0), true, 5, {}},
        {name("TVServiceTypes"), T::NumberList, list({"1", "17", "22", "25", "4"}), true, 5,
         &Config::TVTypes},
        {name("RDServiceTypes"), T::NumberList, list({"10", "2"}), true, 5, &Config::RDTypes},

        // Version check: the running version is written at every start.
        {kLastVersionChecked, T::Text, QVariant(AppVersionText()), true, 6, {}},
        {name("AutoCheckLastDate"), T::Date, QVariant(), false, 6, &Config::AutoCheckLastDate},
        {name("Skip new version"), T::Integer, n(0), false, 6, {}},
        {name("Skip new version String"), T::Text, s(""), false, 6, {}},

        {ReleaseNotesMarkerName(), T::Integer, QVariant(), false, 6, {}},

        // Skins: the name is written at the first start, the colour change only by the skins menu
        // and the options dialog.
        {name("Skinv6"), T::Text, s("GPlus"), true, 8, &Config::Skin},
        {name("SkinHue"), T::Integer, n(0), false, 8, &Config::SkinHue},
        {name("SkinSaturation"), T::Integer, n(0), false, 8, &Config::SkinSaturation},
        {name("SkinBrightness"), T::Integer, n(0), false, 8, &Config::SkinBrightness},
        // The language-file editor's folders, read and written by the editor (empty = the program's data).
        {name("LanguageTool/Language files directory"), T::Text, s(""), false, 8, {}},
        {name("LanguageTool/Last scanned directory"), T::Text, s(""), false, 8, {}},

        // Window layout.
        {name("ztPanelL.Width"), T::Integer, n(526), false, 7, &Config::ztPanelLWidth},
        {name("ztPanelRRR.Width"), T::Integer, n(182), false, 7, &Config::ztPanelRRRWidth},
        {name("ztPanelRL.Width"), T::Integer, n(305), false, 7, &Config::ztPanelRLWidth},
        {name("ztPanelRRU.Height"), T::Integer, n(200), false, 7, &Config::ztPanelRRUHeight},
        {name("FormMain.Top"), T::Integer, n(200), false, 7, &Config::FormMainTop},
        {name("FormMain.Left"), T::Integer, n(300), false, 7, &Config::FormMainLeft},
        {name("FormMain.Height"), T::Integer, n(567), false, 7, &Config::FormMainHeight},
        {name("FormMain.Width"), T::Integer, n(907), false, 7, &Config::FormMainWidth},
        {name("WindowMaximized"), T::Boolean, no, false, 7, &Config::WindowMaximized},
        {DetWidthName(0), T::Integer, n(kDetWidths[0]), false, 7, {}},
        {DetWidthName(1), T::Integer, n(kDetWidths[1]), false, 7, {}},
        {DetWidthName(2), T::Integer, n(kDetWidths[2]), false, 7, {}},
        {DetWidthName(3), T::Integer, n(kDetWidths[3]), false, 7, {}},
        // The comparison dialog's place and size, read and written by the dialog itself.
        {name("FormCompareSet.Top"), T::Integer, QVariant(), false, 7, {}},
        {name("FormCompareSet.Left"), T::Integer, QVariant(), false, 7, {}},
        {name("FormCompareSet.Height"), T::Integer, n(600), false, 7, {}},
        {name("FormCompareSet.Width"), T::Integer, n(1000), false, 7, {}},
    };
}

// The result points into the vector passed in, so the caller must keep that vector alive and
// unchanged while using it. Calling this with a temporary ConfigSchema() would leave the pointer
// dangling, which is why the callers hold the schema in a variable.
const SettingDef* FindSetting(const std::vector<SettingDef>& schema, const QString& name) {
    for (const SettingDef& d : schema) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
    }
    return nullptr;
}

void ReadConfiguration(SettingsStore& store, SecretStore& secrets, Config& c) {
    ReadConfiguration(store, secrets, c, SettingsStore::PredecessorPath());
}

void ReadConfiguration(SettingsStore& store, SecretStore& secrets, Config& c,
                       const QString& predecessorPath) {
    Reader r(store, secrets, c);
    // The language comes first: the main window is translated as it is created.
    r.read(QStringLiteral("Language"));

    r.readAll({"QuickFTP Enabled", "Toolbar Enabled", "Statusbar Enabled"});
    r.readAll({"ztPanelL.Width", "ztPanelRRR.Width", "ztPanelRL.Width", "ztPanelRRU.Height", "FormMain.Top",
               "FormMain.Left", "FormMain.Height", "FormMain.Width", "WindowMaximized"});

    // Has to come before the stored profiles are counted below: profiles taken over here keep the
    // default one from being created.
    if (!store.contains(QStringLiteral("Profiles"))) MigrateProfiles(store, secrets, predecessorPath);

    r.readAll({"MainRowColor", "PiconBackColor"});
    ReadServiceColumnWidths(store, c);
    // The lvDet rows of the schema have no field, so Reader could not fill this array. The last
    // argument is false because layout defaults are not to be stored.
    for (int i = 0; i < 4; ++i)
        c.lvDetWidths[static_cast<size_t>(i)] =
            store.readInteger(DetWidthName(i), kDetWidths[static_cast<size_t>(i)], false);

    r.readAll({"DeleteBackup", "Transliteration", "OldStyleSelDir", "EnableVLC", "ConfirmBeforeDelete",
               "ConfirmBeforeSort", "PiconActivate", "PiconDim", "SnapshotFormat", "ShowResultMessages",
               "AutoloadAtStart", "Enable ZAP function", "ZAP Streaming", "ZAP Key", "Font Size"});
    r.read(QStringLiteral("Disable ZAP Error Checking"));
    r.readAll({"Dreambox IP Address", "Dreambox HTTP Port Number", "Dreambox FTP Port Number",
               "Dreambox Username", "Dreambox Password", "FTP Type Passive", "SSL", "FTP SSL", "IPV6",
               "Path Services", "Path UserBouquets", "Path Satellites", "Remote Path Picons",
               "Profile Local Path Picons", "Profile Local Path Data", "Profile PID Cache Format"});
    // The two fingerprints are not rows of the schema, so they are read directly, and
    // WriteConfiguration does not write them. A missing one gives an empty text and is not created
    // in the store.
    c.FTPTLSFingerprint = store.readString(QStringLiteral("FTP TLS Fingerprint"), QString(), false);
    c.WebTLSFingerprint = store.readString(QStringLiteral("Web TLS Fingerprint"), QString(), false);
    r.readAll({"Local Path Picons", "Global Path Data", "VLCPath", "Local Path Snapshots"});

    const QString profilesName = QStringLiteral("Profiles Name");
    // Comes after the connection values, password and fingerprints, because CurrentProfile builds
    // the first stored profile from c. In an empty store the count is 0, so profile 0 is written
    // and "Profiles" becomes 1. A store with three profiles but no current name only gets the
    // name.
    if (!store.contains(profilesName)) {
        c.ProfilesName = QStringLiteral("(Default)");
        store.writeString(profilesName, c.ProfilesName);
        // The first stored profile is made from the current values, but never over profiles that
        // exist already (taken over from the predecessor, or a file that lost only this value).
        if (StoredProfileCount(store) == 0) {
            WriteStoredProfile(store, secrets, 0, CurrentProfile(c));
            store.writeInteger(QStringLiteral("Profiles"), 1);
        }
    } else {
        r.read(profilesName);
    }

    r.readAll({"User Telnet Command", "Dreambox Command Prompt", "QuickFTP Reload", "QuickFTP Reboot",
               "QuickFTP Custom Command", "QuickFTP Nothing"});

    r.read(QStringLiteral("Save TV and Radio Checkbox"));
    // Needs SaveTVRadio from the line before. With the switch off, a choice kept from earlier is
    // overwritten with 0, so it does not come back when the switch is turned on later.
    if (c.SaveTVRadio) {
        r.read(kTVRadioSelection);
    } else {
        c.TVRadioSelection = 0;
        store.writeInteger(kTVRadioSelection, 0);
    }

    r.readAll({"AllowDuplicates", "AllowFastscan", "Show Reboot Option", "SortUseServicename",
               "Show Details Hint", "Show Active Service", "Show Signal Strength"});

    // A newer program asks the version-check question again.
    const QString version = AppVersionText();
    // Must run before the running version is stored below, or the comparison would be between
    // equal versions. Removing the old answer makes the following check report it as missing,
    // which turns checking off in c and leaves the question to be asked. An equal or newer stored
    // version keeps the answer.
    if (CompareVersions(store.readString(kLastVersionChecked, QString(), false), version) < 0) {
        store.remove(kAutoCheckVersion);
    }
    store.writeString(kLastVersionChecked, version);
    c.AutoCheckVersionMissing = !store.contains(kAutoCheckVersion);
    if (c.AutoCheckVersionMissing) {
        c.AutoCheckVersion = false;
    } else {
        r.read(kAutoCheckVersion);
    }

    r.readAll({"AutoCheckDays", "NewSatXMLBottom", "NoSearchInfo"});
    r.read(NoDevInfoName());

    ReadFormatWords(store, c);
    r.readAll({"TVServiceTypes", "RDServiceTypes"});

    // Depends on Autoload, read further up. Without autoloading Dir stays empty, while the stored
    // LastUsedDirectory is left as it is.
    c.Dir = c.Autoload && store.contains(kLastUsedDirectory)
                ? store.readString(kLastUsedDirectory, QString(), false)
                : QString();
    r.read(QStringLiteral("HidePassword"));
    r.read(QStringLiteral("AutoCheckLastDate"));
    r.readAll({"Skinv6", "SkinHue", "SkinSaturation", "SkinBrightness"});
    // Reading may have stored defaults, the version and a first profile, so it ends with a sync
    // just as the full write does.
    store.sync();
}

// ReadConfiguration reads the same four values again later, so nothing is lost by calling this
// first. The secrets are here only because Reader's constructor takes them; none of the four rows
// is a password.
void ReadSkinSettings(SettingsStore& store, SecretStore& secrets, Config& c) {
    Reader r(store, secrets, c);
    r.readAll({"Skinv6", "SkinHue", "SkinSaturation", "SkinBrightness"});
    store.sync();
}

void WriteConfiguration(SettingsStore& store, SecretStore& secrets, const Config& c) {
    for (const SettingDef& d : ConfigSchema()) {
        // Leaves out group 6, the version check, and group 7, the window layout, which WriteLayout
        // saves. A row in a new group is not saved until its number is added here.
        if (d.group != 1 && d.group != 3 && d.group != 4 && d.group != 5 && d.group != 8) continue;
        // Such rows have no value in Config; their stored value belongs to other code or, for the
        // format word count, is handled after the loop.
        if (std::holds_alternative<std::monostate>(d.field)) continue;
        // Owned by the open command, the window's close and the first-start question.
        if (d.name == kLastUsedDirectory || d.name == kTVRadioSelection) continue;
        // While the question is unanswered, storing the false held in c would look like an answer,
        // and the next start would no longer ask.
        if (d.name == kAutoCheckVersion && c.AutoCheckVersionMissing) continue;
        Write(store, secrets, c, d);
    }
    // The old count has to be read before the new one replaces it, since it tells which entries
    // are left over. With 5 words before and 3 now, entries 0 to 2 are written, 3 and 4 removed,
    // and the count becomes 3.
    const int before = store.readInteger(kFormatWordsCount, 0, false);
    const int n = static_cast<int>(c.FormatWordsList.size());
    for (int i = 0; i < n; ++i)
        store.writeString(kFormatWords + QString::number(i), c.FormatWordsList[i]);
    for (int i = n; i < before; ++i)
        store.remove(kFormatWords + QString::number(i));
    store.writeInteger(kFormatWordsCount, n);
    store.sync();
}

// None of the exclusions in WriteConfiguration apply here: naming "LastUsedDirectory" stores
// c.Dir, and "AutoCheckVersion" is written even while its question is open. There is also no sync
// at the end, unlike in WriteConfiguration and WriteLayout.
void WriteSettings(SettingsStore& store, SecretStore& secrets, const Config& c, const QStringList& names) {
    const std::vector<SettingDef> schema = ConfigSchema();
    for (const QString& name : names) {
        if (const SettingDef* d = FindSetting(schema, name)) Write(store, secrets, c, *d);
    }
}

void WriteLayout(SettingsStore& store, const Config& c) {
    store.writeBool(QStringLiteral("WindowMaximized"), c.WindowMaximized);
    // A maximised window leaves the stored position and size alone, so those of the last normal
    // window remain for when it is restored.
    if (!c.WindowMaximized) {
        store.writeInteger(QStringLiteral("FormMain.Top"), c.FormMainTop);
        store.writeInteger(QStringLiteral("FormMain.Left"), c.FormMainLeft);
        store.writeInteger(QStringLiteral("FormMain.Width"), c.FormMainWidth);
        store.writeInteger(QStringLiteral("FormMain.Height"), c.FormMainHeight);
    }
    store.writeInteger(QStringLiteral("ztPanelRRR.Width"), c.ztPanelRRRWidth);
    store.writeInteger(QStringLiteral("ztPanelRRU.Height"), c.ztPanelRRUHeight);
    store.writeInteger(QStringLiteral("ztPanelRL.Width"), c.ztPanelRLWidth);
    store.writeInteger(QStringLiteral("ztPanelL.Width"), c.ztPanelLWidth);
    for (const auto& [index, width] : c.lvServWidths)
        store.writeInteger(ServWidthName(index), width);
    for (int i = 0; i < 4; ++i)
        store.writeInteger(DetWidthName(i), c.lvDetWidths[static_cast<size_t>(i)]);
    // With the switch off, the choice is not saved; ReadConfiguration stores 0 for it at the next
    // start.
    if (c.SaveTVRadio) store.writeInteger(kTVRadioSelection, c.TVRadioSelection);
    store.sync();
}

QVariant ReadSetting(SettingsStore& store, const QString& name) {
    const std::vector<SettingDef> schema = ConfigSchema();
    const SettingDef* d = FindSetting(schema, name);
    // An optional value that was never stored gives an invalid QVariant, even if its row has a
    // default: a missing "FormCompareSet.Width" yields none, not 1000. The caller can thus tell
    // "never saved" from a real value. A missing "Font Size", whose row is marked as written,
    // yields 9.
    if (!d || (!d->written && !store.contains(d->name))) return {};
    switch (d->type) {
        case SettingType::Boolean:
            return store.readBool(d->name, d->defaultValue.toBool(), d->written);
        case SettingType::Integer:
        case SettingType::Colour:
            return store.readInteger(d->name, d->defaultValue.toInt(), d->written);
        case SettingType::Text:
            return store.readString(d->name, d->defaultValue.toString(), d->written);
        // Passwords, lists and dates are not available this way and read as none even when stored;
        // WriteSetting ignores them likewise.
        case SettingType::Password:
        case SettingType::NumberList:
        case SettingType::Date:
            break;
    }
    return {};
}

// Changes the store only. For a row that also has a field, Config keeps its old value, and a later
// WriteConfiguration may write that back over this one. The value is converted by QVariant, so
// text that is not a number is stored as 0 in an integer row. No sync is done here.
void WriteSetting(SettingsStore& store, const QString& name, const QVariant& value) {
    const std::vector<SettingDef> schema = ConfigSchema();
    const SettingDef* d = FindSetting(schema, name);
    if (!d) return;
    switch (d->type) {
        case SettingType::Boolean:
            store.writeBool(d->name, value.toBool());
            break;
        case SettingType::Integer:
        case SettingType::Colour:
            store.writeInteger(d->name, value.toInt());
            break;
        case SettingType::Text:
            store.writeString(d->name, value.toString());
            break;
        case SettingType::Password:
        case SettingType::NumberList:
        case SettingType::Date:
            break;
    }
}

void SetAutoCheckVersion(SettingsStore& store, Config& config, bool check) {
    config.AutoCheckVersion = check;
    // Clearing the flag also lets WriteConfiguration save the switch again, which it skips while
    // the answer is missing.
    config.AutoCheckVersionMissing = false;
    store.writeBool(kAutoCheckVersion, check);
    store.sync();
}

// As the version is part of the name, a new version has a marker of its own that starts out
// missing. The schema row uses this function too, so ReadSetting and WriteSetting find it by the
// same text.
QString ReleaseNotesMarkerName() {
    return QStringLiteral("First time ") + AppVersionText();
}

bool UpdateCheckDue(const Config& config, const QDateTime& now) {
    if (!config.AutoCheckVersion) return false;
    // Rounding both dates down counts changes of date, not spans of 24 hours: a check at 45000.9
    // followed by a start at 45001.1 gives 1 day, though only 0.2 passed. With AutoCheckDays at 0
    // a second start on the same day is due as well. A last check dated in the future gives a
    // negative number, which is not due for settings of 0 or more.
    const double days = std::floor(DateTimeToDays(now)) - std::floor(config.AutoCheckLastDate);
    return days >= config.AutoCheckDays;
}

}  // namespace kestrova
