#pragma once

#include "app/recordmanager/recordeditwindow.h"
#include "fees/rules/meterreadings.h"

class QToolButton;

// What the two edit windows of single payable-fee records share: one for a
// metered usage (previous and this reading), one for a billed quantity
// (building area, residents, a custom quantity). The house comes from its
// room code (Enter in the room box) or from the house picker (sbFind) and
// brings the previous reading or the quantity with it; usage and amount due
// follow the inputs they are computed from. Saving goes through the
// meter-reading rules, which leave a paid record as it is.
class MeterReadingEditWindow : public RecordEditWindow {
    Q_OBJECT
public:
    MeterReadingEditWindow(const EditWindowDef &definition, RecordListWindow *list, const fees::CurrentFee &fee,
                           bool byUsage);

    // The inputs with their captions; byUsage adds the two readings and calls
    // the quantity "本次用量：" rather than "计费单位：".
    static EditWindowDef definition(const QString &className, const QString &title, bool byUsage);

    const fees::CurrentFee &fee() const { return m_fee; }
    bool byUsage() const { return m_byUsage; }
    // The chosen house's F_ID; -1 while none is chosen.
    int house() const { return m_house; }
    // The record as the inputs show it.
    fees::MeterReading reading() const;

    // Enter in the room box: the one house with that room code, else the picker.
    void lookUpRoom();
    // sbFind: the house picker.
    void chooseHouse();

protected:
    bool mayOpen(int mode) override;
    void fieldsLoaded(bool fromRecord) override;
    std::optional<QVariant> writeRecord(const QVariant &id) override;
    void showSavedRow(const QVariant &id) override;

private:
    void show(const fees::MeterReading &reading);
    void takeHouse(const estate::SoldHouse &house);
    fees::MeterReadings rules() const;

    fees::CurrentFee m_fee;
    bool m_byUsage;
    int m_house = -1;
    QToolButton *m_find;
};
