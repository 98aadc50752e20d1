#pragma once

#include <QString>

// The texts of a write refused because of what another client or the
// operator's area restriction left: one text each for the whole program, so
// that every window and rule says the same.
class WriteRefusals {
public:
    // The row to change was deleted by another client meanwhile (kind 2).
    static QString goneOnSave() { return QStringLiteral("该记录已被其他用户删除，无法保存！"); }
    // The row to delete was deleted by another client meanwhile (kind 2).
    static QString goneOnDelete() { return QStringLiteral("该记录已被其他用户删除，无法删除！"); }
    // A restricted operator named an area outside the operator's areas (kind 0).
    static QString areaOutOfScope() { return QStringLiteral("该小区不在您的管理范围内，无法保存！"); }
    // A changed row given a code another row holds (kind 0).
    static QString codeTaken() { return QStringLiteral("编号已被其他记录使用，请修改！"); }
    // A restricted operator deleting a row of an area outside the operator's areas (kind 0).
    static QString areaOutOfScopeOnDelete() { return QStringLiteral("该小区不在您的管理范围内，无法删除！"); }
};
