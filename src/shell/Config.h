#pragma once
// The configuration fields of the main window, the table of their stored values, and the reading
// and writing of them.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <map>
#include <variant>
#include <vector>

#include "Options.h"
#include "Profiles.h"

class QDateTime;

namespace kestrova {

class SettingsStore;
class SecretStore;

// The factory password of the receiver (a build setting).
QString DefaultReceiverPassword();
QString DefaultLocalPathPicons();
QString DefaultGlobalPathData();

struct Config {
    // Receiver connection: the current profile.
    QString ProfilesName = QStringLiteral("(Default)");
    QString DBIP = QStringLiteral("192.168.0.5");
    QString DBHTTPPort = QStringLiteral("80");
    QString DBFTPPort = QStringLiteral("21");
    QString DBUsername = QStringLiteral("root");
    // Asks the keyring at its first use, not at start.
    LazyPassword DBPassword = DefaultReceiverPassword();
    bool FTPPassive = true;
    bool SSL = false;
    bool FTPSSL = false;
    bool IPV6 = false;
    QString PathServices = QStringLiteral("/etc/enigma2/");
    QString PathUserBouquets = QStringLiteral("/etc/enigma2/");
    QString PathSatellites = QStringLiteral("/etc/tuxbox/");
    QString RemotePathPicons = QStringLiteral("/media/usb/picons/");
    QString ProfilePathPicons;
    QString ProfilePathData;
    QString PIDCacheFormat = QStringLiteral("0");
    // The trusted FTP TLS certificate of the current profile ("FTP TLS Fingerprint", kept only
    // when set; see ReceiverProfile::prFTPTLSFingerprint).
    QString FTPTLSFingerprint;
    // Its web interface's ("Web TLS Fingerprint"; see ReceiverProfile::prWebTLSFingerprint).
    QString WebTLSFingerprint;

    // Folders and programs.
    QString LocalPathPicons = DefaultLocalPathPicons();
    QString GlobalPathData = DefaultGlobalPathData();
    QString VLCInstallDir;
    // Empty: snapshots go to the user's pictures folder.
    QString LocalPathSnapshots;
    QString UserTelnetCmd;
    QString DreamboxCmdPrompt = QStringLiteral("~ >");
    QString Language = QStringLiteral("English");

    // Switches.
    bool QuickFTPEnabled = false;
    bool ToolbarEnabled = true;
    bool StatusbarEnabled = true;
    bool DeleteBackup = false;
    bool Transliteration = false;
    bool OldStyleSelDir = false;
    bool VLCActive = false;
    bool ConfirmDelete = true;
    bool ConfirmSort = true;
    bool PiconActivate = false;
    bool ShowResultMsg = true;
    bool Autoload = false;
    bool EnableZAP = false;
    bool ZAPToServiceStream = false;
    bool ZAPNoErrorCheck = false;
    bool QuickFTPReload = true;
    bool QuickFTPReboot = false;
    bool QuickFTPCustomCmd = false;
    bool QuickFTPNothing = false;
    bool SaveTVRadio = false;
    bool AllowDuplicates = false;
    bool AllowFastscan = false;
    bool ShowReboot = false;
    bool SortUseService = true;
    bool ShowDetHint = true;
    bool ShowActiveService = false;
    bool ShowSignalStrength = false;
    bool NewSatXMLBottom = false;
    bool NoSearchInfo = false;
    bool NoDevInfo = false;
    bool HidePassword = true;
    bool AutoCheckVersion = false;
    // Not stored: "AutoCheckVersion" was missing, so the first-start question is due (then
    // SetAutoCheckVersion with the answer).
    bool AutoCheckVersionMissing = false;

    // Numbers, colours and lists. Colours are stored as 0x00BBGGRR.
    int RowColor = 15461355;
    int PiconBackColor = 16777215;
    int PiconDim = 3;
    int VLCSnapshotFormat = 0;
    int ZAPKey = 26;
    int FontSize = 9;
    int AutoCheckDays = 0;
    // The index of the TV/radio filter choice.
    int TVRadioSelection = 0;
    QStringList FormatWordsList;
    // Sorted as text, no duplicates.
    QStringList TVTypes{QStringLiteral("1"), QStringLiteral("17"), QStringLiteral("22"), QStringLiteral("25"),
                        QStringLiteral("4")};
    QStringList RDTypes{QStringLiteral("10"), QStringLiteral("2")};

    // Version check: the date of the last check (days since 30 December 1899); today when never checked.
    double AutoCheckLastDate = 0;

    // Skin: its name ("off" = the platform's own look) and the colour change applied to it (0 = none).
    QString Skin = QStringLiteral("GPlus");
    int SkinHue = 0;
    int SkinSaturation = 0;
    int SkinBrightness = 0;

    // Window layout (read at start, written at close; never written as defaults).
    int ztPanelLWidth = 526;
    int ztPanelRRRWidth = 182;
    int ztPanelRLWidth = 305;
    int ztPanelRRUHeight = 200;
    int FormMainTop = 200;
    int FormMainLeft = 300;
    int FormMainHeight = 567;
    int FormMainWidth = 907;
    bool WindowMaximized = false;
    // "lvServ." + index + ".Width" for each column that has a stored width.
    std::map<int, int> lvServWidths;
    std::array<int, 4> lvDetWidths{38, 160, 40, 46};

    // The data folder chosen by the configuration: "LastUsedDirectory" when autoloading, else empty;
    // the profile switch sets it to the profile's data folder or the global one.
    QString Dir;

    // The values the file-set readers and writers need.
    FileSetOptions fileSetOptions() const;
};

enum class SettingType { Boolean, Integer, Colour, Text, Password, NumberList, Date };

using ConfigField = std::variant<std::monostate, bool Config::*, int Config::*, QString Config::*,
                                 QStringList Config::*, double Config::*, LazyPassword Config::*>;

// One stored value of the configuration.
struct SettingDef {
    QString name;
    SettingType type;
    // bool, int, QString or QStringList; invalid where there is none ("AutoCheckLastDate": today).
    QVariant defaultValue;
    // Written with its default when missing at the first read.
    bool written;
    // 1 connection, 3 folders, 4 switches, 5 numbers and lists, 6 version check, 7 window layout,
    // 8 values of other dialogs (skins, the language-file editor).
    int group;
    // The field it fills; none for values read by their own dialogs or kept only in the file.
    ConfigField field;
};

// Every value with a fixed name ("NoDevInfo" carries this build's version), in reading order within
// each group. Stored profiles ("Profiles …" + index), "FormatWordsList" + index and "lvServ." + index
// + ".Width" have names built at run time and are not rows of it.
std::vector<SettingDef> ConfigSchema();
// The row of that name (compared without regard to case), or null.
const SettingDef* FindSetting(const std::vector<SettingDef>& schema, const QString& name);

// Reads the whole configuration in the start-up order, writes the default of every missing option,
// takes over the predecessor's receiver profiles once (when "Profiles" is missing), creates the first
// stored profile, and handles the version change of "AutoCheckVersion". Does not ask the first-start
// question: see Config::AutoCheckVersionMissing.
void ReadConfiguration(SettingsStore& store, SecretStore& secrets, Config& config,
                       const QString& predecessorPath);
void ReadConfiguration(SettingsStore& store, SecretStore& secrets, Config& config);

// Reads the skin values alone (the splash applies the skin before the rest of the configuration is
// read); a missing "Skinv6" is written with its default.
void ReadSkinSettings(SettingsStore& store, SecretStore& secrets, Config& config);

// Writes every option the options dialog edits: connection, folders, switches, numbers, colours,
// lists and the skin (not the window layout, the stored profiles or "LastUsedDirectory").
void WriteConfiguration(SettingsStore& store, SecretStore& secrets, const Config& config);

// Writes the named values of the table (any spelling) from their fields, in the order given; names
// without a field are skipped.
void WriteSettings(SettingsStore& store, SecretStore& secrets, const Config& config,
                   const QStringList& names);

// One value of the table that is kept apart from the configuration's fields, by its row's type:
// the stored value, else the row's default when the row is written at a first read, else none.
// A name the table does not have reads as none and is not written.
QVariant ReadSetting(SettingsStore& store, const QString& name);
void WriteSetting(SettingsStore& store, const QString& name, const QVariant& value);

// What the main window writes when it closes: window position and size (or maximised), the panel
// sizes, the list column widths, and the TV/radio filter choice when "Save TV and Radio Checkbox" is on.
void WriteLayout(SettingsStore& store, const Config& config);

// Stores the answer to the first-start question.
void SetAutoCheckVersion(SettingsStore& store, Config& config, bool check);

// The release-notes marker "First time " + program version.
QString ReleaseNotesMarkerName();

// The version check is due: AutoCheckVersion is on and at least AutoCheckDays whole days passed since
// the last check.
bool UpdateCheckDue(const Config& config, const QDateTime& now);

}  // namespace kestrova
