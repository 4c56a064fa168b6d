/*
 * Moves the options between the configuration, the settings file and an editable form, and holds
 * the rules for what may be typed there. Loading starts from the configuration fields and then
 * overlays the switches, numbers and colours found in the settings store. The checks and the
 * default functions work only on the values handed to them and write nothing to the store. Saving
 * normalizes a copy of the form, copies it into the live configuration, and only then writes the
 * settings from that configuration, so this order matters.
 */
#include "OptionsModel.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <algorithm>

#include "Numbers.h"
#include "Secrets.h"
#include "SettingsStore.h"

namespace kestrova {

namespace {

// Loading and saving share these three keys. The skin values have no configuration field, so they
// travel in the form and go to the store directly.
const QString kSkinHue = QStringLiteral("SkinHue");
const QString kSkinSaturation = QStringLiteral("SkinSaturation");
const QString kSkinBrightness = QStringLiteral("SkinBrightness");

// Blanks and control characters off both ends, as the receiver-side texts are compared.
QString TrimBlanks(const QString& s) {
    // The range [b, e) shrinks from both ends. For a text of blanks alone the first loop stops at
    // b == e, the second does not run, and the result is empty. Blanks inside the text stay.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// Splits a memo at any of the three line-end styles. "1\r\n4\r\n" becomes "1\n4\n", splits into
// "1", "4" and "", and yields "1" and "4". An empty memo yields no lines; empty lines in the
// middle are kept.
QStringList Lines(const QString& memo) {
    QString text = memo;
    // The pair must be replaced before the single carriage return, or each "\r\n" would turn into
    // two line ends and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end closes the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Values the showing reads from the settings file; a missing one shows its table default.
class StoredValues {
  public:
    // Keeps a reference to the store, so the store must outlive this object. The schema is fetched
    // once here and serves every lookup of one load.
    explicit StoredValues(SettingsStore& store) : store_(store), schema_(ConfigSchema()) {}
    bool boolean(const char* name) {
        // A name the schema lacks falls back to false here and to 0 in integer(), so a mistyped
        // name raises no error.
        const SettingDef* d = FindSetting(schema_, QLatin1String(name));
        return store_.readBool(QLatin1String(name), d ? d->defaultValue.toBool() : false, false);
    }
    int integer(const char* name) {
        const SettingDef* d = FindSetting(schema_, QLatin1String(name));
        return store_.readInteger(QLatin1String(name), d ? d->defaultValue.toInt() : 0, false);
    }

  private:
    SettingsStore& store_;
    std::vector<SettingDef> schema_;
};

const QRegularExpression& FourNumbers() {
    // Built on the first call and reused after that. The pattern is not anchored, so it also
    // matches inside a longer text, and it sets no limit on the size of the numbers.
    static const QRegularExpression re(QStringLiteral("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+"));
    return re;
}

bool HasFourNumbers(const QString& text) {
    return FourNumbers().match(text).hasMatch();
}

// Adds a slash only where one is missing: "etc/enigma2" becomes "/etc/enigma2/" and "/" stays "/".
// An empty text would become "/", so callers deal with empty folders first.
QString WithSlashes(QString folder) {
    if (!folder.startsWith(QLatin1Char('/'))) folder.prepend(QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/'))) folder.append(QLatin1Char('/'));
    return folder;
}

// The default is returned as given, without slashes being added, so callers pass it in its
// finished form.
QString NormalFolder(const QString& folder, const QString& def) {
    const QString t = TrimBlanks(folder);
    return t.isEmpty() ? def : WithSlashes(t);
}

// Trims each entry but drops none, so an entry of blanks shows as an empty line in the memo.
QString JoinLines(const QStringList& lines) {
    QStringList trimmed;
    for (const QString& l : lines)
        trimmed.append(TrimBlanks(l));
    return trimmed.join(QLatin1Char('\n'));
}

// Every configuration field the dialog edits; the rest of `to` stays as it is.
void CopyEditedFields(const Config& from, Config& to) {
    // The profile values move as one group through the profile helpers. Everything else is copied
    // by name below, so a new dialog field also needs a line here, or its edit never reaches the
    // configuration. The word list and the two type lists are not copied; SaveOptions fills them
    // from the memos.
    SetCurrentProfile(to, CurrentProfile(from));
    to.LocalPathPicons = from.LocalPathPicons;
    to.GlobalPathData = from.GlobalPathData;
    to.VLCInstallDir = from.VLCInstallDir;
    to.LocalPathSnapshots = from.LocalPathSnapshots;
    to.UserTelnetCmd = from.UserTelnetCmd;
    to.DreamboxCmdPrompt = from.DreamboxCmdPrompt;

    to.QuickFTPEnabled = from.QuickFTPEnabled;
    to.DeleteBackup = from.DeleteBackup;
    to.Transliteration = from.Transliteration;
    to.OldStyleSelDir = from.OldStyleSelDir;
    to.VLCActive = from.VLCActive;
    to.ConfirmDelete = from.ConfirmDelete;
    to.ConfirmSort = from.ConfirmSort;
    to.PiconActivate = from.PiconActivate;
    to.ShowResultMsg = from.ShowResultMsg;
    to.Autoload = from.Autoload;
    to.EnableZAP = from.EnableZAP;
    to.ZAPToServiceStream = from.ZAPToServiceStream;
    to.ZAPNoErrorCheck = from.ZAPNoErrorCheck;
    to.QuickFTPReload = from.QuickFTPReload;
    to.QuickFTPReboot = from.QuickFTPReboot;
    to.QuickFTPCustomCmd = from.QuickFTPCustomCmd;
    to.QuickFTPNothing = from.QuickFTPNothing;
    to.SaveTVRadio = from.SaveTVRadio;
    to.AllowDuplicates = from.AllowDuplicates;
    to.AllowFastscan = from.AllowFastscan;
    to.ShowReboot = from.ShowReboot;
    to.SortUseService = from.SortUseService;
    to.ShowDetHint = from.ShowDetHint;
    to.ShowActiveService = from.ShowActiveService;
    to.ShowSignalStrength = from.ShowSignalStrength;
    to.NewSatXMLBottom = from.NewSatXMLBottom;
    to.HidePassword = from.HidePassword;
    to.AutoCheckVersion = from.AutoCheckVersion;

    to.RowColor = from.RowColor;
    to.PiconBackColor = from.PiconBackColor;
    to.PiconDim = from.PiconDim;
    to.VLCSnapshotFormat = from.VLCSnapshotFormat;
    to.ZAPKey = from.ZAPKey;
    to.FontSize = from.FontSize;
    to.AutoCheckDays = from.AutoCheckDays;
}

}  // namespace

// Builds the form in two layers: a full copy of the fields, then the stored values over it.
// Whatever is not overwritten below, such as the connection, the folders and the commands, keeps
// its value from the fields.
OptionsForm LoadOptionsForm(SettingsStore& store, const Config& fields) {
    OptionsForm f;
    f.values = fields;
    Config& v = f.values;
    StoredValues stored(store);

    v.PiconActivate = stored.boolean("PiconActivate");
    v.PiconDim = stored.integer("PiconDim");
    v.VLCSnapshotFormat = stored.integer("SnapshotFormat");
    v.DeleteBackup = stored.boolean("DeleteBackup");
    v.Transliteration = stored.boolean("Transliteration");
    v.OldStyleSelDir = stored.boolean("OldStyleSelDir");
    v.VLCActive = stored.boolean("EnableVLC");
    v.ConfirmDelete = stored.boolean("ConfirmBeforeDelete");
    v.ConfirmSort = stored.boolean("ConfirmBeforeSort");
    v.ShowResultMsg = stored.boolean("ShowResultMessages");
    v.Autoload = stored.boolean("AutoloadAtStart");
    v.SaveTVRadio = stored.boolean("Save TV and Radio Checkbox");
    v.AllowDuplicates = stored.boolean("AllowDuplicates");
    v.AllowFastscan = stored.boolean("AllowFastscan");
    v.ShowReboot = stored.boolean("Show Reboot Option");
    v.SortUseService = stored.boolean("SortUseServicename");
    v.ShowDetHint = stored.boolean("Show Details Hint");
    v.ShowActiveService = stored.boolean("Show Active Service");
    v.ShowSignalStrength = stored.boolean("Show Signal Strength");
    v.AutoCheckVersion = stored.boolean("AutoCheckVersion");
    // Taken from the fields, not from the store, and forced into 0 to 31: 40 becomes 31 and -1
    // becomes 0.
    v.AutoCheckDays = std::clamp(fields.AutoCheckDays, 0, 31);
    v.NewSatXMLBottom = stored.boolean("NewSatXMLBottom");
    v.EnableZAP = stored.boolean("Enable ZAP function");
    v.ZAPToServiceStream = stored.boolean("ZAP Streaming");
    const int key = stored.integer("ZAP Key");
    // Only 26 and 32 are kept as they are; any other stored number becomes 0.
    v.ZAPKey = key == 26 || key == 32 ? key : 0;
    const int font = stored.integer("Font Size");
    // A size outside 8 to 14 is replaced by 9 rather than moved to the nearest limit, so a stored
    // 20 shows as 9, not 14.
    v.FontSize = font >= 8 && font <= 14 ? font : 9;
    v.ZAPNoErrorCheck = stored.boolean("Disable ZAP Error Checking");
    v.HidePassword = stored.boolean("HidePassword");
    v.RowColor = stored.integer("MainRowColor");
    v.PiconBackColor = stored.integer("PiconBackColor");
    f.skinSaturation = store.readInteger(kSkinSaturation, 0, false);
    f.skinBrightness = store.readInteger(kSkinBrightness, 0, false);
    f.skinHue = store.readInteger(kSkinHue, 0, false);

    v.QuickFTPEnabled = stored.boolean("QuickFTP Enabled");
    v.QuickFTPReload = stored.boolean("QuickFTP Reload");
    v.QuickFTPReboot = stored.boolean("QuickFTP Reboot");
    v.QuickFTPCustomCmd = stored.boolean("QuickFTP Custom Command");
    v.QuickFTPNothing = stored.boolean("QuickFTP Nothing");

    // The words are joined as they are, with their outer blanks, while the type lists below are
    // trimmed. Saving treats the two in the same way.
    f.wordList = fields.FormatWordsList.join(QLatin1Char('\n'));
    f.tvTypes = JoinLines(fields.TVTypes);
    f.rdTypes = JoinLines(fields.RDTypes);
    return f;
}

// --- checks --------------------------------------------------------------------------------------

bool IsIPv4Address(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString& p : parts) {
        // The length limit keeps the number at 999 or less, so the conversion below cannot
        // overflow. It also refuses an empty part, as in "1..2.3".
        if (p.isEmpty() || p.size() > 3) return false;
        // Compares with the ASCII digits, so signs, blanks and digits of other scripts fail.
        // Callers therefore trim the text first.
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        if (p.toInt() > 255) return false;
    }
    return true;
}

bool IsIPv6Address(const QString& text) {
    const QString t = TrimBlanks(text);
    // QHostAddress also parses IPv4 texts, so the colon is required first and the protocol is
    // tested after parsing.
    if (!t.contains(QLatin1Char(':'))) return false;
    QHostAddress a;
    return a.setAddress(t) && a.protocol() == QAbstractSocket::IPv6Protocol;
}

bool IsValidAddressText(const QString& text) {
    if (text.contains(QLatin1Char(':'))) return IsIPv6Address(text);
    if (HasFourNumbers(text)) return IsIPv4Address(TrimBlanks(text));
    return !TrimBlanks(text).isEmpty();
}

bool IsValidPortText(const QString& text) {
    const std::string s = text.toStdString();
    // Blank text is refused before the numeric helpers see it. The range below then excludes 0 and
    // 65536.
    if (TrimBlanks(text).isEmpty() || !StrIsNumeric(s, false)) return false;
    return ParseDecInRange(s, 1, 65535).has_value();
}

// Applies one rule to the form's values and changes nothing. A value outside the enumeration
// matches no case and passes.
bool FieldPasses(OptionsField field, const Config& v) {
    auto filled = [](const QString& s) { return !TrimBlanks(s).isEmpty(); };
    switch (field) {
        case OptionsField::Address:
            return IsValidAddressText(v.DBIP);
        case OptionsField::HTTPPort:
            return IsValidPortText(v.DBHTTPPort);
        case OptionsField::FTPPort:
            return IsValidPortText(v.DBFTPPort);
        case OptionsField::Username:
            return filled(v.DBUsername);
        case OptionsField::PathServices:
            return filled(v.PathServices);
        case OptionsField::PathUserBouquets:
            return filled(v.PathUserBouquets);
        case OptionsField::PathSatellites:
            return filled(v.PathSatellites);
        case OptionsField::ProfileName:
            return filled(v.ProfilesName);
    }
    return true;
}

std::optional<OptionsField> FirstFailedCheck(const Config& v) {
    // Stops at the first failure, so the order of kCheckedFields decides which message the user
    // sees when several fields are wrong.
    for (OptionsField f : kCheckedFields)
        if (!FieldPasses(f, v)) return f;
    return std::nullopt;
}

const char* CheckMessage(OptionsField field) {
    switch (field) {
        case OptionsField::Address:
            return kAddressMessage;
        case OptionsField::HTTPPort:
            return kHTTPPortMessage;
        case OptionsField::FTPPort:
            return kFTPPortMessage;
        // The user name, the three paths and the profile name share this message, since their only
        // rule is not to be blank.
        default:
            return kBlankFieldMessage;
    }
}

IPv6SwitchState IPv6SwitchFor(const QString& address) {
    IPv6SwitchState s;
    // The starting state covers host names and unfinished input: the switch can be used if there
    // is any text, and `checked` stays without a value, which leaves the tick undecided. Only a
    // complete IPv4 or IPv6 address settles the tick and locks the switch.
    s.enabled = !address.isEmpty();
    if (HasFourNumbers(address) && IsIPv4Address(TrimBlanks(address))) {
        s.enabled = false;
        s.checked = false;
    } else if (address.contains(QLatin1Char(':')) && IsIPv6Address(address)) {
        s.enabled = false;
        s.checked = true;
    }
    return s;
}

QString PortAfterSSLClick(const QString& port, bool ssl) {
    // Trimming serves the comparison only: " 80 " with SSL on gives "443", while " 8080 " comes
    // back with its blanks.
    const QString t = TrimBlanks(port);
    if (ssl && t == QLatin1String("80")) return QStringLiteral("443");
    if (!ssl && t == QLatin1String("443")) return QStringLiteral("80");
    return port;
}

// --- defaults ------------------------------------------------------------------------------------

void ResetConnectionDefaults(Config& v) {
    // The values agree with each other: the address is IPv4, so IPV6 is off, and port 80 goes with
    // SSL off. Only the given values change; the store is untouched until a save.
    v.DBIP = QStringLiteral("192.168.0.5");
    v.DBHTTPPort = QStringLiteral("80");
    v.DBFTPPort = QStringLiteral("21");
    v.DBUsername = QStringLiteral("root");
    v.DBPassword = DefaultReceiverPassword();
    v.FTPPassive = true;
    v.SSL = false;
    v.FTPSSL = false;
    v.IPV6 = false;
}

// The three older kinds share the services and satellites folders and differ in the folder for
// user bouquets. Only Satellite and Enigma2 name a version, 2 and 4.
ReceiverPathDefaults PathDefaultsFor(ReceiverKind kind) {
    const QString enigma = QStringLiteral("/var/tuxbox/config/enigma/");
    const QString etc = QStringLiteral("/var/etc/");
    switch (kind) {
        case ReceiverKind::Satellite:
            return {enigma, enigma, etc, 2};
        case ReceiverKind::Cable:
            return {enigma, enigma + QStringLiteral("cable/"), etc, 0};
        case ReceiverKind::Terrestrial:
            return {enigma, enigma + QStringLiteral("terrestrial/"), etc, 0};
        case ReceiverKind::Enigma2:
            // Leaves the switch for the return below, which also serves any value outside the
            // enumeration.
            break;
    }
    return {QStringLiteral("/etc/enigma2/"), QStringLiteral("/etc/enigma2/"), QStringLiteral("/etc/tuxbox/"),
            4};
}

bool PathDefaultsMarkChanged(ReceiverKind kind, int settingsVersion, bool hasServices) {
    // Without loaded services there is nothing to mark. Otherwise Enigma2 answers true for
    // versions 2 and 3, and the other kinds for version 2 only: Enigma2 with version 4 gives
    // false.
    if (!hasServices) return false;
    if (kind == ReceiverKind::Enigma2) return settingsVersion == 2 || settingsVersion == 3;
    return settingsVersion == 2;
}

// Leaves alone what it does not list, such as the row and picon colours, the snapshot format, the
// number of days between version checks and the Quick FTP choice.
void ResetGeneralDefaults(Config& v) {
    v.PiconActivate = false;
    v.PiconDim = 3;
    v.DeleteBackup = false;
    v.Transliteration = false;
    v.OldStyleSelDir = false;
    v.VLCActive = false;
    v.ConfirmDelete = true;
    v.ConfirmSort = true;
    v.ShowResultMsg = true;
    v.Autoload = false;
    v.EnableZAP = false;
    v.ZAPToServiceStream = false;
    v.ZAPNoErrorCheck = false;
    v.SaveTVRadio = false;
    v.AllowDuplicates = false;
    v.AllowFastscan = false;
    v.ShowReboot = false;
    v.SortUseService = true;
    v.ShowDetHint = true;
    v.ShowActiveService = false;
    v.ShowSignalStrength = false;
    v.AutoCheckVersion = false;
    v.NewSatXMLBottom = false;
    v.ZAPKey = 26;
    v.FontSize = 9;
    v.HidePassword = true;
}

QString DefaultTVTypesText() {
    return QStringLiteral("1\n4\n17\n22\n25");
}

QString DefaultRDTypesText() {
    return QStringLiteral("2\n10");
}

QString AddSpecialServices(const QString& tvTypes) {
    const QStringList lines = Lines(tvTypes);
    // Only 211 is looked for, and when it is found the memo comes back exactly as typed. Otherwise
    // "1\n4" becomes "1\n4\n130\n133\n211", and an empty memo becomes just the three new lines.
    for (const QString& l : lines)
        if (TrimBlanks(l) == QLatin1String("211")) return tvTypes;
    QStringList out = lines;
    out << QStringLiteral("130") << QStringLiteral("133") << QStringLiteral("211");
    return out.join(QLatin1Char('\n'));
}

std::array<int, 24> DefaultServiceColumnWidths(int settingsVersion) {
    // The fourth column has a width of 45 for settings version 2 and 0 for every other version;
    // the other widths are fixed. The position in the array is the column number, so the order
    // must follow the list's columns.
    return {125, 125, 40, settingsVersion == 2 ? 45 : 0,
            90,  40,  30, 45,
            35,  50,  50, 40,
            35,  35,  35, 35,
            35,  36,  35, 35,
            35,  75,  55, 0};
}

// --- save ----------------------------------------------------------------------------------------

void NormalizeReceiverFolders(ReceiverProfile& p) {
    const QString enigma2 = QStringLiteral("/etc/enigma2/");
    p.prPathServices = NormalFolder(p.prPathServices, enigma2);
    p.prPathUserbouquets = NormalFolder(p.prPathUserbouquets, enigma2);
    p.prPathSatellites = NormalFolder(p.prPathSatellites, QStringLiteral("/etc/tuxbox/"));
    // The picon folder does not use NormalFolder because its empty value has to survive: "" stays
    // empty, "/" becomes the default folder, and "media/hdd" becomes "/media/hdd/".
    const QString picons = TrimBlanks(p.prRemotePathPicons);
    if (picons == QLatin1String("/"))
        p.prRemotePathPicons = QStringLiteral("/media/usb/picons/");
    else
        p.prRemotePathPicons = picons.isEmpty() ? QString() : WithSlashes(picons);
}

void NormalizeReceiverFolders(Config& values) {
    // Takes the profile out, normalizes it and puts it back, so both overloads follow the same
    // folder rules.
    ReceiverProfile p = CurrentProfile(values);
    NormalizeReceiverFolders(p);
    SetCurrentProfile(values, p);
}

QStringList WordListLines(const QString& memo) {
    QStringList out;
    for (const QString& l : Lines(memo))
        if (!TrimBlanks(l).isEmpty()) out.append(l);
    return out;
}

QStringList TrimmedLines(const QString& memo) {
    QStringList out;
    for (const QString& l : Lines(memo))
        out.append(TrimBlanks(l));
    return out;
}

QStringList TypeListField(const QString& memo) {
    QStringList lines;
    for (const QString& l : TrimmedLines(memo))
        if (!l.isEmpty()) lines.append(l);
    // Sorting puts equal entries side by side, which std::unique needs, and both steps must ignore
    // case alike. The order is by text, not by number: 1, 4, 17, 22, 25 becomes 1, 17, 22, 25, 4.
    lines.sort(Qt::CaseInsensitive);
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const QString& a, const QString& b) {
                                return a.compare(b, Qt::CaseInsensitive) == 0;
                            }),
                lines.end());
    return lines;
}

void SaveOptions(SettingsStore& store, SecretStore& secrets, const OptionsForm& form, Config& fields) {
    // Works on a copy because the form is constant. The folders must be normalized before the copy
    // below, so that the configuration and the settings file get the same finished paths.
    Config v = form.values;
    NormalizeReceiverFolders(v);
    CopyEditedFields(v, fields);
    // The answer to the first-start question is given now.
    fields.AutoCheckVersionMissing = false;

    // These writes take their values from `fields`, not from the form, so CopyEditedFields must
    // have run by now.
    WriteSettings(store, secrets, fields,
                  {"PiconActivate", "PiconDim", "SnapshotFormat", "MainRowColor", "PiconBackColor"});
    store.writeInteger(kSkinHue, form.skinHue);
    store.writeInteger(kSkinSaturation, form.skinSaturation);
    store.writeInteger(kSkinBrightness, form.skinBrightness);
    WriteSettings(store, secrets, fields,
                  {"DeleteBackup",
                   "Transliteration",
                   "OldStyleSelDir",
                   "EnableVLC",
                   "ConfirmBeforeDelete",
                   "ConfirmBeforeSort",
                   "ShowResultMessages",
                   "AutoloadAtStart",
                   "Save TV and Radio Checkbox",
                   "AllowDuplicates",
                   "AllowFastscan",
                   "Show Reboot Option",
                   "SortUseServicename",
                   "Show details Hint",
                   "Show Active Service",
                   "Show Signal Strength",
                   "AutoCheckVersion",
                   "AutoCheckDays",
                   "NewSatXMLBottom",
                   "Enable ZAP function",
                   "ZAP Streaming",
                   "ZAP Key",
                   "Font Size",
                   "Disable ZAP Error Checking",
                   "HidePassword"});

    WriteCurrentProfile(store, secrets, fields);
    WriteSettings(store, secrets, fields,
                  {"Local Path Picons", "Global Path Data", "VLCPath", "Local Path Snapshots",
                   "User Telnet Command", "Dreambox Command Prompt", "QuickFTP Enabled", "QuickFTP Reload",
                   "QuickFTP Reboot", "QuickFTP Custom Command", "QuickFTP Nothing"});

    // The word list: the former values go, the lines that are not blank are written from 0.
    const QString countName = QStringLiteral("FormatWordsListCount");
    // The old count tells which numbered entries exist. They are removed before the new ones are
    // written, because a shorter list would leave some behind: going from 5 words to 3 would keep
    // entries 3 and 4.
    const int before = store.readInteger(countName, 0, false);
    for (int i = 0; i < before; ++i)
        store.remove(QStringLiteral("FormatWordsList") + QString::number(i));
    fields.FormatWordsList = WordListLines(form.wordList);
    for (int k = 0; k < fields.FormatWordsList.size(); ++k)
        store.writeString(QStringLiteral("FormatWordsList") + QString::number(k), fields.FormatWordsList[k]);
    // Written even when the list is empty, so the next save knows how many entries to remove.
    store.writeInteger(countName, static_cast<int>(fields.FormatWordsList.size()));

    // The file and the field differ on purpose here: the file keeps the order typed, empty lines
    // and repeats, while the field gets the sorted list without them.
    store.writeList(QStringLiteral("TVServiceTypes"), TrimmedLines(form.tvTypes));
    fields.TVTypes = TypeListField(form.tvTypes);
    store.writeList(QStringLiteral("RDServiceTypes"), TrimmedLines(form.rdTypes));
    fields.RDTypes = TypeListField(form.rdTypes);
    // Comes last, after every write of this save has been handed to the store.
    store.sync();
}

}  // namespace kestrova
