#include "app/rules/programtitle.h"

#include <QCoreApplication>

const QString ProgramTitle::kText = QStringLiteral("Korrin物业管理软件(网络版)");

void ProgramTitle::applyToApplication()
{
    // Only the application name: a display name would end up in every window's title bar.
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
}
