/*
 * Presents a source model's rows under the user's own list of columns, finds each column by field
 * name among the source's horizontal headers, and formats values for display. remap builds the
 * table from grid columns to source columns, sourceIndex and rawValue read through it, and data,
 * footerText and setData build on rawValue. Source changes other than rows appended at the end
 * reach the views as removal of every row followed by insertion of every row. m_changing keeps
 * that pair from nesting, and m_rows counts the rows the views were told of.
 */
#include "app/grid/gridmodel.h"

#include "app/rules/cellvalue.h"
#include "app/rules/numberformat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// Formats written for the grids use "mm" for months, "nn" for minutes and
// "hh" for hours; Qt wants "MM", "mm" and "HH".
QString qtDateTimeFormat(const QString &format)
{
    // Each character is mapped on its own, so "yyyy-mm-dd hh:nn" becomes "yyyy-MM-dd HH:mm"; every
    // other character passes through unchanged.
    QString out;
    const QString f = format;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('m'))
            out += QLatin1Char('M');
        else if (c == QLatin1Char('n'))
            out += QLatin1Char('m');
        else if (c == QLatin1Char('h'))
            out += QLatin1Char('H');
        else
            out += c;
    }
    return out;
}

bool isDateTimeFormat(const QString &format)
{
    // A y, d, h, n or s in either case makes it a date/time format; a format without any of them,
    // such as "0.00" or even a bare "mm", is taken as a number format.
    for (const QChar c : format) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('y') || l == QLatin1Char('d') || l == QLatin1Char('h') || l == QLatin1Char('n')
            || l == QLatin1Char('s'))
            return true;
    }
    return false;
}

}  // namespace

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setSourceModel(QAbstractItemModel *records)
{
    // Connections to the previous source are dropped first, so its later signals no longer reach
    // this model.
    beginResetModel();
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = records;
    if (records) {
        // Any change of the rows' shape is passed on as "all rows removed,
        // all rows inserted" rather than as a reset, so that the view keeps the
        // widths, order and hidden state of its columns. Rows added at the end,
        // as a record set fetches them, are passed on as they are: the whole
        // list again for each piece would make a long list slow to open.
        auto begin = [this] { sourceChangeBegins(); };
        auto end = [this] { sourceChangeEnds(); };
        m_connections << connect(records, &QAbstractItemModel::modelAboutToBeReset, this, begin)
                      << connect(records, &QAbstractItemModel::modelReset, this, end)
                      << connect(records, &QAbstractItemModel::layoutAboutToBeChanged, this, begin)
                      << connect(records, &QAbstractItemModel::layoutChanged, this, end)
                      << connect(records, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                 [this](const QModelIndex &parent, int first, int last) {
                                     sourceRowsComing(parent, first, last);
                                 })
                      << connect(records, &QAbstractItemModel::rowsInserted, this, [this] { sourceRowsCame(); })
                      << connect(records, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin)
                      << connect(records, &QAbstractItemModel::rowsRemoved, this, end)
                      << connect(records, &QAbstractItemModel::columnsAboutToBeInserted, this, begin)
                      << connect(records, &QAbstractItemModel::columnsInserted, this, end)
                      << connect(records, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin)
                      << connect(records, &QAbstractItemModel::columnsRemoved, this, end)
                      << connect(records, &QAbstractItemModel::headerDataChanged, this,
                                 [this] {
                                     sourceChangeBegins();
                                     sourceChangeEnds();
                                 })
                      << connect(records, &QAbstractItemModel::dataChanged, this, &GridModel::onSourceDataChanged)
                      << connect(records, &QObject::destroyed, this, [this] {
                             sourceChangeBegins();
                             // m_source is cleared between the two calls so that sourceChangeEnds
                             // finds no rows to insert.
                             m_source = nullptr;
                             m_connections.clear();
                             sourceChangeEnds();
                         });
    }
    remap();
    // The row count is taken inside the reset, so views learn it from the reset itself.
    m_rows = m_source ? m_source->rowCount() : 0;
    endResetModel();
}

void GridModel::sourceChangeBegins()
{
    // Only the first begin acts; further begins before the end find m_changing set and do nothing,
    // so the rows are removed once.
    if (m_changing)
        return;
    m_changing = true;
    // With no rows announced there is nothing to remove, and an empty range must not be passed to
    // beginRemoveRows.
    if (m_rows > 0) {
        beginRemoveRows(QModelIndex(), 0, m_rows - 1);
        m_rows = 0;
        endRemoveRows();
    }
}

void GridModel::sourceRowsComing(const QModelIndex &parent, int first, int last)
{
    // Rows are passed on one by one only when they are top-level rows added right after the last
    // announced row while views and source agree on the count. With 100 rows shown and in the
    // source, rows 100 to 149 pass; rows 10 to 19 take the remove-all path.
    if (m_changing || parent.isValid() || first != m_rows || m_rows != (m_source ? m_source->rowCount() : 0)) {
        sourceChangeBegins();
        return;
    }
    // The count is held until rowsInserted, because m_rows may only grow between beginInsertRows
    // and endInsertRows.
    m_appending = last - first + 1;
    beginInsertRows(QModelIndex(), first, last);
}

void GridModel::sourceRowsCame()
{
    // A zero count means sourceRowsComing took the remove-all path, so this finishes it by
    // inserting all rows again.
    if (m_appending == 0) {
        sourceChangeEnds();
        return;
    }
    m_rows += m_appending;
    m_appending = 0;
    endInsertRows();
}

void GridModel::sourceChangeEnds()
{
    if (!m_changing)
        return;
    m_changing = false;
    // Columns are matched again before rows come back, since a reset or a change of columns can
    // move fields in the source.
    remap();
    const int n = m_source ? m_source->rowCount() : 0;
    if (n > 0) {
        beginInsertRows(QModelIndex(), 0, n - 1);
        m_rows = n;
        endInsertRows();
    }
}

void GridModel::noteWidth(int column, int width)
{
    // Widths of zero or less, as a section reports when it is hidden, are not kept, so the last
    // real width survives hiding.
    if (column >= 0 && column < m_columns.size() && width > 0)
        m_columns[column].width = width;
}

void GridModel::noteVisible(int column, bool visible)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].visible = visible;
}

void GridModel::setColumns(const GridColumns &columns)
{
    beginResetModel();
    m_columns = columns;
    remap();
    endResetModel();
}

void GridModel::setColumn(int column, const GridColumn &value)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // Only a change of field, compared without letter case, needs the source column looked up
    // again; other changes only need a redraw.
    const bool fieldChanged = m_columns.at(column).fieldName.compare(value.fieldName, Qt::CaseInsensitive) != 0;
    m_columns[column] = value;
    if (fieldChanged)
        remap();
    emit headerDataChanged(Qt::Horizontal, column, column);
    // The whole column is reported as changed so that its cells redraw in the new format.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int GridModel::columnOfField(const QString &fieldName) const
{
    // When two columns show the same field, the first one wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int GridModel::sourceColumnOf(const QString &fieldName) const
{
    if (!m_source || fieldName.isEmpty())
        return -1;
    const int n = m_source->columnCount();
    for (int c = 0; c < n; ++c)
        if (m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                .toString()
                .compare(fieldName, Qt::CaseInsensitive)
            == 0)
            return c;
    return -1;
}

void GridModel::remap()
{
    m_sourceColumns.clear();
    for (const GridColumn &c : std::as_const(m_columns))
        m_sourceColumns << sourceColumnOf(c.fieldName);
}

void GridModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // Changes are ignored while a remove-all is pending or for rows the views were not yet told
    // of. Otherwise every grid column of the changed rows is reported, since the grid's columns
    // are in a different order from the source's.
    if (m_columns.isEmpty() || !topLeft.isValid() || m_changing || bottomRight.row() >= m_rows)
        return;
    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), int(m_columns.size()) - 1));
}

QModelIndex GridModel::sourceIndex(int row, int column) const
{
    if (!m_source || row < 0 || row >= m_rows || column < 0 || column >= m_sourceColumns.size())
        return QModelIndex();
    const int sc = m_sourceColumns.at(column);
    // A column whose field is not in the source gives an invalid index, so it reads as empty and
    // cannot be written.
    if (sc < 0)
        return QModelIndex();
    return m_source->index(row, sc);
}

QVariant GridModel::rawValue(int row, int column) const
{
    const QModelIndex si = sourceIndex(row, column);
    return si.isValid() ? m_source->data(si, Qt::EditRole) : QVariant();
}

double GridModel::columnSum(int column) const
{
    double sum = 0;
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        const QVariant v = rawValue(r, column);
        if (!v.isNull())
            sum += v.toDouble();
    }
    return sum;
}

QString GridModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const GridColumn &c = m_columns.at(column);
    switch (c.footerType) {
    case GridColumn::FooterText:
        return c.footerText;
    case GridColumn::FooterSum:
        // The sum is a double, so it takes the column's number format, or 15 significant digits
        // when the format is empty.
        return formatValue(columnSum(column), c.displayFormat);
    default:
        return QString();
    }
}

bool GridModel::isNumeric(const QVariant &value)
{
    return CellValue::isNumeric(value);
}

QString GridModel::formatValue(const QVariant &value, const QString &format)
{
    if (value.isNull())
        return QString();
    const QString fmt = format.trimmed();
    // A number takes the format only when the format has no date/time letters. Without one, a
    // double prints with up to 15 significant digits, so 0.1 + 0.2 shows as 0.3, and an integer
    // prints as it is.
    if (isNumeric(value)) {
        if (!fmt.isEmpty() && !isDateTimeFormat(fmt))
            return formatNumber(value.toDouble(), fmt);
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        // An empty format gives year-month-day dates and 24-hour times; a date-time shows only its
        // date unless the format asks for more.
        return value.toDate().toString(fmt.isEmpty() ? QStringLiteral("yyyy-MM-dd") : qtDateTimeFormat(fmt));
    case QMetaType::QTime:
        return value.toTime().toString(fmt.isEmpty() ? QStringLiteral("HH:mm:ss") : qtDateTimeFormat(fmt));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(fmt.isEmpty() ? QStringLiteral("yyyy-MM-dd") : qtDateTimeFormat(fmt));
    default:
        // Strings and other types show as they are; the format is not applied to them.
        return value.toString();
    }
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size() || index.row() >= m_rows)
        return QVariant();
    const GridColumn &c = m_columns.at(index.column());
    // A tick box shows no text, and it counts as ticked when its raw value is non-zero.
    if (c.tickBox && role == Qt::CheckStateRole)
        return rawValue(index.row(), index.column()).toDouble() != 0 ? Qt::Checked : Qt::Unchecked;
    switch (role) {
    case Qt::DisplayRole:
        if (c.tickBox)
            return QVariant();
        return formatValue(rawValue(index.row(), index.column()), c.displayFormat);
    case Qt::EditRole:
    case RawValueRole:
        return rawValue(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        int a = c.alignment;
        // ByType is decided cell by cell, so in a column holding both numbers and texts each cell
        // aligns by its own value.
        if (a == GridColumn::ByType)
            a = isNumeric(rawValue(index.row(), index.column())) ? GridColumn::Right : GridColumn::Left;
        const Qt::Alignment h = a == GridColumn::Right    ? Qt::AlignRight
                                : a == GridColumn::Centre ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == TableRole) {
        // TableRole is passed on to the source header of the field's column; -1 or no source gives
        // an empty value.
        const int sc = m_sourceColumns.value(section, -1);
        return m_source && sc >= 0 ? m_source->headerData(sc, Qt::Horizontal, TableRole) : QVariant();
    }
    // "期初费用|应收": the heading over the sub-heading, on two lines.
    if (role == Qt::DisplayRole)
        return QString(m_columns.at(section).caption).replace(QLatin1Char('|'), QLatin1Char('\n'));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A tick box is checkable whenever the source allows editing, even in a grid that is not
    // editable or a column marked read-only, and it is never editable as text.
    if (index.column() < m_columns.size() && m_columns.at(index.column()).tickBox) {
        const QModelIndex si = sourceIndex(index.row(), index.column());
        if (si.isValid() && (m_source->flags(si) & Qt::ItemIsEditable))
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    if (!m_editable || index.column() >= m_columns.size() || m_columns.at(index.column()).readOnly)
        return f;
    // The record set has the last word: a batch keeps locked rows and columns.
    const QModelIndex si = sourceIndex(index.row(), index.column());
    if (si.isValid() && (m_source->flags(si) & Qt::ItemIsEditable))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole) {
        // The tick is checked against flags and then written as 1 or 0 in EditRole.
        if (!(flags(index) & Qt::ItemIsUserCheckable))
            return false;
        const int ticked = value.toInt() == Qt::Checked ? 1 : 0;
        return m_source->setData(sourceIndex(index.row(), index.column()), ticked, Qt::EditRole);
    }
    // Typed values pass only where flags allow them, so non-editable grids, read-only columns and
    // cells the source locks all refuse them.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return m_source->setData(sourceIndex(index.row(), index.column()), value, Qt::EditRole);
}
