/*
 * compactDatabase compacts the current database in the background and then tells the user whether
 * it worked. Registration maps the maintenance actions to their windows, each with placement 1,
 * and maps Action106 to compactDatabase as a plain handler.
 */
#include "maintenance/maintenancewindows.h"

#include "app/backgroundwork.h"
#include "app/datamodule.h"
#include "app/mainwindow.h"
#include "app/rules/messages.h"
#include "app/windowregistry.h"
#include "maintenance/rules/databasecompaction.h"
#include "maintenance/tfrmcodeman.h"
#include "maintenance/tfrmdataback.h"
#include "maintenance/tfrmdataclear.h"
#include "maintenance/tfrmexcelimport.h"
#include "maintenance/tfrmsysinfogl.h"
#include "maintenance/tfrmuserinfo.h"

#include <QLoggingCategory>

void compactDatabase(QWidget *owner)
{
    // The settings are read before the work starts. ok and error are filled by the work and read
    // once run returns, and the progress text setter is not used.
    const db::DbSettings settings = dmData().ConnectionSettings();
    bool ok = false;
    QString error;
    BackgroundWork::run(QStringLiteral("正在压缩数据库，请稍候 ....."),
                        [&](const BackgroundWork::SetText &) { ok = DatabaseCompaction::compact(settings, &error); },
                        owner);
    if (ok) {
        ShowMess(QStringLiteral("数据压缩成功！"), MessInformation);
    } else {
        // The error text goes only to the log; the user sees a fixed failure message.
        qWarning().noquote() << "compaction failed:" << error;
        ShowMess(QStringLiteral("数据压缩失败！"), MessError);
    }
}

void registerMaintenanceWindows(WindowRegistry &registry)
{
    registry.registerWindow(QStringLiteral("Action101"), [](QWidget *owner) { return new TFrmUserInfo(owner); }, 1);
    registry.registerWindow(QStringLiteral("Action104"), [](QWidget *owner) {
        // The backup window gets the main window's configuration when the owner is a TFrmMain, and
        // null otherwise.
        auto *main = qobject_cast<TFrmMain *>(owner);
        return new TFrmDataBack(main ? main->config() : nullptr, owner);
    }, 1);
    registry.registerWindow(QStringLiteral("Action105"), [](QWidget *owner) { return new TFrmDataClear(owner); }, 1);
    registry.registerHandler(QStringLiteral("Action106"), &compactDatabase);
    // The household import; the wizard itself serves any table.
    registry.registerWindow(QStringLiteral("Action107"),
                            [](QWidget *owner) { return new TfrmExcelImport(QStringLiteral("T_FCinfo"), owner); }, 1);
    registry.registerWindow(QStringLiteral("Action108"), [](QWidget *owner) { return new TfrmSysInfoGl(owner); }, 1);
    registry.registerWindow(QStringLiteral("Action209"), [](QWidget *owner) { return new TFrmCodeMan(owner); }, 1);
}
