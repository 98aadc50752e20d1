/*
 * Gives grid columns display formats by matching words inside their lower-cased field names
 * against the rules of a numbered class. ApplyColumnFormats reads the data module's three formats
 * once and asks formatFor about each column. It sets a format only on the columns that matched, so
 * every other column keeps the format it already had.
 */
#include "app/grid/gridcolumnformats.h"

#include "app/datamodule.h"
#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"

bool GridColumnFormats::formatFor(const QString &fieldName, int formatClass, const Formats &formats, QString *format)
{
    const QString n = fieldName.toLower();
    bool matched = false;
    // Every rule of the class is tried and each match overwrites *format, so the last matching
    // rule wins: in class 1, "unit_price_amount" matches "_price" and then "amount", and takes the
    // amount format.
    auto rule = [&](const char *word, const QString &value) {
        if (n.contains(QLatin1String(word))) {
            *format = value;
            matched = true;
        }
    };
    switch (formatClass) {
    case 1:
        rule("_price", formats.price);
        rule("totalprice", formats.total);
        rule("amount", formats.amount);
        break;
    case 2:
        rule("area", formats.amount);
        rule("price", formats.total);
        break;
    case 3:
        rule("price", formats.total);
        break;
    case 4:
        rule("sz", formats.total);
        rule("totalprice", formats.total);
        break;
    case 5:
        rule("price", formats.price);
        break;
    case 6:
        rule("ys", formats.amount);
        rule("ss", formats.amount);
        rule("ws", formats.amount);
        break;
    // Any other class matches nothing, so the result is false and *format stays unchanged.
    default:
        break;
    }
    return matched;
}

GridColumnFormats::Formats GridColumnFormats::current()
{
    const TdmData &dm = dmData();
    return Formats{dm.AmountFormat(), dm.PriceFormat(), dm.TotalFormat()};
}

void ApplyColumnFormats(GridView *grid, int formatClass)
{
    const GridColumnFormats::Formats formats = GridColumnFormats::current();
    const GridColumns &columns = grid->gridModel()->columns();
    for (int i = 0; i < columns.size(); ++i) {
        QString format;
        if (GridColumnFormats::formatFor(columns.at(i).fieldName, formatClass, formats, &format))
            grid->setColumnDisplayFormat(i, format);
    }
}
