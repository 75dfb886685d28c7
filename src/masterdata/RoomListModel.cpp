/*
 * Serves the room list of the rooms window on top of DatasetModel. Ordinary columns read the
 * room's fields, while columns whose field starts with '#' are not dataset fields: they are
 * answered from m_leases, looked up by the row's id. setLeases replaces that lookup and resets the
 * model, and the row style is worked out per row through Rooms::RowStyleAt against the current
 * day.
 */
#include "masterdata/RoomListModel.h"

#include "data/Dataset.h"
#include "data/RuntimeSettings.h"
#include "services/Clock.h"

namespace {

// Columns that show the active lease rather than a field of the room.
const QString kTenant = QStringLiteral("#zkhname");
const QString kPaymentType = QStringLiteral("#jzlx");
const QString kSettlementDay = QStringLiteral("#jfdate");

// Only formats starting with '0' (the money format "0.00") are right-aligned; "date", "check" and
// plain text keep the default alignment.
ColumnSpec col(const QString& caption, const QString& field, int width,
               const QString& format = {}) {
    ColumnSpec c;
    c.caption = caption;
    c.field = field;
    c.width = width;
    c.format = format;
    if (format.startsWith(QLatin1Char('0')))
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// Four fee captions and the prefixes of two price captions come from the settings, so these column
// headers follow the custom names.
QList<ColumnSpec> roomColumns(const RuntimeSettings& s) {
    const QString money = QStringLiteral("0.00");
    return {col(QStringLiteral("楼栋号"), QStringLiteral("expand7"), 60),
            col(QStringLiteral("房号"), QStringLiteral("code"), 80),
            col(QStringLiteral("客户名称"), kTenant, 80),
            col(QStringLiteral("房屋类型"), QStringLiteral("fwlx"), 70),
            col(QStringLiteral("收费类型"), kPaymentType, 70),
            col(QStringLiteral("租金有效期"), QStringLiteral("zjyxq"), 84, QStringLiteral("date")),
            col(QStringLiteral("结算时间"), kSettlementDay, 60),
            col(QStringLiteral("每月租金"), QStringLiteral("expand5"), 70, money),
            col(QStringLiteral("面积"), QStringLiteral("expand1"), 50, money),
            col(QStringLiteral("房屋押金"), QStringLiteral("expand4"), 70, money),
            col(s.field0, QStringLiteral("expand13"), 60, money),
            col(s.field01, QStringLiteral("expand14"), 60, money),
            col(s.field1, QStringLiteral("field1"), 60, money),
            col(s.field2, QStringLiteral("field2"), 60, money),
            col(s.ls + QStringLiteral("单价"), QStringLiteral("z2"), 60, money),
            col(s.db + QStringLiteral("单价"), QStringLiteral("z3"), 60, money),
            col(QStringLiteral("设备及其他详细说明"), QStringLiteral("expand20"), 140),
            col(QStringLiteral("已入住"), QStringLiteral("expand10"), 50, QStringLiteral("check"))};
}

} // namespace

RoomListModel::RoomListModel(Dataset* ds, const RuntimeSettings& names, QObject* parent)
    : DatasetModel(ds, roomColumns(names), parent) {
    // The lambda keeps the dataset pointer and asks Clock::today() on each call, so the row styles
    // follow the date at the time the rows are drawn rather than at construction.
    setRowStyle([ds](int row) { return Rooms::RowStyleAt(*ds, row, Clock::today()); });
}

void RoomListModel::setLeases(QHash<qint64, Rooms::LeaseLine> leases) {
    // A full reset makes every view read all the lease columns again.
    beginResetModel();
    m_leases = std::move(leases);
    endResetModel();
}

QVariant RoomListModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const QString& field = columns()[index.column()].field;
        // Only display and edit roles of '#' columns take this path; every other role and column
        // goes to DatasetModel.
        if (field.startsWith(QLatin1Char('#'))) {
            // The row's room id indexes m_leases; a room with no active lease shows an empty text
            // in all three lease columns.
            const int idColumn = dataset()->fieldIndex(QStringLiteral("id"));
            const auto lease =
                m_leases.constFind(dataset()->valueAt(index.row(), idColumn).toLongLong());
            if (lease == m_leases.cend())
                return QString();
            if (field == kTenant)
                return lease->tenant;
            if (field == kPaymentType)
                return lease->paymentType;
            // Any '#' field other than the tenant and the payment type reads the settlement day.
            return lease->settlementDay;
        }
    }
    return DatasetModel::data(index, role);
}
