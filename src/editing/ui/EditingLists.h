#pragma once
// The main window's services list, bouquet contents list and bouquet tree over the editing core:
// the models on the lists pane's views, the filter boxes, the search commands, the command tables
// of the three lists (popup menus, keys, double clicks), and the core's reports (changes, counters,
// repaints) passed on to the window.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BouquetTreeEditor.h"
#include "EditorHooks.h"
#include "ListCommands.h"
#include "ListKeys.h"
#include "ListOptions.h"
#include "ListsContext.h"
#include "MainLists.h"
#include "PopupMenus.h"
#include "ServiceView.h"
#include "ShownBouquet.h"

class QAbstractItemView;
class QItemSelection;
class QKeyEvent;
class QMenu;
class QModelIndex;
class QPoint;

namespace kestrova::ui {

class BouquetTreeModel;
class ContentsModel;
class ListDragDrop;
class ServicesModel;
class TFormAdd;
class TFormMain;

// The list options a configuration gives.
ListOptions ListOptionsOf(const Config& config);

class EditingLists : public QObject, public MainLists, public EditorHooks {
    Q_OBJECT
  public:
    EditingLists(TFormMain& main, const ListWidgets& widgets);
    ~EditingLists() override;

    // MainLists.
    void applyConfiguration() override;
    void retranslate(const QStringList& servicesTitles, const QStringList& contentsTitles) override;
    void restoreLayout(const Config& config) override;
    void saveLayout(Config& config) const override;
    void beforeSetReplaced() override;
    void afterSetLoaded() override;
    void storeDetails() override;
    void resetServiceFilters() override;
    int displayedServices() override;
    int shownEntries() const override;
    std::vector<QWidget*> createDialogs() override;
    // Whether a player can stream now (the popup menus' stream entries); none by default.
    void setPlayerAvailable(std::function<bool()> available) { playerAvailable_ = std::move(available); }
    std::string stateDump() const override;

    // EditorHooks.
    void setChanged() override;
    void updateCounters() override;
    void repaintServices() override;
    void shownBouquetChanged() override;
    void treeChanged() override;
    void treeSelectionChanged() override;
    void editTreeLabel(const TreeItem& item) override;
    void enableRepeatSearch() override;

    // The core objects behind the views.
    ServiceView& services() { return *services_; }
    ShownBouquet& shown() { return shown_; }
    BouquetTreeEditor& tree() { return tree_; }
    const ListOptions& options() const { return options_; }
    ServicesModel& servicesModel() { return *servModel_; }
    ContentsModel& contentsModel() { return *detModel_; }
    BouquetTreeModel& treeModel() { return *treeModel_; }

    // Commands of the lists.
    void applyFilter();
    void searchServices(SearchMode mode);
    void sortServices(int column);
    void sortContents(int column);
    void deleteEntries();
    void locateInServices();
    void runServicesKey(ServiceListCommand command);
    void runContentsKey(DetListCommand command);
    void runTreeKey(TreeCommand command);
    // The satellite choices of the set, the current one kept.
    void rebuildSatelliteChoices();

    // The core's objects over the loaded set, for a command.
    ListsContext context();
    // Before a command of the core the views' selections become the core's; after it the views
    // show the core's again.
    void takeViewSelections();
    void showCoreSelections();
    // The "Create Bouquet" commands of the services list.
    void makeBouquetForSatellite();
    void makeBouquetsPerSatellite();
    void makeBouquetForPackage();
    void makeBouquetsPerPackage();
    // The add-to-bouquet dialog, made at its first use.
    TFormAdd& formAdd();
    // Dragging and dropping on the lists.
    ListDragDrop& drags() { return *drags_; }

    // The widgets the lists run on.
    const ListWidgets& widgets() const { return widgets_; }

    // The command tables of the three lists: their popup menus, keys and double clicks. Other parts
    // bind the handlers of their commands here.
    ServicesCommands& servicesCommands() { return *servMenu_; }
    ContentsCommands& contentsCommands() { return *detMenu_; }
    TreeCommands& treeCommands() { return *treeMenu_; }
    // The popup menus, set up for the current selection as an opening sets them (not shown).
    ServicesCommands& preparedServicesPopup();
    ContentsCommands& preparedContentsPopup();
    TreeCommands& preparedTreePopup();
    // The "Delete Satellite" entries of the last opening, with the positions they stand for.
    const std::vector<SatelliteChoice>& deleteSatelliteChoices() const { return deleteSatelliteChoices_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PopupContext popupContext() const;
    bool servicesKey(QKeyEvent* e, bool overrideOnly);
    bool contentsKey(QKeyEvent* e, bool overrideOnly);
    bool treeKey(QKeyEvent* e, bool overrideOnly);
    void reloadServices();
    void pushServicesSelection();
    void showServicesSelection(bool scroll);
    void pushContentsSelection();
    void showContentsSelection(bool scroll);
    void treeSelectionEdited(const QItemSelection& selected, const QItemSelection& deselected);
    void treeCurrentEdited(const QModelIndex& current);
    void showTreeSelection();
    void keepTreeExpansion();
    void restoreTreeExpansion();
    void showBouquetLabel();
    void servicesMenuAt(const QPoint& pos);
    void contentsMenuAt(const QPoint& pos);
    void treeMenuAt(const QPoint& pos);

    TFormMain& main_;
    const ListWidgets widgets_;
    ListOptions options_;
    std::unique_ptr<ServiceView> services_;
    ShownBouquet shown_;
    BouquetTreeEditor tree_;
    ServicesModel* servModel_ = nullptr;
    ContentsModel* detModel_ = nullptr;
    BouquetTreeModel* treeModel_ = nullptr;
    std::unique_ptr<ServicesCommands> servMenu_;
    std::unique_ptr<ContentsCommands> detMenu_;
    std::unique_ptr<TreeCommands> treeMenu_;
    std::vector<SatelliteChoice> deleteSatelliteChoices_;
    ListDragDrop* drags_ = nullptr;
    QPointer<TFormAdd> formAdd_;
    std::function<bool()> playerAvailable_;

    // Set while a view's selection is being set from the core, so it is not read back.
    bool settingServ_ = false;
    bool settingDet_ = false;
    bool settingTree_ = false;
    bool attached_ = false;
    std::array<bool, 3> expanded_{true, true, true};
    std::string typed_;
    QElapsedTimer typedAt_;
};

std::unique_ptr<MainLists> MakeEditingLists(TFormMain& main, const ListWidgets& widgets);

}  // namespace kestrova::ui
