#include "bench/machine.h"

#include <QFile>
#include <QProcess>
#include <QThread>

namespace {

int processors()
{
    QProcess nproc;
    nproc.start(QStringLiteral("nproc"), {});
    if (nproc.waitForFinished(5000) && nproc.exitCode() == 0) {
        bool ok = false;
        const int n = QString::fromLatin1(nproc.readAll()).trimmed().toInt(&ok);
        if (ok)
            return n;
    }
    return QThread::idealThreadCount();
}

QString processorModel()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (!cpuinfo.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown processor");
    // The file reports no size: read it whole rather than up to its end.
    const QStringList lines = QString::fromLatin1(cpuinfo.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("model name")))
            return line.section(QLatin1Char(':'), 1).simplified();
    }
    return QStringLiteral("unknown processor");
}

}  // namespace

QString machineDescription()
{
    return QStringLiteral("nproc %1, %2").arg(processors()).arg(processorModel());
}
