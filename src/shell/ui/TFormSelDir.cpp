/*
 * Runs a modal folder picker whose result lives in the text of _lDir: the tree, the drive list and
 * the OK handler write it, and folder() reads it back. choose() sets Tag and the start folder
 * before exec(), because showing the dialog runs FormShow(), which copies that text into the edit
 * and makes either label or edit visible. When creating is allowed, typed text reaches _lDir only
 * through bOKClick().
 */
#include "TFormSelDir.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>

#include "QtText.h"
#include "ui_TFormSelDir.h"

namespace kestrova::ui {

TFormSelDir::TFormSelDir(UiPort& port, const Translator& translator, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFormSelDir>()),
      port_(port),
      translator_(translator),
      dirs_(new QFileSystemModel(this)),
      files_(new QFileSystemModel(this)) {
    ui_->setupUi(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    dirs_->setRootPath(QDir::rootPath());
    files_->setFilter(QDir::Files);
    ui_->dlb->setModel(dirs_);
    // Column 0 is the name; hiding the rest leaves a plain folder tree.
    for (int c = 1; c < dirs_->columnCount(); ++c)
        ui_->dlb->hideColumn(c);
    ui_->flb->setModel(files_);
    for (const QFileInfo& drive : QDir::drives())
        ui_->dcb->addItem(drive.absoluteFilePath());
    connect(ui_->dlb, &QTreeView::clicked, this, &TFormSelDir::folderPicked);
    connect(ui_->dcb, &QComboBox::activated, this, &TFormSelDir::drivePicked);
    connect(ui_->bOK, &QPushButton::clicked, this, &TFormSelDir::bOKClick);
    connect(ui_->bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSelDir::~TFormSelDir() = default;

std::string TFormSelDir::ztLngTrns(std::string_view english) const {
    return translator_.ztLngTrns("FormSelDir", english);
}

void TFormSelDir::setFolder(const std::string& dir) {
    ui_->_lDir->setText(FromBytes(dir));
}

std::string TFormSelDir::folder() const {
    return ui_->_lDir->text().toStdString();
}

// dir is written only after OK; a cancel leaves the caller's string as it was.
bool TFormSelDir::choose(std::string& dir, bool allowCreate) {
    Tag = allowCreate ? 1 : 0;
    setFolder(dir);
    if (exec() != QDialog::Accepted) return false;
    dir = folder();
    return true;
}

void TFormSelDir::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormSelDir::FormShow() {
    setWindowTitle(FromBytes(ztLngTrns("Select Directory")));
    QString dir = ui_->_lDir->text();
    ui_->eDir->setText(dir);
    ui_->eDir->setVisible(Tag == 1);
    ui_->_lDir->setVisible(Tag != 1);
    if (!dir.isEmpty() && QFileInfo(dir).isDir()) {
        QModelIndex idx = dirs_->index(dir);
        ui_->dlb->setCurrentIndex(idx);
        ui_->dlb->scrollTo(idx);
        // setRootPath() returns the folder's index, which the view needs as its root to list just
        // that folder.
        ui_->flb->setRootIndex(files_->setRootPath(dir));
    }
}

void TFormSelDir::folderPicked(const QModelIndex& index) {
    QString path = dirs_->filePath(index);
    ui_->_lDir->setText(path);
    ui_->eDir->setText(path);
    ui_->flb->setRootIndex(files_->setRootPath(path));
}

void TFormSelDir::drivePicked(int index) {
    QModelIndex idx = dirs_->index(ui_->dcb->itemText(index));
    // Setting the current index does not emit clicked, so folderPicked() is called directly to
    // update the texts and the file list.
    ui_->dlb->setCurrentIndex(idx);
    folderPicked(idx);
}

void TFormSelDir::bOKClick() {
    if (Tag != 1) {
        accept();
        return;
    }
    QString typed = ui_->eDir->text().trimmed();
    if (typed.isEmpty()) return;
    if (!QFileInfo(typed).isDir()) {
        if (port_.ask(BoxKind::Question, ztLngTrns("The specified directory does not exist. Create it?"),
                      Buttons::YesNo) != Answer::Yes)
            return;
        // mkpath() also creates missing parents. After a No or a failure the dialog stays open
        // with the typed text kept.
        if (!QDir().mkpath(typed)) {
            port_.message(BoxKind::Error, ztLngTrns("Unable to create directory. Check the name."));
            return;
        }
    }
    // Normalised before it is returned: "/a//b/../c" becomes "/a/c".
    ui_->_lDir->setText(QDir::cleanPath(typed));
    accept();
}

}  // namespace kestrova::ui
