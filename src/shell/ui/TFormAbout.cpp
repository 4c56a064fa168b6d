#include "TFormAbout.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include "ui_TFormAbout.h"

#ifndef KESTROVA_WEBSITE
#define KESTROVA_WEBSITE ""
#endif
#ifndef KESTROVA_CONTACT
#define KESTROVA_CONTACT ""
#endif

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
    ui_->lblWebsite->setVisible(*KESTROVA_WEBSITE != '\0');
    ui_->lblEmail->setVisible(*KESTROVA_CONTACT != '\0');
    ui_->lblWebsite->installEventFilter(this);
    ui_->lblEmail->installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (w != ui_->lblWebsite && w != ui_->lblEmail) w->installEventFilter(this);
}

TFormAbout::~TFormAbout() = default;

bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
    if (watched == ui_->lblWebsite)
        QDesktopServices::openUrl(QUrl(KESTROVA_WEBSITE));
    else if (watched == ui_->lblEmail)
        QDesktopServices::openUrl(QUrl(QString("mailto:") + KESTROVA_CONTACT));
    else
        accept();
    return true;
}

void TFormAbout::mousePressEvent(QMouseEvent* event) {
    accept();
    event->accept();
}

}  // namespace kestrova::ui
