#pragma once
// The options dialog without its widgets: what it shows, the checks of its fields, its default
// buttons, and how Save maps what it holds onto the configuration fields and the settings file.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "Config.h"
#include "Profiles.h"

namespace kestrova {

class SettingsStore;
class SecretStore;

// The host name the address hint and the address error give as an example.
inline constexpr const char* kExampleHostName = "dreambox.lan";

// Messages (translation keys) of the field checks and of Save.
inline constexpr const char* kHTTPPortMessage = "HTTP Port must be a numeric value (default is 80)";
inline constexpr const char* kFTPPortMessage = "FTP Port must be a numeric value (default is 21)";
inline constexpr const char* kBlankFieldMessage = "All fields must be filled";
// Followed by the example host name and kAddressMessageEnd.
inline constexpr const char* kAddressMessage =
    "The IP Address must be a valid IP address like~192.168.0.5 or ";
inline constexpr const char* kAddressMessageEnd = " etc.";
inline constexpr const char* kZAPWithoutAddressMessage =
    "If you want to enable the ZAP function, you must enter the IP address of the Dreambox!";

// What the dialog holds while it is shown.
struct OptionsForm {
    // Every configuration field the dialog edits; the connection fields (DBIP … PIDCacheFormat,
    // ProfilesName, FTPTLSFingerprint, WebTLSFingerprint) are the edits of the "Profiles" page.
    Config values;
    // The three memos as typed, one entry a line.
    QString wordList;
    QString tvTypes;
    QString rdTypes;
    // The skin track bars ("SkinHue", "SkinSaturation", "SkinBrightness").
    int skinHue = 0;
    int skinSaturation = 0;
    int skinBrightness = 0;
};

// The fields the dialog's showing fills: switches, numbers, colours, the Quick FTP choice and the
// skin values from the settings file (so a choice that took effect at once and was cancelled shows
// what is stored), the connection, folders, commands and lists from the configuration fields.
OptionsForm LoadOptionsForm(SettingsStore& store, const Config& fields);

// --- checks --------------------------------------------------------------------------------------

// The fields with checks, in the order Save checks them.
enum class OptionsField {
    Address,
    HTTPPort,
    FTPPort,
    Username,
    PathServices,
    PathUserBouquets,
    PathSatellites,
    ProfileName,
};

// Four dot-separated decimal numbers of 1 to 3 digits, each at most 255.
bool IsIPv4Address(const QString& text);
// An IPv6 address a canonical form can be made of (scope ids allowed).
bool IsIPv6Address(const QString& text);
// The address check on leaving the field: a text with ":" must be an IPv6 address; a text holding
// four dot-separated numbers must be an IPv4 address; any other text must not be blank.
bool IsValidAddressText(const QString& text);
// A port: decimal 1 to 65535, blanks around it allowed.
bool IsValidPortText(const QString& text);

// Every checked field, in that order.
inline constexpr OptionsField kCheckedFields[] = {
    OptionsField::Address,        OptionsField::HTTPPort,     OptionsField::FTPPort,
    OptionsField::Username,       OptionsField::PathServices, OptionsField::PathUserBouquets,
    OptionsField::PathSatellites, OptionsField::ProfileName,
};
// The rule of one field: the address rule, the port rule, or not blank.
bool FieldPasses(OptionsField field, const Config& values);
// The first failed rule among the checked fields, in their fixed order.
std::optional<OptionsField> FirstFailedCheck(const Config& values);
// The message of a failed field (the address message still needs the example host and its end).
const char* CheckMessage(OptionsField field);

// How the IPv6 switch follows the address: enabled for a non-empty address; ticked and fixed for an
// IPv6 address, unticked and fixed for an IPv4 address.
struct IPv6SwitchState {
    bool enabled = false;
    std::optional<bool> checked;
};
IPv6SwitchState IPv6SwitchFor(const QString& address);

// The HTTP port after a click on "SSL/TLS": only the standard ports swap (80 <-> 443); any other
// port is kept.
QString PortAfterSSLClick(const QString& port, bool ssl);

// --- defaults ------------------------------------------------------------------------------------

// "Reset all TCP/IP options to defaults".
void ResetConnectionDefaults(Config& values);

enum class ReceiverKind { Satellite, Cable, Terrestrial, Enigma2 };
struct ReceiverPathDefaults {
    QString services, userBouquets, satellites;
    // The settings version the button asks for; 0 for none.
    int version = 0;
};
ReceiverPathDefaults PathDefaultsFor(ReceiverKind kind);
// Whether the button marks the loaded set changed.
bool PathDefaultsMarkChanged(ReceiverKind kind, int settingsVersion, bool hasServices);

// "Reset all general options to defaults".
void ResetGeneralDefaults(Config& values);

QString DefaultTVTypesText();
QString DefaultRDTypesText();
// "Add special services": appends 130, 133 and 211 unless a line already reads 211.
QString AddSpecialServices(const QString& tvTypes);

// "Reset width of mainscreen lists to defaults": the services list's column widths.
std::array<int, 24> DefaultServiceColumnWidths(int settingsVersion);

// --- save ----------------------------------------------------------------------------------------

// Receiver folders as stored: trimmed, with a leading and a trailing "/"; empty ones take the
// Enigma2 defaults. The picon folder: "/" means the default folder, empty stays empty.
void NormalizeReceiverFolders(ReceiverProfile& profile);
void NormalizeReceiverFolders(Config& values);

// The word list as stored: the lines that are not blank, in order.
QStringList WordListLines(const QString& memo);
// The memo's lines trimmed, as the type list value keeps them (empty lines included).
QStringList TrimmedLines(const QString& memo);
// A type list field: sorted as text, without empty lines or duplicates.
QStringList TypeListField(const QString& memo);

// Save without the stored profiles: every edited value into its field of `fields` and into the
// settings file, the connection values included (the password into the keyring).
void SaveOptions(SettingsStore& store, SecretStore& secrets, const OptionsForm& form, Config& fields);

}  // namespace kestrova
