#pragma once

#include <QList>
#include <QString>

// One column of a grid as the user arranges it and cfg_Grid stores it: the
// field of the record set it shows, its title, width, visibility, alignment,
// display format and footer.
struct GridColumn {
    enum Alignment { ByType = -1, Left = 0, Centre = 1, Right = 2 };
    enum FooterType { NoFooter = 0, FooterText = 1, FooterSum = 2 };

    QString fieldName{};
    QString caption{};
    int width = 80;                // pixels
    bool visible = true;
    bool readOnly = false;         // only editable grids look at it
    int alignment = ByType;        // cells and footer; ByType: numbers right, the rest left
    QString displayFormat{};         // number or date format of cells and footer
    int footerType = NoFooter;
    QString footerText{};            // shown when footerType is FooterText
    // A date column whose empty-date and open-end markers show as empty
    // cells; a window's designed option, not stored in cfg_Grid.
    bool markerDatesEmpty = false;
    // A flag column shown as a tick box the user ticks with one click, even in
    // a grid that is otherwise read-only (the cash desk's "交费"); a designed
    // option, not stored in cfg_Grid.
    bool tickBox = false;

    bool operator==(const GridColumn &other) const = default;
};

using GridColumns = QList<GridColumn>;
