/*
 * Shows the web certificate fingerprint held in the options dialog's edits and lets the user clear
 * it. InstallWebPinOptions attaches one helper object to the dialog; from then on the dialog's
 * signals drive it. connectionShown refreshes the field, a click on the button clears the pin in
 * the edits and sets clearAsked_, and optionsSaved acts on that flag by forgetting the trust given
 * during the run.
 */
#include "WebPinOptions.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "CertificateTrust.h"
#include "QtText.h"
#include "ReceiverSettings.h"
#include "TFormMain.h"
#include "TFormOptions.h"

namespace kestrova::ui {

WebPinOptions::WebPinOptions(TFormMain& main, TFormOptions& options)
    : QObject(&options), main_(main), options_(options) {
    // InstallWebPinOptions looks for this name to tell whether the row is there already.
    setObjectName("WebPinOptions");
    auto* grid = options.findChild<QGridLayout*>("gConnection");
    QWidget* parent = grid ? grid->parentWidget() : &options;
    label_ = new QLabel(parent);
    label_->setObjectName("lWebFingerprint");
    label_->setTextFormat(Qt::PlainText);
    pin_ = new QLineEdit(parent);
    pin_->setObjectName("eWebFingerprint");
    pin_->setReadOnly(true);
    clear_ = new QPushButton(parent);
    clear_->setObjectName("bClearWebFingerprint");
    if (grid) {
        // Taken once before adding, because the first addWidget raises rowCount and the three
        // widgets must share one row.
        const int row = grid->rowCount();
        grid->addWidget(label_, row, 0);
        grid->addWidget(pin_, row, 1, 1, 2);
        grid->addWidget(clear_, row, 3);
    }
    connect(clear_, &QPushButton::clicked, this, &WebPinOptions::clearClick);
    connect(&options, &TFormOptions::connectionShown, this, &WebPinOptions::showPin);
    connect(&options, &TFormOptions::optionsSaved, this, &WebPinOptions::saved);
    connect(&main, &TFormMain::languageSwitched, this, &WebPinOptions::retranslate);
    options.installEventFilter(this);
    showPin();
}

bool WebPinOptions::eventFilter(QObject* watched, QEvent* event) {
    // A clear that was not saved before the dialog closed must not count for a later showing's
    // save.
    if (watched == &options_ && event->type() == QEvent::Show) clearAsked_ = false;
    return QObject::eventFilter(watched, event);
}

void WebPinOptions::showPin() {
    const std::string pin = NormalizeFingerprint(ToBytes(options_.webFingerprint()));
    pin_->setText(pin.empty() ? QString() : FromBytes(FormatFingerprint(pin)));
    // The text is longer than the field, so this keeps its beginning in view.
    pin_->setCursorPosition(0);
    clear_->setEnabled(!pin.empty());
    // Has to follow setText, since the tooltip is built from the field's current text.
    retranslate();
}

void WebPinOptions::clearClick() {
    clearAsked_ = true;
    options_.clearWebFingerprint();
    pin_->clear();
    clear_->setEnabled(false);
    retranslate();
}

void WebPinOptions::saved() {
    if (!clearAsked_) return;
    clearAsked_ = false;
    // The dialog's Save dropped the pin with its profile; trust given earlier in the run goes too,
    // so the next request asks.
    WindowWebTrust(main_)->forget();
}

void WebPinOptions::retranslate() {
    const Translator& t = main_.translator();
    label_->setText(FromBytes(t.ztLngTrns("FormOptions", "Web interface certificate:")));
    pin_->setPlaceholderText(FromBytes(t.ztLngTrns("FormOptions", "No certificate trusted")));
    // The whole fingerprint is longer than the field.
    const QString about =
        FromBytes(t.ztLngTrns("FormOptions", "SHA-256 fingerprint of the trusted certificate"));
    pin_->setToolTip(pin_->text().isEmpty() ? about : about + "\n" + pin_->text());
    clear_->setText(FromBytes(t.ztLngTrns("FormOptions", "Clear trust")));
}

WebPinOptions* InstallWebPinOptions(TFormMain& main) {
    TFormOptions* options = main.formOptions();
    if (!options) return nullptr;
    if (auto* present = options->findChild<WebPinOptions*>("WebPinOptions")) return present;
    return new WebPinOptions(main, *options);
}

}  // namespace kestrova::ui
