#pragma once
// The rich hints over the services list and the bouquet contents list: each list's tooltip event
// shows the row's hint text with its picon in one reused hint panel.
#include <QObject>
#include <QPointer>
#include <string>

#include "HintPanel.h"
#include "RichHints.h"

class QAbstractItemView;

namespace kestrova::ui {

class EditingLists;
class TFormMain;

class ListHints : public QObject {
    Q_OBJECT
  public:
    ListHints(TFormMain& main, EditingLists& lists);
    ~ListHints() override;

    // The hint of the row at the viewport position; false (and the panel hidden) when none shows.
    bool showServicesHint(const QPoint& pos, const QPoint& global);
    bool showContentsHint(const QPoint& pos, const QPoint& global);
    HintPanel* panel() const { return panel_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool allowed() const;
    void present(const std::string& text, const std::string& stem, const QPoint& global);

    TFormMain& main_;
    EditingLists& lists_;
    QPointer<HintPanel> panel_;
    const QObject* servViewport_ = nullptr;
    const QObject* detViewport_ = nullptr;
};

ListHints* InstallListHints(TFormMain& main);

}  // namespace kestrova::ui
