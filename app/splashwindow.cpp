/*
 * Draws the start-up splash: a fixed 480×300 frameless window centred on the primary screen and
 * painted with a gradient sky, a row of houses and the program title. A single white status label
 * runs along the bottom edge; setStatus replaces its text and paints at once, and status returns
 * that text.
 */
#include "app/splashwindow.h"

#include "app/rules/programtitle.h"
#include "app/rules/startup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

TfrmSplash::TfrmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("TfrmSplash"));
    setFixedSize(480, 300);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAttribute(Qt::WA_TranslucentBackground);
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // With 24-pixel margins on the 480×300 window the label sits at x 24, y 256, 432 wide and 24
    // high; this relies on setFixedSize having run first.
    m_label->setGeometry(24, height() - 44, width() - 48, 24);
    m_label->setText(Startup::kStarting);

    // Without a primary screen the window keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfrmSplash::setStatus(const QString &text)
{
    m_label->setText(text);
    // repaint paints at once instead of queuing a paint, so the new text shows even while start-up
    // work keeps the event loop from running.
    m_label->repaint();
    repaint();
}

QString TfrmSplash::status() const
{
    return m_label->text();
}

void TfrmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(0x1f, 0x4e, 0x79));
    sky.setColorAt(1.0, QColor(0x0b, 0x23, 0x3d));
    p.fillRect(rect(), sky);

    // A row of houses along the ground line.
    const int ground = height() - 80;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    const int widths[] = {60, 90, 70, 110, 80};
    int x = 30;
    for (int i = 0; i < 5; ++i) {
        const int w = widths[i];
        // The walls come out 50, 87, 54, 91 and 58 pixels high.
        const int h = 50 + (i * 37) % 70;
        p.drawRect(x, ground - h, w, h);
        QPainterPath roof;
        // Each roof overhangs its wall by 6 pixels on either side, and its peak rises 28 pixels
        // above the wall.
        roof.moveTo(x - 6, ground - h);
        roof.lineTo(x + w / 2, ground - h - 28);
        roof.lineTo(x + w + 6, ground - h);
        roof.closeSubpath();
        p.drawPath(roof);
        // With 14-pixel gaps the houses start at x 30, 104, 208, 292 and 416.
        x += w + 14;
    }
    p.fillRect(0, ground, width(), 2, QColor(255, 255, 255, 90));

    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 30, width(), 50), Qt::AlignHCenter | Qt::AlignVCenter, ProgramTitle::kText);
}
