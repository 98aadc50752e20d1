/*
 * Provides the report entry points the windows call. Each one loads the template through
 * loadTemplate(), which treats a missing file as the empty layout and an unreadable one as an
 * error. Preview and PDF then lay the template out over the data, while the designer only checks
 * that the file can be read. The template folder is a module-wide setting that the lookup and
 * every entry point share.
 */
#include "app/report/reports.h"

#include "app/report/reportdesignerdialog.h"
#include "app/report/reportengine.h"
#include "app/report/reportpages.h"
#include "app/report/reportpreviewdialog.h"
#include "app/report/reporttemplatefile.h"
#include "app/rules/messages.h"
#include "app/rules/programfolders.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// Empty means the default folder that reportTemplateDir() builds.
QString g_templateDir;

// The template of that name, or the empty layout when there is none; nothing
// when its file cannot be used (damaged, or saved by a newer program), with
// the reason for the user.
std::optional<ReportTemplate> loadTemplate(const QString &templateName, QString *why)
{
    ReportTemplate report = ReportTemplate::empty();
    const QString path = ReportTemplateFile::find(reportTemplateDir(), templateName);
    if (path.isEmpty())
        return report;
    QString error;
    // A file that exists but fails to load is an error: the log gets the full path, the user only
    // the file name.
    if (!ReportTemplateFile::load(path, &report, &error)) {
        qWarning("report template %s unusable: %s", qPrintable(path), qPrintable(error));
        *why = QStringLiteral("报表模板“%1”无法使用：%2").arg(QFileInfo(path).fileName(), error);
        return std::nullopt;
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
    QString why;
    const std::optional<ReportTemplate> loaded = loadTemplate(templateName, &why);
    if (!loaded) {
        ShowMess(why, MessError);
        return;
    }
    const ReportTemplate report = *loaded;
    ReportPreviewDialog dialog(
        ReportPreviewDialog::SourceProducer(
            [report, data](const QPageLayout &layout) -> std::unique_ptr<ReportPageSource> {
                // The lambda keeps its own template and data, and each call copies the template
                // again, so every page setup starts from the original with only the page layout
                // replaced.
                ReportTemplate laidOut = report;
                laidOut.setPageLayout(layout);
                return std::make_unique<ReportPages>(laidOut, data);
            }),
        report.pageLayout(), ReportTemplateFile::baseName(templateName), parent);
    dialog.exec();
}

void DesignReport(const QString &templateName, const ReportData &data, QWidget *parent)
{
    // Designing over a file that cannot be read would overwrite it.
    QString why;
    if (!loadTemplate(templateName, &why)) {
        ShowMess(why, MessError);
        return;
    }
    ReportDesignerDialog dialog(templateName, data, parent);
    dialog.exec();
}

bool RenderReportToPdf(const QString &templateName, const ReportData &data, const QString &pdfPath, QString *error)
{
    QString why;
    const std::optional<ReportTemplate> loaded = loadTemplate(templateName, &why);
    if (!loaded) {
        if (error)
            *error = why;
        return false;
    }
    // Uses the template's own page layout, since no page setup happens without a window.
    ReportPages pages(*loaded, data);
    return pages.writePdf(pdfPath, ReportTemplateFile::baseName(templateName), error);
}
