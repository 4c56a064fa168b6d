/*
 * Puts the program's service block on the system clipboard and reads it back, under one MIME type
 * that writer and readers share. Plain text goes out by a separate call. Without a clipboard,
 * writes do nothing and reads report no block.
 */
#include "ClipboardMime.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kestrova::ui {

QString ServiceBlockMimeType() {
#ifdef Q_OS_WIN
    // The raw format name, so the block is the registered format itself.
    return QStringLiteral("application/x-qt-windows-mime;value=\"Kestrova_Cut_and_Paste_Services\"");
#else
    return QStringLiteral("application/x-kestrova-cut-and-paste-services");
#endif
}

SystemClipboard::SystemClipboard(QClipboard* clipboard)
    : clipboard_(clipboard ? clipboard : QGuiApplication::clipboard()) {}

bool SystemClipboard::putBlock(const std::string& block) {
    if (!clipboard_) return false;
    auto* data = new QMimeData;
    // The length is passed explicitly, so zero bytes inside the block do not cut it short; block()
    // reads back by size for the same reason.
    data->setData(ServiceBlockMimeType(), QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    clipboard_->setMimeData(data);  // the clipboard owns it
    return true;
}

std::optional<std::string> SystemClipboard::block() {
    if (!clipboard_) return std::nullopt;
    const QMimeData* data = clipboard_->mimeData();
    // Other programs' contents lack this format, and give no block rather than an empty one.
    if (!data || !data->hasFormat(ServiceBlockMimeType())) return std::nullopt;
    const QByteArray bytes = data->data(ServiceBlockMimeType());
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool SystemClipboard::hasBlock() {
    if (!clipboard_) return false;
    const QMimeData* data = clipboard_->mimeData();
    return data && data->hasFormat(ServiceBlockMimeType());
}

void SystemClipboard::putText(const std::string& text) {
    if (clipboard_) clipboard_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace kestrova::ui
