/*
 * Starts a comparison for each of the two menu commands: it builds a context from the window's
 * targets, makes a TFormCompareSet for this one run and hands both to the comparison, whose result
 * it returns. The disk command only adds the file choice and then goes the way of a file already
 * chosen.
 */
#include "CompareCommandsUi.h"

#include <QFileDialog>

namespace kestrova::ui {

namespace {

QString FromBytes(std::string_view s) {
    // The length is passed along because a string_view need not end with a zero byte.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ToBytes(const QString& s) {
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

}  // namespace

bool runCompareWithFile(QWidget* parent, const CompareTargets& t, const std::string& path) {
    const FileSetOptions options = t.config.fileSetOptions();
    CompareContext c{t.set, options, t.ui};
    TFormCompareSet dialog(t.set, t.ui, t.config, parent, t.hooks, t.links);
    return CompareWithFile(c, path, dialog);
}

bool runCompareWithDisk(QWidget* parent, const CompareTargets& t) {
    QFileDialog chooser(parent, FromBytes(t.ui.tr("Select the services file to compare with")),
                        FromBytes(t.set.Dir));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilter(QStringLiteral("services (services lamedb)"));
    chooser.selectFile(QString());
    // A cancelled choice returns false, just like a comparison without a merge.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return false;
    return runCompareWithFile(parent, t, ToBytes(chooser.selectedFiles().front()));
}

bool runCompareWithReceiver(QWidget* parent, const CompareTargets& t, FtpContext& ftp) {
    const FileSetOptions options = t.config.fileSetOptions();
    CompareContext c{t.set, options, t.ui};
    TFormCompareSet dialog(t.set, t.ui, t.config, parent, t.hooks, t.links);
    return CompareWithReceiver(c, ftp, dialog);
}

}  // namespace kestrova::ui
