#pragma once

#include "app/charts/chartdata.h"

#include <QImage>
#include <QWidget>

class QChartView;
class QLabel;
class QPagedPaintDevice;

// A bar chart beside a statistics grid: categories along the bottom, one bar
// per series, a legend, a title. It shows what it is given; the window gives
// it the figures of its last query. It paints itself into an image (saved as
// PNG) or onto a printer page.
class ChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChartPanel(const QString &title, QWidget *parent = nullptr);
    ~ChartPanel() override;

    void setData(const ChartData &data);
    const ChartData &data() const { return m_data; }
    QString title() const { return m_title; }

    // The chart drawn at that size (the panel's own when empty).
    QImage image(const QSize &size = QSize()) const;
    bool savePng(const QString &file, const QSize &size = QSize(1200, 800)) const;
    // One page with the chart filling it, under a caption.
    bool print(QPagedPaintDevice *device, const QString &caption) const;

private:
    QString m_title;
    ChartData m_data;
    QChartView *m_view;
};
