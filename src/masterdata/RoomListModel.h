#pragma once

#include "data/DatasetModel.h"
#include "masterdata/Rooms.h"

struct RuntimeSettings;

// The room list of the rooms window: the room's columns (fee and price captions with the
// custom names of the settings), the active lease's tenant, payment type and settlement day,
// and the row colours.
class RoomListModel : public DatasetModel {
    Q_OBJECT
public:
    RoomListModel(Dataset* ds, const RuntimeSettings& names, QObject* parent = nullptr);

    // The lease columns read `leases` from now on.
    void setLeases(QHash<qint64, Rooms::LeaseLine> leases);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QHash<qint64, Rooms::LeaseLine> m_leases;
};
