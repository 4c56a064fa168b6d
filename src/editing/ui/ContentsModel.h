#pragma once
// The bouquet contents list as a Qt model over the shown bouquet. Its columns are the four shown
// ones in display order (channel number, name, type, position), then the hidden ones; the stream
// address has no column.
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "FileSet.h"
#include "ListOptions.h"
#include "Options.h"
#include "ShownBouquet.h"

namespace kestrova::ui {

class ContentsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kColumns = 15;
    static constexpr int kShownColumns = 4;

    ContentsModel(const ShownBouquet& shown, const ListOptions& options, const FileSetOptions& fileOptions,
                  QObject* parent = nullptr);

    // The set whose lock mode and settings version decide the colours; none between sets.
    void setSet(const FileSet* set) { set_ = set; }
    // Titles of the four shown columns, in display order.
    void setTitles(const QStringList& titles);
    void setListBackground(const QColor& colour);
    // The name shown for an entry of a missing service that has no text of its own (translated).
    void setMissingCaption(const QString& caption);
    // The rows were replaced, reordered, added or removed.
    void reload();
    // Every row drawn anew (a new row colour), the selection kept.
    void repaintRows();

    static DetCol columnOf(int column);
    static std::optional<int> columnFor(DetCol c);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const ShownBouquet& shown_;
    const ListOptions& options_;
    const FileSetOptions& fileOptions_;
    const FileSet* set_ = nullptr;
    QStringList titles_;
    QColor background_ = Qt::white;
    QString missingCaption_ = QStringLiteral("(not in the services file)");
    int rows_ = 0;
};

}  // namespace kestrova::ui
