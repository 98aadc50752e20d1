/*
 * Fills the one shared grid printer with a grid, its print mode, the title lines and the page
 * texts, then hands it to the preview handler or, when none is set, to a modal preview dialog that
 * asks the printer for its pages. The handler lives in a file-wide slot that setGridPreviewHandler
 * swaps, returning the old one so that a caller can put it back.
 */
#include "app/gridprint.h"

#include "app/gridprinter.h"
#include "app/report/reportpages.h"
#include "app/report/reportpreviewdialog.h"

#include <QApplication>
#include <QDate>

namespace {

GridPreviewHandler g_previewHandler;

void showPreview(const GridPrinter &printer)
{
    // Index 1 is the middle of the three title lines PrintGrid sets; value() gives an empty string
    // if the list is shorter.
    const QString title = printer.title.value(1);
    ReportPreviewDialog dialog(
        ReportPreviewDialog::SourceProducer([&printer](const QPageLayout &layout) { return printer.pages(layout); }),
        printer.defaultPageLayout(), title, QApplication::activeWindow());
    dialog.exec();
}

}  // namespace

void PrintGrid(const GridSnapshot &grid, const QString &title, int option, const QString &footer,
               const QString &header)
{
    GridPrinter &printer = GridPrinter::shared();
    printer.bind(grid);
    if (option == 0) {
        printer.fitToPageWidth = true;
        printer.colour = true;
        printer.rowHeights = GridPrinter::RowHeights::StretchToText;
    } else if (option == 1) {
        printer.fitToPageWidth = true;
        printer.colour = true;
        printer.rowHeights = GridPrinter::RowHeights::FitColumnWidths;
    }
    printer.title = QStringList{QString(), title, QString()};
    // A header or footer made only of spaces counts as blank and clears the text left over from
    // the previous print, because the printer is shared.
    printer.pageHeaderLeft = header.trimmed().isEmpty() ? QString() : header;
    if (footer.trimmed().isEmpty())
        printer.pageFooterRight.clear();
    else if (footer == QLatin1String("date"))
        printer.pageFooterRight = QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    else
        printer.pageFooterRight = footer;

    if (g_previewHandler)
        g_previewHandler(printer);
    else
        showPreview(printer);
}

GridPreviewHandler setGridPreviewHandler(GridPreviewHandler handler)
{
    GridPreviewHandler previous = g_previewHandler;
    g_previewHandler = std::move(handler);
    return previous;
}
