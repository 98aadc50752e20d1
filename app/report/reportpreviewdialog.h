#pragma once

#include "app/report/reportdocument.h"
#include "app/report/reportpages.h"

#include <QDialog>
#include <QKeySequence>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class QSpinBox;
class ReportPageView;

// The preview of a report or a printed grid: print, page setup, zoom, page
// navigation and export to PDF. The pages come from a producer that lays
// them out for a page layout, so that a new page setup lays the report out
// again. A lazy source shows its first page at once; the further page
// breaks are found a few pages at a time while the window is idle, and the
// page count grows until it is complete.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    using Producer = std::function<ReportDocument(const QPageLayout &layout)>;
    using SourceProducer = std::function<std::unique_ptr<ReportPageSource>(const QPageLayout &layout)>;

    ReportPreviewDialog(Producer producer, const QPageLayout &layout, const QString &title,
                        QWidget *parent = nullptr);
    ReportPreviewDialog(SourceProducer producer, const QPageLayout &layout, const QString &title,
                        QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    int currentPage() const;
    // Pages known so far; all of them once isComplete().
    int pageCount() const { return m_source ? m_source->pageCount() : 0; }
    bool isComplete() const { return !m_source || m_source->isComplete(); }
    QPageLayout pageLayout() const { return m_source->pageLayout(); }
    // The texts of a page (see ReportDocument::pageText).
    QString pageText(int index) const { return m_source->pageText(index); }
    ReportPageSource *source() const { return m_source.get(); }
    // Finds every remaining page break now.
    void finishLayout();

public slots:
    void goToPage(int page);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    void printReport();
    void pageSetup();
    // Asks for a file name, then writes the PDF.
    void exportPdf();
    bool exportPdfTo(const QString &path);
    // Lays the pages out again for the current page layout.
    void relayout();
    void setPageLayout(const QPageLayout &layout);

private:
    void paginateSome();
    void updatePageLabel();
    void addButton(const QString &name, const QString &text, void (ReportPreviewDialog::*slot)(),
                   const QKeySequence &shortcut = QKeySequence());

    SourceProducer m_producer;
    QPageLayout m_layout;
    QString m_title;
    std::unique_ptr<ReportPageSource> m_source;
    QTimer m_paginator;
    ReportPageView *m_view;
    QSpinBox *m_pageBox;
    QLabel *m_pageLabel;
    class QToolBar *m_toolbar;
};
