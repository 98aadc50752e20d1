#pragma once

#include "app/recordmanager/recordeditwindow.h"

#include <QSet>

class PendingBatch;
class PendingListPanel;

// "公表分摊项目": a shared meter with the households that share it. The
// household list is held until "确定" saves it with the meter, every row
// under the code as saved; "取消" drops every change to it.
class TfrmGTFYinfoEdit : public RecordEditWindow {
    Q_OBJECT
public:
    explicit TfrmGTFYinfoEdit(RecordListWindow *list);

    static EditWindowDef definition();

    PendingBatch &households();
    PendingListPanel *householdList() const { return m_households; }
    // The houses listed, as the chooser leaves them out.
    QSet<int> listedHouses() const;

    // "新增": the household chooser; each house chosen joins the list.
    void chooseHouseholds();
    void addHousehold(const QVariantMap &house);
    // "删除": the current household, after the question.
    void removeHousehold();

protected:
    void fieldsLoaded(bool fromRecord) override;
    std::optional<QVariant> writeRecord(const QVariant &id) override;

private:
    PendingListPanel *m_households;
};
