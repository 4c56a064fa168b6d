/*
 * Connects the three list widgets to simple models and keeps them in step with the loaded set.
 * When a set is exchanged, beforeSetReplaced has to run first to empty the views and
 * afterSetLoaded afterwards to fill them from the session. Column widths travel between the header
 * views and Config through restoreLayout and saveLayout. The contents list has no rows here, so
 * its entry counter stays at 0.
 */
#include "MainLists.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

#include "Config.h"
#include "ListModels.h"
#include "QtText.h"
#include "TFormMain.h"

namespace kestrova::ui {

namespace {

class PlaceholderLists : public MainLists {
  public:
    // The models get the window as their Qt parent, which deletes them; the raw pointers here do
    // not own them. The set is looked up through the session at each call, so no reference to a
    // replaced set is kept.
    PlaceholderLists(TFormMain& main, const ListWidgets& widgets) : main_(main), f_(widgets) {
        serv_ = new ServicesListModel([this]() -> const FileSet& { return main_.session().set(); },
                                      [this] { return main_.fileSetOptions().Transliteration; }, &main);
        f_.lvServ->setModel(serv_);
        det_ = new ContentsListModel(&main);
        f_.lvDet->setModel(det_);
        tree_ = new QStandardItemModel(&main);
        f_.tv->setModel(tree_);
    }

    void retranslate(const QStringList& servicesTitles, const QStringList& contentsTitles) override {
        serv_->setTitles(servicesTitles);
        det_->setTitles(contentsTitles);
    }

    // Needs the models in place, since a header has sections only for the columns of its model. A
    // services column without a stored width gets a default: 160 for column 0, 110 for column 1
    // and 60 for the others.
    void restoreLayout(const Config& c) override {
        const ListWidgets& f = f_;
        QHeaderView* serv = f.lvServ->horizontalHeader();
        for (int i = 0; i < serv_->columnCount(); ++i) {
            auto stored = c.lvServWidths.find(i);
            serv->resizeSection(i, stored != c.lvServWidths.end() ? stored->second
                                   : i == 0                       ? 160
                                   : i == 1                       ? 110
                                                                  : 60);
        }
        f.lvServ->setColumnHidden(serv_->columnCount() - 1, true);  // the running number
        QHeaderView* det = f.lvDet->horizontalHeader();
        for (int i = 0; i < det_->columnCount(); ++i) {
            // Only the first four columns have stored widths and are shown; the remaining twelve
            // are hidden.
            if (i < 4)
                det->resizeSection(i, c.lvDetWidths[static_cast<size_t>(i)]);
            else
                f.lvDet->setColumnHidden(i, true);
        }
    }

    void saveLayout(Config& c) const override {
        QHeaderView* serv = f_.lvServ->horizontalHeader();
        for (int i = 0; i < serv_->columnCount(); ++i)
            c.lvServWidths[i] = serv->sectionSize(i);
        QHeaderView* det = f_.lvDet->horizontalHeader();
        // Goes over the same four columns that restoreLayout reads back.
        for (int i = 0; i < 4; ++i)
            c.lvDetWidths[static_cast<size_t>(i)] = det->sectionSize(i);
    }

    void beforeSetReplaced() override {
        // Going to 0 keeps the view from asking for rows during the exchange, and makes the later
        // count a change even if the new set has just as many services.
        serv_->setRowCountTo(0);
        tree_->clear();
    }

    void afterSetLoaded() override {
        FillBouquetTree(*tree_, main_.session().set().tree, main_.fileSetOptions().Transliteration);
        f_.tv->expandAll();
        // With no rows there is no index to scroll to; otherwise the first root is brought back to
        // the top after expanding.
        if (tree_->rowCount() > 0) f_.tv->scrollTo(tree_->index(0, 0), QAbstractItemView::PositionAtTop);
        serv_->setRowCountTo(static_cast<int>(main_.session().set().cdsSERV.size()));
    }

    void resetServiceFilters() override {
        const ListWidgets& f = f_;
        f.eName->clear();
        f.ePackage->clear();
        f.cbSatSystem->setCurrentIndex(0);
        f.cbCrypto->setCurrentIndex(0);
    }

    int displayedServices() override {
        int shown = serv_->rowCount();
        // No filter here: the list shows every service.
        serv_->setRowCountTo(static_cast<int>(main_.session().set().cdsSERV.size()));
        return shown;
    }
    int shownEntries() const override { return det_->rowCount(); }

  private:
    TFormMain& main_;
    ListWidgets f_;
    ServicesListModel* serv_;
    ContentsListModel* det_;
    QStandardItemModel* tree_;
};

}  // namespace

// The widget pointers are copied, but the window is kept by reference and must outlive the
// returned object.
std::unique_ptr<MainLists> MakePlaceholderLists(TFormMain& main, const ListWidgets& widgets) {
    return std::make_unique<PlaceholderLists>(main, widgets);
}

}  // namespace kestrova::ui
