#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The figures of a bar chart: the categories along the axis and, per series,
// one value for each category.
struct ChartData {
    struct Series {
        QString title;
        QList<double> values;
    };
    QStringList categories;
    QList<Series> series;

    bool isEmpty() const { return categories.isEmpty() || series.isEmpty(); }
};
