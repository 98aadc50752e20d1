#pragma once

#include "app/recordmanager/recordeditwindow.h"
#include "app/rules/pendingbatch.h"
#include "repairs/rules/repairrecords.h"

class GridView;
class PendingBatchModel;
class QPushButton;
class QToolButton;

// The repair edit window "住户报修记录": the request with its house, staff,
// dates and fees above, and the parts it uses below. Parts are added through
// the parts picker or by typing a part code, and held here until the repair
// is saved; the save takes them out of stock in the same transaction. A
// saved repair's parts cannot be changed: it is deleted and entered again.
class TfrmCltBXedit : public RecordEditWindow {
    Q_OBJECT
public:
    TfrmCltBXedit(const EditWindowDef &definition, RecordListWindow *list);
    ~TfrmCltBXedit() override;

    GridView *partsGrid() const { return m_grid; }
    PendingBatch &parts() { return m_parts; }
    int house() const { return m_house; }

    // "新增": the parts picker, kept open for one part after another.
    void addParts();
    // "删除": the current part, after the question.
    void removePart();
    // Enter after a part code typed into the parts list.
    void lookUpPartCode(int row);
    // The house picker.
    void chooseHouse();
    // Appends a part as the picker or the code lookup found it.
    void takePart(const QVariantMap &part, int row = -1);

protected:
    void fieldsLoaded(bool fromRecord) override;
    std::optional<QVariant> writeRecord(const QVariant &id) override;
    void showSavedRow(const QVariant &id) override;

private:
    void loadParts(const QVariant &repairCode);
    void showMaterials();
    QList<repairs::RepairPart> partsOfBatch() const;
    repairs::Repair repair() const;

    PendingBatch m_parts;
    PendingBatchModel *m_model;
    GridView *m_grid;
    QPushButton *m_add;
    QPushButton *m_remove;
    QToolButton *m_find;
    int m_house = -1;
    double m_storedMaterials = 0;
    bool m_takingPart = false;   // the row's values come from a part, not from typing
    bool m_pickListsRead = false;
};
