#pragma once

#include "app/recordmanager/windowdefs.h"

// The description of the payable-fee window: its table, the columns of its
// two pages, the text filter, the reports and the batch it is edited in.
// The window adds its own actions to it.
namespace PayableFeeList {

inline const QString kClassName = QStringLiteral("TfrmWYFYscgl");
inline const QString kCaption = QStringLiteral("应交物业费用管理");
inline const QString kUsageGridKey = QStringLiteral("wuyeFYscgl1");
inline const QString kQuantityGridKey = QStringLiteral("wuyeFYscgl2");
inline const QString kMoneyFormat = QStringLiteral("￥,0.##;-,￥0.##");
inline const QString kNoRecordsToRedate = QStringLiteral("没有交费记录需要修改！");

// Action names (objectName of each QAction; its button is "btn" + name).
inline const QString kAddLedger = QStringLiteral("actAddLedger");
inline const QString kEditDates = QStringLiteral("actEditDates");
inline const QString kGridEdit = QStringLiteral("actGridEdit");
inline const QString kSaveEdit = QStringLiteral("actSaveEdit");
inline const QString kCancelEdit = QStringLiteral("actCancelEdit");

// Page " 按 用 量 " (DBGridEh1) and page " 按 面 积 " (DBGridEh2).
GridColumns usageColumns();
GridColumns quantityColumns();
// The columns drawn aqua on the quantity page at all times.
QStringList quantityTintedColumns();
// "物业费用记录列表" and "应交物业费用表格" of the page shown.
QList<ReportDef> reports(bool usagePage);

// Everything but the window's own functions (new, edit, delete and the
// generation and date actions), which the window fills in.
ListWindowDef listWindow();

}  // namespace PayableFeeList
