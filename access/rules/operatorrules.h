#pragma once

#include "app/rules/messages.h"

#include <QString>
#include <QStringList>

// An operator as the operator dialog edits it: the clear password, the
// remark, the disabled flag, the permitted areas and the ticked permission
// names (Limits.F_name).
struct OperatorRecord {
    int id = 0;                 // F_ID; 0 for a new operator
    QString name;
    QString password;           // clear, as typed
    QString remark;
    bool disabled = false;
    int areaFlag = 0;           // 0 every area, 1 only the listed ones
    QString areaList;           // 'A','B' for flag 1
    QStringList permissions;
};

// The rules of the operator list, the operator dialog and the password
// dialog: reading an operator, saving it with its permissions in one
// transaction, and an operator changing his own password.
class OperatorRules {
public:
    enum Mode { New = 0, Change = 1 };

    // What a window shows after a rule ran; ok tells whether anything was written.
    struct Verdict {
        bool ok = false;
        QString message;        // empty: nothing to show
        int kind = MessInformation;
        QString focus;          // objectName of the control to focus, or empty
    };

    // The names of the permissions an operator may be given, in their order.
    static QStringList permissionNames();
    // The handlers offered as operator names (code list "empname").
    static QStringList handlerNames();

    // Reads an operator with the clear password and the granted permissions.
    static bool load(int id, OperatorRecord *record);
    // The F_ID of an operator by name (any letter case), 0 when there is none.
    static int idOf(const QString &name);

    // The operator dialog's "保存": checks the name, the repetition and
    // duplicates, then writes the operator and its permissions in one
    // transaction. On success record->id holds the operator's F_ID.
    static Verdict save(Mode mode, OperatorRecord *record, const QString &repetition);

    // Deletes an operator ("admin" never).
    static Verdict remove(int id);

    // The password dialog's "确定(&O)" for the operator of the run.
    static Verdict changeOwnPassword(const QString &currentOperator, const QString &oldPassword,
                                     const QString &newPassword, const QString &repetition);
};
