#pragma once
// The options dialog's row for the web interface's trusted certificate: the pin of the profile in
// the edits (read-only) and a button that clears it with Save, so that the next HTTPS request asks
// again.
#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova::ui {

class TFormMain;
class TFormOptions;

class WebPinOptions : public QObject {
    Q_OBJECT
  public:
    WebPinOptions(TFormMain& main, TFormOptions& options);

    // Whenever the edits show a connection: its pin.
    void showPin();
    // "Clear": the field empties; the pin goes when the options are saved.
    void clearClick();
    void retranslate();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void saved();

    TFormMain& main_;
    TFormOptions& options_;
    QLabel* label_ = nullptr;
    QLineEdit* pin_ = nullptr;
    QPushButton* clear_ = nullptr;
    // Since the showing: whether a pin was cleared, so Save forgets the answers of the run too.
    bool clearAsked_ = false;
};

// Adds the row to the main window's options dialog.
WebPinOptions* InstallWebPinOptions(TFormMain& main);

}  // namespace kestrova::ui
