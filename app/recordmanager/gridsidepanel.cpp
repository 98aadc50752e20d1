/*
 * Moves a window's grid into a new horizontal splitter with a panel on its left, putting the
 * splitter where the grid was in the window's layout.
 */
#include "app/recordmanager/gridsidepanel.h"

#include "app/grid/gridview.h"

#include <QLayout>
#include <QSplitter>

QSplitter *GridSidePanel::placeLeft(QWidget *window, QWidget *grid, QWidget *panel, int panelWidth)
{
    auto *splitter = new QSplitter(Qt::Horizontal, window);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    // replaceWidget hands back the layout item that held the grid; deleting it frees that item
    // only, and the grid is then moved into the splitter.
    if (window->layout())
        delete window->layout()->replaceWidget(grid, splitter);
    splitter->addWidget(panel);
    splitter->addWidget(grid);
    splitter->setStretchFactor(1, 1);
    // For an 800-pixel window and a 180-pixel panel the sizes are 180 and 620; a 300-pixel window
    // still gives the grid 200.
    splitter->setSizes({panelWidth, qMax(200, window->width() - panelWidth)});
    return splitter;
}
