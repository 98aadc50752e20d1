#pragma once

#include "app/report/reportdocument.h"

#include <QList>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;

// The pages a preview shows, laid out only as far as they are needed.
class ReportPageSource {
public:
    virtual ~ReportPageSource() = default;

    virtual QPageLayout pageLayout() const = 0;
    // Pages known so far; all of them once isComplete().
    virtual int pageCount() const = 0;
    virtual bool isComplete() const = 0;
    // Finds up to pages further page breaks; true once the last page is known.
    virtual bool paginate(int pages) = 0;
    // The page with every object placed and every text expanded; a
    // [TotalPages] not yet known prints as "?".
    virtual ReportDocument::Page page(int index) = 0;

    void paintPage(QPainter *painter, int index);
    // Lays out what is missing, then prints every page, one at a time.
    void print(QPrinter *printer);
    bool writePdf(const QString &path, const QString &title = QString(), QString *error = nullptr);
    QString pageText(int index);
};

// A prepared document as a page source (grid printouts, short reports).
class DocumentPages : public ReportPageSource {
public:
    explicit DocumentPages(ReportDocument document) : m_document(std::move(document)) {}

    QPageLayout pageLayout() const override { return m_document.pageLayout; }
    int pageCount() const override { return m_document.pageCount(); }
    bool isComplete() const override { return true; }
    bool paginate(int) override { return true; }
    ReportDocument::Page page(int index) override { return m_document.pages.value(index); }
    const ReportDocument &document() const { return m_document; }

private:
    ReportDocument m_document;
};

struct ReportData;
class ReportTemplate;

// A report laid out lazily: finding the page breaks keeps only where each
// page starts, and a page is laid out again whenever it is wanted, so a
// report of any length needs the memory of one page.
class ReportPages : public ReportPageSource {
public:
    ReportPages(const ReportTemplate &report, const ReportData &data);
    ~ReportPages() override;

    QPageLayout pageLayout() const override;
    int pageCount() const override;
    bool isComplete() const override;
    bool paginate(int pages) override;
    ReportDocument::Page page(int index) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
