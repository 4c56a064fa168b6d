/*
 * Connects the import and export commands to Qt. QtExchangeHooks answers their questions about
 * files and folders through file dialogs and the settings store. The export and re-import
 * functions build fresh options from the configuration on each call, so a changed setting or
 * locale applies to the next command. Paths pass between QString and std::string through the two
 * Path overloads.
 */
#include "ExchangeCommands.h"

#include <QFile>
#include <QFileDialog>
#include <QLocale>

#include "TFormImportUserBouquets.h"
#include "TabExport.h"
#include "TabReimport.h"
#include "UserBouquetImport.h"

namespace kestrova::ui {

namespace {

const QString kLastUsedDirectory = QStringLiteral("LastUsedDirectory");
const QString kUserBouquetDirectory = QStringLiteral("User Bouquet Directory");
const QString kTextFilter = QStringLiteral("Text files (*.txt *.TXT);;Any file (*)");

// Paths use QFile's file name encoding instead of QString::fromStdString, which assumes UTF-8. The
// two overloads must stay a matching pair, or a path chosen in a dialog might not name the same
// file afterwards.
QString Path(const std::string& s) {
    return QFile::decodeName(QByteArray::fromStdString(s));
}
std::string Path(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

}  // namespace

QtExchangeHooks::QtExchangeHooks(QWidget* parent, SettingsStore& settings, UiPort& port)
    : parent_(parent), settings_(settings), port_(port) {}

std::optional<std::string> QtExchangeHooks::saveFileName(const std::string& proposal) {
    // The dialog does not ask before an existing file is chosen, so its name is returned like that
    // of a new one.
    QString file = QFileDialog::getSaveFileName(parent_, QString(), Path(proposal), kTextFilter, nullptr,
                                                QFileDialog::DontConfirmOverwrite);
    if (file.isEmpty()) return std::nullopt;
    return Path(file);
}

std::optional<std::string> QtExchangeHooks::openFileName(const std::string& title) {
    QString file =
        QFileDialog::getOpenFileName(parent_, QString::fromStdString(title), QString(), kTextFilter);
    if (file.isEmpty()) return std::nullopt;
    return Path(file);
}

std::string QtExchangeHooks::lastUsedDirectory() {
    return Path(settings_.readString(kLastUsedDirectory, QString(), false));
}

void QtExchangeHooks::setLastUsedDirectory(const std::string& dir) {
    settings_.writeString(kLastUsedDirectory, Path(dir));
    settings_.sync();
}

std::optional<std::string> QtExchangeHooks::userBouquetDirectory() {
    const QVariant value = ReadSetting(settings_, kUserBouquetDirectory);
    // An unset value must stay distinct from an empty string: nullopt makes ImportUserBouquets
    // start at the set's own folder.
    if (!value.isValid()) return std::nullopt;
    return Path(value.toString());
}

void QtExchangeHooks::setUserBouquetDirectory(const std::string& dir) {
    WriteSetting(settings_, kUserBouquetDirectory, Path(dir));
    settings_.sync();
}

ExchangeOptions ExchangeOptionsFrom(const Config& config) {
    ExchangeOptions o;
    o.fileOptions = config.fileSetOptions();
    o.ShowResultMsg = config.ShowResultMsg;
    const QString dp = QLocale().decimalPoint();
    // The option holds a single char, so only a one-character ASCII separator is taken over. A
    // comma passes; U+066B, used in some Arabic locales, lies above 0x7F and becomes '.'.
    o.decimalPoint = dp.size() == 1 && dp[0].unicode() < 0x80 ? static_cast<char>(dp[0].unicode()) : '.';
    return o;
}

bool runImportUserBouquets(QWidget* parent, FileSet& set, UiPort& port, const Config& config,
                           const Translator& translator, ExchangeHooks& hooks) {
    // The dialog receives the set and configuration here because the command hands it nothing but
    // the folder.
    TFormImportUserBouquets dialog(set, port, config, translator, parent);
    return ImportUserBouquets(set, port, hooks, dialog);
}

bool runExportServices(const FileSet& set, UiPort& port, const Config& config, ExchangeHooks& hooks) {
    return ExportServices(set, port, hooks, ExchangeOptionsFrom(config));
}

bool runExportBouquets(const FileSet& set, UiPort& port, const Config& config, ExchangeHooks& hooks) {
    return ExportBouquets(set, port, hooks, ExchangeOptionsFrom(config));
}

bool runReimportServices(FileSet& set, UiPort& port, const Config& config, ExchangeHooks& hooks) {
    return ReimportServices(set, port, hooks, ExchangeOptionsFrom(config));
}

bool runReimportBouquets(FileSet& set, UiPort& port, const Config& config, ExchangeHooks& hooks) {
    return ReimportBouquets(set, port, hooks, ExchangeOptionsFrom(config));
}

}  // namespace kestrova::ui
