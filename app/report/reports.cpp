#include "app/report/reports.h"

#include "app/report/reportdesignerdialog.h"
#include "app/report/reportengine.h"
#include "app/report/reportpages.h"
#include "app/report/reportpreviewdialog.h"
#include "app/report/reporttemplatefile.h"
#include "app/rules/programfolders.h"

#include <QDir>

namespace {

QString g_templateDir;

// The template of that name, or the empty layout when there is none (or the
// file cannot be read).
ReportTemplate loadTemplate(const QString &templateName)
{
    ReportTemplate report = ReportTemplate::empty();
    const QString path = ReportTemplateFile::find(reportTemplateDir(), templateName);
    if (path.isEmpty())
        return report;
    QString error;
    if (!ReportTemplateFile::load(path, &report, &error)) {
        qWarning("report template %s unreadable: %s", qPrintable(path), qPrintable(error));
        return ReportTemplate::empty();
    }
    return report;
}

}  // namespace

QString reportTemplateDir()
{
    if (!g_templateDir.isEmpty())
        return g_templateDir;
    return QDir(ProgramFolders::ofRunningProgram().resourceFolder()).filePath(QStringLiteral("Qr"));
}

void setReportTemplateDir(const QString &dir)
{
    g_templateDir = dir;
}

void PreviewReport(const QString &templateName, const ReportData &data, QWidget *parent)
{
    const ReportTemplate report = loadTemplate(templateName);
    ReportPreviewDialog dialog(
        ReportPreviewDialog::SourceProducer(
            [report, data](const QPageLayout &layout) -> std::unique_ptr<ReportPageSource> {
                ReportTemplate laidOut = report;
                laidOut.setPageLayout(layout);
                return std::make_unique<ReportPages>(laidOut, data);
            }),
        report.pageLayout(), ReportTemplateFile::baseName(templateName), parent);
    dialog.exec();
}

void DesignReport(const QString &templateName, const ReportData &data, QWidget *parent)
{
    ReportDesignerDialog dialog(templateName, data, parent);
    dialog.exec();
}

bool RenderReportToPdf(const QString &templateName, const ReportData &data, const QString &pdfPath, QString *error)
{
    ReportPages pages(loadTemplate(templateName), data);
    return pages.writePdf(pdfPath, ReportTemplateFile::baseName(templateName), error);
}
