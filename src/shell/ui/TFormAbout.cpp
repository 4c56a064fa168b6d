#include "TFormAbout.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include "VersionCheck.h"
#include "ui_TFormAbout.h"

namespace kestrova::ui {

TFormAbout::TFormAbout(const std::string& version, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui_(std::make_unique<Ui::TFormAbout>()) {
    ui_->setupUi(this);
    ui_->_lblVersion->setText("Version " + QString::fromStdString(version));
    // The web page and the contact are build settings; without them the links are not offered.
    QFont link = ui_->lblWebsite->font();
    link.setUnderline(true);
    ui_->lblWebsite->setFont(link);
    ui_->lblEmail->setFont(link);
    ui_->lblWebsite->setVisible(!WebsiteAddress().empty());
    ui_->lblEmail->setVisible(!ContactAddress().empty());
    ui_->lblEmail->setText(QString::fromStdString(ContactAddress()));
    ui_->lblWebsite->installEventFilter(this);
    ui_->lblEmail->installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (w != ui_->lblWebsite && w != ui_->lblEmail) w->installEventFilter(this);
}

TFormAbout::~TFormAbout() = default;

bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
    const bool link = watched == ui_->lblWebsite || watched == ui_->lblEmail;
    // A press on a link must not reach the box, which closes on a press anywhere else.
    if (link && event->type() == QEvent::MouseButtonPress) return true;
    if (event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
    if (watched == ui_->lblWebsite)
        QDesktopServices::openUrl(QUrl(QString::fromStdString(WebsiteAddress())));
    else if (watched == ui_->lblEmail)
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromStdString(ContactAddress())));
    else
        accept();
    return true;
}

void TFormAbout::mousePressEvent(QMouseEvent* event) {
    accept();
    event->accept();
}

}  // namespace kestrova::ui
