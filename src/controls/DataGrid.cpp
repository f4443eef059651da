/*
 * Puts a GridView over a DatasetModel, with a GridFooter below it, and keeps the view's current
 * row and the dataset's current record in step in both directions. The model gets the data source
 * and the column list. The grid listens to the source to select the dataset's row (followDataset),
 * and to the selection to move the dataset (viewMoved); m_following stops the two from feeding
 * each other. Header clicks sort the dataset itself. Column, scroll and row changes repaint the
 * footer so its cells stay under their columns.
 */
#include "controls/DataGrid.h"

#include "controls/GridFooter.h"
#include "controls/GridView.h"
#include "controls/Guarded.h"
#include "data/dataset/DataSource.h"
#include "data/dataset/Dataset.h"
#include "data/engine/StoredTruth.h"
#include "support/SharedValues.h"

#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), Tagged(this), m_model(new DatasetModel(this)), m_view(new GridView(this)),
      m_footer(new GridFooter(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    m_view->setObjectName(QStringLiteral("view"));
    m_view->setDatasetModel(m_model);
    // Cells are never edited in the grid. One whole row is selected at a time, and it stands for
    // the current record.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Sideways by pixels: a step by whole columns would throw a wide column out of view at once.
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusProxy(m_view);

    // Row height follows the font: text height plus 6 pixels, so a 14-pixel font gives 20. It is
    // also set as the minimum so rows are never squeezed.
    const int rowHeight = m_view->fontMetrics().height() + 6;
    QHeaderView* rows = m_view->verticalHeader();
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);

    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // At the start no column carries the sort mark, and the rows keep the dataset's order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    // A header click sorts the dataset through sortRequested rather than sorting the view.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &DataGrid::sortRequested);
    // The footer is repainted when columns are resized, moved or laid out again, or scrolled
    // sideways, so each footer cell stays under its column.
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::updateFooter);
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::updateFooter);
    connect(header, &QHeaderView::geometriesChanged, this, &DataGrid::updateFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::updateFooter);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::updateFooter);
    connect(m_model, &DatasetModel::captionsChanged, m_view->columnHeader(), &GridHeader::remeasure);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::updateFooter);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { viewMoved(current); });
    // The menu opens only if one was set with setContextMenu, at the clicked point in screen
    // coordinates.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (m_menu)
            m_menu->popup(m_view->viewport()->mapToGlobal(position));
    });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSource(DataSource* source)
{
    // Signals from the previous source are dropped so it no longer moves this grid.
    if (DataSource* old = m_model->dataSource())
        disconnect(old, nullptr, this, nullptr);
    // The model hears of a change before the grid, so the grid selects in the updated rows.
    m_model->setDataSource(source);
    if (source) {
        connect(source, &DataSource::currentChanged, this, &DataGrid::followDataset);
        connect(source, &DataSource::reset, this, &DataGrid::datasetReset);
        connect(source, &DataSource::datasetChanged, this, &DataGrid::datasetReset);
        connect(source, &DataSource::rowInserted, this, &DataGrid::updateFooter);
        connect(source, &DataSource::rowRemoved, this, &DataGrid::updateFooter);
    }
    // This also runs for a null source: the selection is cleared and the footer repainted.
    datasetReset();
}

DataSource* DataGrid::dataSource() const
{
    return m_model->dataSource();
}

Dataset* DataGrid::dataset() const
{
    return m_model->dataset();
}

QTableView* DataGrid::view() const
{
    return m_view;
}

GridColumn& DataGrid::addColumn(const QString& name, const QString& caption, const QString& field,
                                GridColumn::Kind kind)
{
    return adopt(new GridColumn(name, caption, field, kind, this));
}

GridColumn& DataGrid::addLookupColumn(const QString& name, const QString& caption, const QString& field,
                                      DataSource* source, const QString& keyField, const QString& displayField)
{
    GridColumn& column = adopt(new GridColumn(name, caption, field, GridColumn::Kind::Lookup, this));
    column.setLookup(source, keyField, displayField);
    return column;
}

GridColumn& DataGrid::adopt(GridColumn* column)
{
    m_columns << column;
    // The whole list is handed to the model on each add. Every column's width and visibility are
    // then applied again, because section numbers follow positions in the list.
    m_model->setColumns(m_columns);
    m_view->columnHeader()->remeasure();
    for (GridColumn* each : std::as_const(m_columns))
        applyLayout(each);
    connect(column, &GridColumn::layoutChanged, this, [this, column] { applyLayout(column); });
    connect(column, &GridColumn::captionChanged, this, [this, column] { applyLayout(column); });
    connect(column, &GridColumn::contentChanged, this, &DataGrid::updateFooter);
    // The current record is selected again, since followDataset clears the selection while there
    // are no columns.
    followDataset(dataset() ? dataset()->recNo() : -1);
    return *column;
}

void DataGrid::applyLayout(GridColumn* column)
{
    const int section = m_columns.indexOf(column);
    if (section < 0)
        return;
    m_view->setColumnHidden(section, !column->isVisible());
    // Never narrower than its caption, sort mark included: a caption cut to "自定…" names nothing.
    const int captionWidth = GridHeader::widthFor(column->caption(), m_view->horizontalHeader()->fontMetrics());
    // A set width is kept but widened to fit the caption. With no width set, the caption gets 12
    // extra pixels and the column is at least 64 wide. For example, a caption 40 wide gives 64,
    // and one 80 wide gives 92.
    const int width = column->width() > 0 ? std::max(column->width(), captionWidth) : std::max(64, captionWidth + 12);
    m_view->setColumnWidth(section, width);
    updateFooter();
}

GridColumn* DataGrid::column(const QString& name) const
{
    for (GridColumn* column : m_columns)
        if (column->objectName() == name)
            return column;
    return nullptr;
}

QList<GridColumn*> DataGrid::visibleColumns() const
{
    QList<GridColumn*> shown;
    const QHeaderView* header = m_view->horizontalHeader();
    // Walks the visual positions, so the list follows the order the user sees after moving
    // columns, and hidden sections are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (section >= 0 && section < m_columns.size() && !header->isSectionHidden(section))
            shown << m_columns[section];
    }
    return shown;
}

QVariant DataGrid::cellValue(int row, const GridColumn* column) const
{
    return m_model->cellValue(row, m_columns.indexOf(const_cast<GridColumn*>(column)));
}

QString DataGrid::cellText(int row, const GridColumn* column) const
{
    return m_model->cellText(row, m_columns.indexOf(const_cast<GridColumn*>(column)));
}

void DataGrid::setRowStyle(DatasetModel::RowStyle style)
{
    m_model->setRowStyle(std::move(style));
}

void DataGrid::highlightRowsWhere(const QString& booleanField)
{
    // The field index is looked up on each call, so the style still works after the dataset is
    // reopened. When there is no field of that name, rows get no style.
    setRowStyle([this, booleanField](int row) -> std::optional<GridRowStyle> {
        Dataset* rows = dataset();
        const int field = rows ? rows->fieldIndex(booleanField) : -1;
        if (field < 0)
            return std::nullopt;
        if (isStoredTrue(rows->valueAt(row, field)))
            return highlightRowStyle();
        return std::nullopt;
    });
}

void DataGrid::setContextMenu(QMenu* menu)
{
    // The old menu's actions are removed from the grid and the new ones added, so their keyboard
    // shortcuts act through the grid.
    if (m_menu)
        for (QAction* action : m_menu->actions())
            removeAction(action);
    m_menu = menu;
    if (menu)
        addActions(menu->actions());
}

QMenu* DataGrid::contextMenu() const
{
    return m_menu;
}

QString DataGrid::footerText(const QString& columnName) const
{
    const GridColumn* found = column(columnName);
    // Footer text is worked out from the model's total row count. An unknown column name gives
    // empty text.
    return found ? found->footerText(m_model->totalRows()) : QString();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

void DataGrid::setRowIndicatorVisible(bool visible)
{
    m_view->verticalHeader()->setVisible(visible);
    updateFooter();
}

void DataGrid::updateFooter()
{
    m_footer->update();
}

void DataGrid::datasetReset()
{
    // A reset that comes from this grid's own sort keeps the sort mark; any other reset clears it.
    // Header signals are blocked so that clearing the mark does not trigger a sort.
    if (!m_sorting) {
        // A reopened row set is in the statement's order again.
        const QSignalBlocker quiet(m_view->horizontalHeader());
        m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    followDataset(dataset() && dataset()->active() ? dataset()->recNo() : -1);
    updateFooter();
}

void DataGrid::followDataset(int row)
{
    // m_following stops re-entry. Setting the current index fires currentRowChanged, which would
    // otherwise call viewMoved and move the dataset again.
    if (m_following)
        return;
    m_following = true;
    QItemSelectionModel* selection = m_view->selectionModel();
    if (row < 0 || m_columns.isEmpty()) {
        selection->clear();
    } else {
        // The row is fetched into the model before an index to it is made.
        m_model->ensureFetched(row);
        // The current column is kept if it is shown. Otherwise the first visual column is tried,
        // then later ones until one is not hidden. If every column is hidden, column 0 is used.
        int column = m_view->currentIndex().column();
        if (column < 0 || m_view->isColumnHidden(column))
            column = m_view->horizontalHeader()->logicalIndex(0);
        for (int visual = 0; column >= 0 && m_view->isColumnHidden(column) && visual < m_columns.size(); ++visual)
            column = m_view->horizontalHeader()->logicalIndex(visual);
        const QModelIndex target = m_model->index(row, std::max(column, 0));
        selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(target);
    }
    m_following = false;
}

void DataGrid::viewMoved(const QModelIndex& current)
{
    // Moves made while the grid itself follows the dataset, or while the model is changing rows,
    // are not the user's and are ignored.
    if (m_following || m_model->isUpdating() || !current.isValid())
        return;
    Dataset* rows = dataset();
    if (!rows || !rows->active())
        return;
    // The move runs through runGuarded. If the dataset did not end up on the clicked row, the view
    // goes back to the dataset's record.
    runGuarded([&] { rows->moveTo(current.row()); });
    if (rows->recNo() != current.row())
        followDataset(rows->recNo()); // the record being edited stays current
}

void DataGrid::sortRequested(int section, Qt::SortOrder order)
{
    Dataset* rows = dataset();
    const int field = m_model->fieldIndexOf(section);
    // Sorting is refused without an open dataset or a field behind the column, or while a record
    // is being edited. The mark is then cleared with header signals blocked, so this handler is
    // not called again.
    if (!rows || !rows->active() || field < 0 || rows->isEditing()) {
        const QSignalBlocker quiet(m_view->horizontalHeader());
        m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    // m_sorting tells datasetReset, if sortBy resets the dataset, to keep the new sort mark.
    m_sorting = true;
    runGuarded([&] { rows->sortBy(field, order); });
    m_sorting = false;
}
