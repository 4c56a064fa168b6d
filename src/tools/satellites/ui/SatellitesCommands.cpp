/*
 * Runs the update, the clear and the editor of satellites.xml with settings taken from the
 * configuration. Update and clear share one path and differ by a flag. The editor is built only
 * after the file was found and read into the set, since the dialog fills its grid from there.
 */
#include "SatellitesCommands.h"

#include <QApplication>
#include <filesystem>

#include "SatellitesXml.h"
#include "TFormEditSatXML.h"

namespace kestrova::ui {

SatXmlCommandOptions SatXmlOptionsOf(const Config& config) {
    SatXmlCommandOptions o;
    o.NewSatXMLBottom = config.NewSatXMLBottom;
    o.ShowResultMsg = config.ShowResultMsg;
    o.ConfirmDelete = config.ConfirmDelete;
    o.file = config.fileSetOptions();
    return o;
}

namespace {

void RunUpdate(FileSet& set, bool clear, const Config& config, UiPort& ui) {
    const SatXmlCommandOptions options = SatXmlOptionsOf(config);
    // The version comes from the options and the time is taken at the call, so both commands stamp
    // the file with the moment they were started.
    UpdateSatXML(set, clear, options, WriteStamp{options.file.AppVersion, std::chrono::system_clock::now()},
                 ui);
}

}  // namespace

void runUpdateSatXML(QWidget*, FileSet& set, const Config& config, UiPort& ui) {
    RunUpdate(set, false, config, ui);
}

void runClearSatXML(QWidget*, FileSet& set, const Config& config, UiPort& ui) {
    RunUpdate(set, true, config, ui);
}

std::unique_ptr<TFormEditSatXML> makeSatXmlEditor(QWidget* parent, FileSet& set, const Config& config,
                                                  UiPort& ui, const Translator& translator) {
    const std::filesystem::path file = std::filesystem::path(set.Dir) / "satellites.xml";
    // With an error code the test does not throw: an unreadable path ends in the message below, as
    // does a directory of that name.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        ui.message(BoxKind::Error, ui.tr("File satellites.xml not found in current directory %", {set.Dir}));
        return nullptr;
    }
    // The rows land in set.cdsSatXML, from which the dialog loads them.
    const SatXmlReadResult read = ReadSatXML(file, set.cdsSatXML, ui);
    if (!read.ok) {
        ui.message(BoxKind::Error, read.error);
        return nullptr;
    }
    // Skipped definitions do not stop the editor, which opens with the rows that could be read.
    if (read.invalid > 0)
        ui.message(BoxKind::Warning, ui.tr("% invalid transponder definitions skipped. See the log for more "
                                           "information.~This is not a severe error, you can just continue.",
                                           {std::to_string(read.invalid)}));
    return std::make_unique<TFormEditSatXML>(set, file.string(), SatXmlOptionsOf(config), ui, translator,
                                             parent);
}

void runEditSatXML(QWidget* parent, FileSet& set, const Config& config, UiPort& ui,
                   const Translator& translator) {
    // On nullptr the user has already seen a message, so nothing more is shown.
    if (std::unique_ptr<TFormEditSatXML> editor = makeSatXmlEditor(parent, set, config, ui, translator))
        editor->exec();
}

}  // namespace kestrova::ui
