#pragma once

#include "app/recordmanager/recordeditwindow.h"
#include "fees/rules/sharedfees.h"

class PendingBatch;
class PendingListPanel;
class QToolButton;

// "公表用户分摊记录": one reading period of a shared meter and its shares.
// Choosing the meter brings its reading and households; usage follows the
// readings, the cost follows usage and price, and each change of usage or
// cost is split equally over the shares again. Shares may be typed over;
// "平均分摊" splits both again. The record and its shares are saved in one
// transaction; a record with a paid share is kept as it is.
class TfrmGTFYscEdit : public RecordEditWindow {
    Q_OBJECT
public:
    TfrmGTFYscEdit(RecordListWindow *list, const fees::CurrentFee &fee);

    static EditWindowDef definition();
    // The share columns of this window and of the list's detail grid.
    static GridColumns shareColumns();

    PendingBatch &shares();
    PendingListPanel *shareList() const { return m_shares; }
    fees::SharedFeeRecord record() const;

    // "编    辑" and the button beside the code: the meter chooser.
    void chooseMeter();
    // What choosing a meter does (the chooser's meter row and households).
    bool takeMeter(const QVariantMap &meter, const QList<QVariantMap> &households);
    // "平均分摊": usage and cost split equally again; false when refused.
    bool splitEqually();
    // "删    除": the current share, after the question.
    void removeShare();

protected:
    void fieldsLoaded(bool fromRecord) override;
    std::optional<QVariant> writeRecord(const QVariant &id) override;

private:
    // A record with a paid share: shown, never changed; true after saying why.
    bool refusedAsPaid(const QString &why) const;
    void spread(fees::SharedFees::Split what);

    fees::CurrentFee m_fee;
    PendingListPanel *m_shares;
    QToolButton *m_find;
};
