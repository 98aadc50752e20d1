/*
 * Shows a report's pages in a dialog: toolbar actions drive a ReportPageView that draws from a
 * ReportPageSource, which the producer builds for the current page layout. relayout() rebuilds
 * that source whenever the layout changes and shows its first page at once. A zero-interval
 * single-shot timer then runs paginateSome() steps, each restarting the timer until the source is
 * complete. Actions that need every page (last page, print, PDF) call finishLayout() first, which
 * stops the timer and lays out the rest at once. updatePageLabel() keeps the page spin box and the
 * count label in step after each of these.
 */
#include "app/report/reportpreviewdialog.h"

#include "app/rules/messages.h"
#include "app/report/reportpageview.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Page breaks found per idle moment: small enough to keep the window lively.
constexpr int kPagesPerStep = 8;
}  // namespace

ReportPreviewDialog::ReportPreviewDialog(Producer producer, const QPageLayout &layout,
                                         const QString &title, QWidget *parent)
    : ReportPreviewDialog(
          SourceProducer([producer = std::move(producer)](const QPageLayout &page) -> std::unique_ptr<ReportPageSource> {
              // A producer of a finished ReportDocument is wrapped in DocumentPages, so the rest
              // of the dialog deals only with ReportPageSource. The producer is moved into the
              // lambda and runs again on each relayout.
              return std::make_unique<DocumentPages>(producer(page));
          }),
          layout, title, parent)
{
}

ReportPreviewDialog::ReportPreviewDialog(SourceProducer producer, const QPageLayout &layout,
                                         const QString &title, QWidget *parent)
    : QDialog(parent), m_producer(std::move(producer)), m_layout(layout), m_title(title)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(title));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    resize(900, 700);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("previewToolbar"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), &ReportPreviewDialog::printReport,
              QKeySequence::Print);
    addButton(QStringLiteral("btnPageSetup"), QStringLiteral("页面设置"), &ReportPreviewDialog::pageSetup);
    addButton(QStringLiteral("btnExportPdf"), QStringLiteral("导出PDF"), &ReportPreviewDialog::exportPdf);
    m_toolbar->addSeparator();
    addButton(QStringLiteral("btnZoomIn"), QStringLiteral("放大"), &ReportPreviewDialog::zoomIn, QKeySequence::ZoomIn);
    addButton(QStringLiteral("btnZoomOut"), QStringLiteral("缩小"), &ReportPreviewDialog::zoomOut, QKeySequence::ZoomOut);
    addButton(QStringLiteral("btnFitWidth"), QStringLiteral("适合宽度"), &ReportPreviewDialog::fitWidth);
    addButton(QStringLiteral("btnFitPage"), QStringLiteral("整页"), &ReportPreviewDialog::fitPage);
    m_toolbar->addSeparator();
    addButton(QStringLiteral("btnFirstPage"), QStringLiteral("首页"), &ReportPreviewDialog::firstPage, Qt::Key_Home);
    addButton(QStringLiteral("btnPriorPage"), QStringLiteral("上一页"), &ReportPreviewDialog::previousPage, Qt::Key_PageUp);
    // The maximum is set only in updatePageLabel(); the minimum of 1 keeps page 0 out of reach.
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("spinPage"));
    m_pageBox->setMinimum(1);
    m_toolbar->addWidget(m_pageBox);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPageCount"));
    m_toolbar->addWidget(m_pageLabel);
    addButton(QStringLiteral("btnNextPage"), QStringLiteral("下一页"), &ReportPreviewDialog::nextPage, Qt::Key_PageDown);
    addButton(QStringLiteral("btnLastPage"), QStringLiteral("末页"), &ReportPreviewDialog::lastPage, Qt::Key_End);
    m_toolbar->addSeparator();
    addButton(QStringLiteral("btnClose"), QStringLiteral("关闭"), &ReportPreviewDialog::reject);

    m_view = new ReportPageView(this);
    m_view->setObjectName(QStringLiteral("previewWidget"));
    // A single shot with zero interval runs each step after the events already queued, and a
    // further step happens only if paginateSome() restarts the timer.
    m_paginator.setSingleShot(true);
    m_paginator.setInterval(0);
    connect(&m_paginator, &QTimer::timeout, this, &ReportPreviewDialog::paginateSome);
    // Typed or stepped, every change moves the view; updatePageLabel() blocks this signal while it
    // sets the value itself.
    connect(m_pageBox, &QSpinBox::valueChanged, this, &ReportPreviewDialog::goToPage);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_toolbar);
    box->addWidget(m_view, 1);

    // The source is built only after m_view exists, because relayout() hands the source to it.
    relayout();
}

ReportPreviewDialog::~ReportPreviewDialog()
{
    // m_source is a member, destroyed when this body ends, while m_view is a child that the
    // QObject base deletes later; clearing the view's pointer first keeps it from reaching a
    // destroyed source while it is torn down.
    m_view->setSource(nullptr);
}

// The action and its tool button get the same object name, so either can be found by it. A
// shortcut is bound in window context so it works from any widget in the dialog, and the tooltip
// shows it in the platform's notation.
void ReportPreviewDialog::addButton(const QString &name, const QString &text,
                                    void (ReportPreviewDialog::*slot)(), const QKeySequence &shortcut)
{
    QAction *action = m_toolbar->addAction(text);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(text, shortcut.toString(QKeySequence::NativeText)));
    }
    connect(action, &QAction::triggered, this, slot);
    if (QWidget *button = m_toolbar->widgetForAction(action))
        button->setObjectName(name);
}

void ReportPreviewDialog::relayout()
{
    // The view is detached before the assignment below destroys the old source, so it never holds
    // a pointer to freed memory.
    m_view->setSource(nullptr);
    m_source = m_producer(m_layout);
    // Only one page is laid out before showing, so a long report opens at once; if that already
    // completes it, no timer starts.
    m_source->paginate(1);
    m_view->setSource(m_source.get());
    updatePageLabel();
    if (!m_source->isComplete())
        m_paginator.start();
}

void ReportPreviewDialog::paginateSome()
{
    // A true result means the source is complete, and leaving the timer stopped ends the chain of
    // steps.
    if (m_source->paginate(kPagesPerStep))
        m_view->updatePreview();   // the page on screen may show the total page count
    else
        m_paginator.start();
    updatePageLabel();
}

void ReportPreviewDialog::finishLayout()
{
    m_paginator.stop();
    // The timer is stopped first so that no queued step runs after this; INT_MAX asks for every
    // remaining page.
    m_source->paginate(INT_MAX);
    m_view->updatePreview();
    updatePageLabel();
}

void ReportPreviewDialog::updatePageLabel()
{
    // Example: with 3 pages known and more to come, the maximum is 4, so the up arrow can ask for
    // page 4 before its break is found, and the label reads " / 3… ". Once complete with 3 pages,
    // the maximum is 3 and the ellipsis is gone. Zero pages still count as 1.
    const int count = qMax(1, pageCount());
    // Without the blocker, setValue would fire valueChanged, call goToPage() and come back here.
    const QSignalBlocker blocker(m_pageBox);
    m_pageBox->setMaximum(isComplete() ? count : count + 1);
    m_pageBox->setValue(qBound(1, m_view->currentPage(), count));
    m_pageLabel->setText(isComplete() ? QStringLiteral(" / %1 ").arg(count) : QStringLiteral(" / %1… ").arg(count));
}

int ReportPreviewDialog::currentPage() const
{
    return m_view->currentPage();
}

void ReportPreviewDialog::goToPage(int page)
{
    m_view->setCurrentPage(page);
    updatePageLabel();
}

void ReportPreviewDialog::firstPage()
{
    goToPage(1);
}

void ReportPreviewDialog::previousPage()
{
    goToPage(qMax(1, currentPage() - 1));
}

void ReportPreviewDialog::nextPage()
{
    goToPage(currentPage() + 1);
}

void ReportPreviewDialog::lastPage()
{
    // Pagination finishes first, or pageCount() would be only the pages found so far.
    finishLayout();
    goToPage(pageCount());
}

void ReportPreviewDialog::zoomIn()
{
    m_view->zoomIn(1.25);
}

void ReportPreviewDialog::zoomOut()
{
    m_view->zoomOut(1.25);
}

void ReportPreviewDialog::fitWidth()
{
    m_view->setZoomMode(ReportPageView::FitToWidth);
}

void ReportPreviewDialog::fitPage()
{
    m_view->setZoomMode(ReportPageView::FitInView);
}

void ReportPreviewDialog::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    // The printer starts from the source's layout. The remaining pages are laid out only after the
    // user accepts, so cancelling costs nothing.
    printer.setPageLayout(m_source->pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() == QDialog::Accepted) {
        finishLayout();
        m_source->print(&printer);
    }
}

void ReportPreviewDialog::pageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    // The setup dialog starts from m_layout; on acceptance setPageLayout() stores the new layout
    // and rebuilds the source through the producer.
    printer.setPageLayout(m_layout);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        setPageLayout(printer.pageLayout());
}

void ReportPreviewDialog::setPageLayout(const QPageLayout &layout)
{
    m_layout = layout;
    relayout();
}

void ReportPreviewDialog::exportPdf()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Suggests the title plus ".pdf" in the user's documents folder; a cancelled dialog gives an
    // empty path and nothing is written.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"),
                                                      folder + QLatin1Char('/') + m_title + QStringLiteral(".pdf"),
                                                      QStringLiteral("PDF 文件 (*.pdf)"));
    if (!path.isEmpty())
        exportPdfTo(path);
}

bool ReportPreviewDialog::exportPdfTo(const QString &path)
{
    QString error;
    // A PDF needs every page, so pagination finishes first; on failure the source's error text
    // goes to the user and false is returned.
    finishLayout();
    if (m_source->writePdf(path, m_title, &error))
        return true;
    ShowMess(QStringLiteral("PDF文件保存失败：%1").arg(error), MessError);
    return false;
}
