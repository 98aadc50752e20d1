#pragma once

#include "app/report/reportdocument.h"

#include <QScrollArea>

class ReportPageSource;

// Shows one page of a report at a time, laid out when it is shown: only the
// page on screen is kept, whatever the report's length.
class ReportPageView : public QScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { CustomZoom, FitToWidth, FitInView };

    explicit ReportPageView(QWidget *parent = nullptr);

    // The source stays the caller's; nullptr shows nothing.
    void setSource(ReportPageSource *source);
    int currentPage() const { return m_current + 1; }
    void setCurrentPage(int page);
    int pageCount() const;
    qreal zoomFactor() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_mode; }

    void zoomIn(qreal factor);
    void zoomOut(qreal factor);
    void setZoomMode(ZoomMode mode);
    // Forgets the page on screen and shows it again (a new layout, a total
    // page count that became known).
    void updatePreview();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class ReportPageCanvas;
    const ReportDocument::Page &shownPage();
    QSizeF paperPixels() const;
    void applyZoom();

    ReportPageSource *m_source = nullptr;
    class ReportPageCanvas *m_canvas;
    int m_current = 0;
    int m_cachedIndex = -1;
    ReportDocument::Page m_cached;
    qreal m_zoom = 1.0;
    ZoomMode m_mode = FitToWidth;
};
