/*
 * Runs the user's picon actions: choose and assign a file, remove pictures, clean up the folder
 * and prepare an upload. The list forms turn rows into stems and hand them to the general
 * functions, which change the folder first and then drop the cached copies. That order matters,
 * since a copy dropped too early could be loaded again from the old file.
 */
#include "PiconCommands.h"

#include <QFileDialog>

namespace kestrova::ui {

namespace {
QString FromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
}  // namespace

std::filesystem::path ChoosePiconFile(QWidget* parent, UiPort& ui) {
    QFileDialog dialog(parent, FromBytes(ui.tr("Select Picon")));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Picons (*.png) (*.PNG *.png)"));
    dialog.selectFile(QString());
    // Cancelling returns an empty path, which runAssignPicon takes as the sign to stop without a
    // message.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

bool AssignPiconFile(const std::filesystem::path& chosen, const std::string& stem, PiconCache& cache,
                     UiPort& ui) {
    QImage probe;
    // The trial load happens before anything is copied, so an unreadable file leaves the existing
    // picon in place.
    if (!probe.load(QString::fromStdString(chosen.string()), "PNG") || probe.isNull()) {
        ui.message(BoxKind::Error, ui.tr("The file \"%\" is not a readable PNG picture.", {chosen.string()}));
        return false;
    }
    if (!AssignPicon(chosen, cache.folder(), stem, ui)) return false;
    // The cache may hold the old picture or a remembered miss for this stem. Once forgotten, the
    // lookup below reads the new file, so true means it can really be displayed.
    cache.forget(stem);
    return cache.picon(stem) != nullptr;
}

bool runAssignPicon(QWidget* parent, const std::string& stem, PiconCache& cache, UiPort& ui) {
    const std::filesystem::path chosen = ChoosePiconFile(parent, ui);
    if (chosen.empty()) return false;
    return AssignPiconFile(chosen, stem, cache, ui);
}

int runRemovePicons(const std::vector<std::string>& stems, PiconCache& cache, UiPort& ui) {
    const int n = RemovePicons(cache.folder(), stems, ui);
    // Each stem is forgotten whatever the count says; a picture that is still there is simply
    // loaded again when next needed.
    for (const std::string& s : stems)
        cache.forget(s);
    return n;
}

namespace {
std::string RowStem(const DetRow& row) {
    return PiconStem(row.key(), PiconRefType(row.T, row.RefType));
}
}  // namespace

bool runAssignPiconToEntry(QWidget* parent, const ShownBouquet& shown, PiconCache& cache, UiPort& ui) {
    // Exactly one row must be selected, which also makes front() valid below.
    if (shown.selectedCount() != 1) return false;
    const DetRow& row = shown.row(shown.selection().front());
    if (row.isMarker()) return false;
    return runAssignPicon(parent, RowStem(row), cache, ui);
}

int runRemovePiconsOfEntries(ShownBouquet& shown, PiconCache& cache, UiPort& ui) {
    std::vector<std::string> stems;
    for (size_t i : shown.selection()) {
        const DetRow& row = shown.row(i);
        // A row that shows no picon is skipped and does not count.
        if (row.isMarker()) continue;
        std::string stem = RowStem(row);
        // picon() returns null for a missing or unreadable picture, so the list holds only stems
        // that have something to show.
        if (cache.picon(stem)) stems.push_back(std::move(stem));
    }
    // The loop above reads the selection, so it can be cleared only now. It is cleared whatever
    // the removal then returns.
    shown.clearSelection();
    return runRemovePicons(stems, cache, ui);
}

bool runAssignPiconToService(QWidget* parent, const ServiceRow& s, PiconCache& cache, UiPort& ui) {
    return runAssignPicon(
        parent, PiconStem(ServiceKey{s.servSID, s.servUniq, s.servTSID, s.servNID, s.servType}), cache, ui);
}

PiconCleanUpResult runPiconCleanup(const FileSet& set, PiconCache& cache, UiPort& ui) {
    PiconCleanUpResult r = CleanUpPicons(set, cache.folder(), ui);
    // The result is not matched to single stems here, so all copies are dropped and reloaded on
    // demand.
    cache.clear();
    return r;
}

bool runPreparePicons(const std::filesystem::path& folder, UiPort& ui) {
    return PreparePiconsforUpload(folder, ui);
}

}  // namespace kestrova::ui
