#pragma once

#include "app/rules/dataservices.h"

class QComboBox;
class QWidget;

// The data module of the client: the data services with what needs widgets
// (drop-down lists filled from statements, the folder picker, the daily backup
// with its progress box). Creating one makes it the current data services.
class TdmData : public DataServices {
    Q_OBJECT
public:
    explicit TdmData(QObject *parent = nullptr);

    // Fills the drop-down list with the first column of every row, in order,
    // skipping values that are blank after trimming (the untrimmed text goes
    // in) and keeping duplicates. The current text stays as it was. On error
    // the list keeps the items it had.
    void FillCombo(const QString &sql, const QVariantMap &binds, QComboBox *combo);
    void FillCombo(const QString &sql, QComboBox *combo) { FillCombo(sql, QVariantMap(), combo); }
    // FillCombo with the values of one code-list category of t_code.
    void FillCodeList(const QString &category, QComboBox *combo);

    // Runs the daily automatic backup (see AutoBackup::run).
    void RunAutoBackup(const QDate &today = QDate::currentDate());

    // The folder picker dialog; returns the chosen folder, or startFolder.
    static QString ShowFolderPicker(const QString &startFolder, QWidget *parent = nullptr);
};

// The data module of the run. Created on first use if start-up has not made one.
TdmData &dmData();
