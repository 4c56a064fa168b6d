/*
 * Decides when the stream commands are available and runs them. Adding and editing ask the dialog
 * for input and pass it to the entry functions, while pasting takes the clipboard text directly.
 * The run functions test their own conditions again, so they can also be called without the menu.
 */
#include "StreamCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kestrova::ui {

bool StreamMenuVisible(const FileSet& set, const ShownBouquet& shown) {
    return set.SettingsVersion == 4 && StreamEntriesAllowed(shown);
}

bool StreamEditEnabled(const ShownBouquet& shown) {
    // The count is tested first, because front() on an empty selection is undefined.
    return shown.selectedCount() == 1 && IsStreamRow(shown.row(shown.selection().front()));
}

bool StreamPasteEnabled() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

bool runStreamEditAdd(TFormStreamEdit& dialog, FileSet& set, ShownBouquet& shown,
                      const FileSetOptions& options) {
    if (!StreamEntriesAllowed(shown)) return false;
    auto input = dialog.run(TFormStreamEdit::Mode::Add);
    // Without input from the dialog the result is false and the bouquet stays untouched.
    return input && AddStreamEntry(set, shown, options, *input);
}

bool runStreamEditEdit(TFormStreamEdit& dialog, FileSet& set, ShownBouquet& shown,
                       const FileSetOptions& options) {
    if (!StreamEntriesAllowed(shown) || !StreamEditEnabled(shown)) return false;
    // The row is fixed before the dialog opens, so the input is written back to the entry it was
    // filled from.
    const size_t row = shown.selection().front();
    auto input = dialog.run(TFormStreamEdit::Mode::Edit, StreamEntryInputFrom(shown.row(row)));
    return input && EditStreamEntry(set, shown, row, options, *input);
}

PasteOutcome runIptvPaste(FileSet& set, ShownBouquet& shown, const FileSetOptions& options,
                          const ListOptions& listOptions, UiPort& ui) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return {};
    // The bytes need a named variable, since the string_view passed on only points into them and
    // must stay valid during the call.
    const QByteArray text = data->text().toUtf8();
    return PasteStreamEntries(set, shown, options, listOptions,
                              std::string_view(text.constData(), static_cast<size_t>(text.size())), ui);
}

}  // namespace kestrova::ui
