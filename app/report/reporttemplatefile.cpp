/*
 * Reads and writes report templates as JSON and finds their files by name. toJson() writes page
 * settings (named paper or width x height), then bands and items, and leaves out item values that
 * match a fresh ReportItem. fromJson() reverses this: it checks the format tag and version, falls
 * back to defaults for anything missing, and lets ReportList rebuild the bands a list template's
 * short form stands for. The helpers in the anonymous namespace pair up, each writer with the
 * reader of the same text. Missing files, open failures and unreadable files are all reported
 * through an optional error string.
 */
#include "app/report/reporttemplatefile.h"

#include "app/report/reportlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// The format tag must match exactly; a file without it is rejected as not being a template.
const char kFormatName[] = "velmora-report";
// Files with a higher version are refused on load, and files without one are read as this version.
const int kFormatVersion = 1;

struct PaperName {
    QPageSize::PageSizeId id;
    const char *name;
};

const PaperName kPapers[] = {
    {QPageSize::A3, "A3"},         {QPageSize::A4, "A4"},   {QPageSize::A5, "A5"},
    {QPageSize::B5, "B5"},         {QPageSize::JisB5, "JIS-B5"},
    {QPageSize::Letter, "Letter"}, {QPageSize::Legal, "Legal"},
};

// Ids not in kPapers are written as "A4", so such a paper reads back as A4.
QString paperName(QPageSize::PageSizeId id)
{
    for (const PaperName &p : kPapers) {
        if (p.id == id)
            return QString::fromLatin1(p.name);
    }
    return QStringLiteral("A4");
}

// Names are matched without regard to case; an unknown name gives A4.
QPageSize::PageSizeId paperId(const QString &name)
{
    for (const PaperName &p : kPapers) {
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return p.id;
    }
    return QPageSize::A4;
}

// A paper of its own size is written as width x height in mm: "241x140".
QString paperSizeText(const QSizeF &mm)
{
    // QString::number writes 241 as "241" and 148.5 as "148.5", so whole sizes stay short.
    return QString::number(mm.width()) + QLatin1Char('x') + QString::number(mm.height());
}

QSizeF paperSizeFromText(const QString &text)
{
    // Lower-casing accepts "241X140" too; padding around either number is trimmed. None of the
    // kPapers names contains an x, so they all give one part and an invalid size, and paperId()
    // reads them instead.
    const QStringList parts = text.trimmed().toLower().split(QLatin1Char('x'));
    if (parts.size() != 2)
        return QSizeF();
    bool okWidth = false;
    bool okHeight = false;
    const QSizeF size(parts.at(0).trimmed().toDouble(&okWidth), parts.at(1).trimmed().toDouble(&okHeight));
    // A missing or non-positive number yields an invalid size, so the text is taken for a paper
    // name.
    return okWidth && okHeight && size.width() > 0 && size.height() > 0 ? size : QSizeF();
}

QString alignmentText(Qt::Alignment a)
{
    QString h = QStringLiteral("left");
    // Horizontal centre is checked before right; anything else, justified text included, is
    // written as "left".
    if (a & Qt::AlignHCenter)
        h = QStringLiteral("center");
    else if (a & Qt::AlignRight)
        h = QStringLiteral("right");
    QString v = QStringLiteral("middle");
    if (a & Qt::AlignTop)
        v = QStringLiteral("top");
    else if (a & Qt::AlignBottom)
        v = QStringLiteral("bottom");
    return h + QLatin1Char(' ') + v;
}

Qt::Alignment alignmentFromText(const QString &text)
{
    Qt::Alignment h = Qt::AlignLeft;
    Qt::Alignment v = Qt::AlignVCenter;
    // Words are read in turn and a later word overrides an earlier one on the same axis: "left
    // right top" gives right and top. Unknown words are ignored and the defaults stay.
    const QStringList words = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &w : words) {
        if (w == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (w == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (w == QLatin1String("left"))
            h = Qt::AlignLeft;
        else if (w == QLatin1String("top"))
            v = Qt::AlignTop;
        else if (w == QLatin1String("bottom"))
            v = Qt::AlignBottom;
        else if (w == QLatin1String("middle"))
            v = Qt::AlignVCenter;
    }
    return h | v;
}

QString frameText(int frame)
{
    // Every side set is written as "all"; no side gives an empty string, which frameFromText()
    // reads back as NoFrame.
    if (frame == ReportItem::FrameAll)
        return QStringLiteral("all");
    QStringList sides;
    if (frame & ReportItem::FrameLeft)
        sides << QStringLiteral("left");
    if (frame & ReportItem::FrameTop)
        sides << QStringLiteral("top");
    if (frame & ReportItem::FrameRight)
        sides << QStringLiteral("right");
    if (frame & ReportItem::FrameBottom)
        sides << QStringLiteral("bottom");
    return sides.join(QLatin1Char(' '));
}

int frameFromText(const QString &text)
{
    int frame = ReportItem::NoFrame;
    const QStringList words = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &w : words) {
        if (w == QLatin1String("all"))
            frame |= ReportItem::FrameAll;
        else if (w == QLatin1String("left"))
            frame |= ReportItem::FrameLeft;
        else if (w == QLatin1String("top"))
            frame |= ReportItem::FrameTop;
        else if (w == QLatin1String("right"))
            frame |= ReportItem::FrameRight;
        else if (w == QLatin1String("bottom"))
            frame |= ReportItem::FrameBottom;
    }
    return frame;
}

QString kindText(ReportItem::Kind kind)
{
    switch (kind) {
    case ReportItem::Kind::Line:
        return QStringLiteral("line");
    case ReportItem::Kind::Rect:
        return QStringLiteral("rect");
    case ReportItem::Kind::Text:
        break;
    }
    // Text falls out of the switch to this default. The switch has no default case, so a new Kind
    // without a case here is written as "text".
    return QStringLiteral("text");
}

ReportItem::Kind kindFromText(const QString &text)
{
    if (text.compare(QLatin1String("line"), Qt::CaseInsensitive) == 0)
        return ReportItem::Kind::Line;
    if (text.compare(QLatin1String("rect"), Qt::CaseInsensitive) == 0)
        return ReportItem::Kind::Rect;
    // Missing or unknown kinds read as Text.
    return ReportItem::Kind::Text;
}

// Only values that differ from a fresh item are written, so that shipped
// templates stay short and readable.
QJsonObject itemToJson(const ReportItem &item)
{
    // A default-built item is the reference for every "differs from default" test below; position
    // and size are always written.
    const ReportItem d;
    QJsonObject o;
    if (!item.name.isEmpty())
        o.insert(QStringLiteral("name"), item.name);
    if (item.kind != d.kind)
        o.insert(QStringLiteral("kind"), kindText(item.kind));
    o.insert(QStringLiteral("x"), item.x);
    o.insert(QStringLiteral("y"), item.y);
    o.insert(QStringLiteral("width"), item.width);
    o.insert(QStringLiteral("height"), item.height);
    if (!item.text.isEmpty())
        o.insert(QStringLiteral("text"), item.text);
    if (item.fontFamily != d.fontFamily)
        o.insert(QStringLiteral("font"), item.fontFamily);
    // The comparison is exact: 10.0 is left out, 10.5 is written.
    if (item.fontSize != d.fontSize)
        o.insert(QStringLiteral("size"), item.fontSize);
    if (item.bold)
        o.insert(QStringLiteral("bold"), true);
    if (item.italic)
        o.insert(QStringLiteral("italic"), true);
    if (item.underline)
        o.insert(QStringLiteral("underline"), true);
    if (item.alignment != d.alignment)
        o.insert(QStringLiteral("align"), alignmentText(item.alignment));
    if (item.frame != d.frame)
        o.insert(QStringLiteral("frame"), frameText(item.frame));
    if (item.frameWidth != d.frameWidth)
        o.insert(QStringLiteral("frameWidth"), item.frameWidth);
    if (item.wordWrap != d.wordWrap)
        o.insert(QStringLiteral("wordWrap"), item.wordWrap);
    if (item.stretch)
        o.insert(QStringLiteral("stretch"), true);
    if (!item.displayFormat.isEmpty())
        o.insert(QStringLiteral("format"), item.displayFormat);
    // name() writes the colour as #rrggbb.
    if (item.textColor != d.textColor)
        o.insert(QStringLiteral("color"), item.textColor.name());
    if (item.background.isValid())
        o.insert(QStringLiteral("background"), item.background.name());
    return o;
}

ReportItem itemFromJson(const QJsonObject &o)
{
    ReportItem item;
    item.name = o.value(QStringLiteral("name")).toString();
    item.kind = kindFromText(o.value(QStringLiteral("kind")).toString());
    item.x = o.value(QStringLiteral("x")).toDouble(item.x);
    item.y = o.value(QStringLiteral("y")).toDouble(item.y);
    item.width = o.value(QStringLiteral("width")).toDouble(item.width);
    item.height = o.value(QStringLiteral("height")).toDouble(item.height);
    item.text = o.value(QStringLiteral("text")).toString();
    item.fontFamily = o.value(QStringLiteral("font")).toString(item.fontFamily);
    item.fontSize = o.value(QStringLiteral("size")).toDouble(item.fontSize);
    item.bold = o.value(QStringLiteral("bold")).toBool(false);
    item.italic = o.value(QStringLiteral("italic")).toBool(false);
    item.underline = o.value(QStringLiteral("underline")).toBool(false);
    if (o.contains(QStringLiteral("align")))
        item.alignment = alignmentFromText(o.value(QStringLiteral("align")).toString());
    // An absent frame reads as an empty string and so as NoFrame, matching the writer, which
    // leaves NoFrame out.
    item.frame = frameFromText(o.value(QStringLiteral("frame")).toString());
    item.frameWidth = o.value(QStringLiteral("frameWidth")).toDouble(item.frameWidth);
    item.wordWrap = o.value(QStringLiteral("wordWrap")).toBool(item.wordWrap);
    item.stretch = o.value(QStringLiteral("stretch")).toBool(false);
    item.displayFormat = o.value(QStringLiteral("format")).toString();
    if (o.contains(QStringLiteral("color")))
        item.textColor = QColor(o.value(QStringLiteral("color")).toString());
    // A colour text that QColor cannot read gives an invalid colour, which for the background
    // means transparent.
    if (o.contains(QStringLiteral("background")))
        item.background = QColor(o.value(QStringLiteral("background")).toString());
    return item;
}

}  // namespace

QString ReportTemplateFile::baseName(const QString &templateName)
{
    QString name = templateName.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Example: "\Qr\frFYinfoGL.fr3" becomes "Qr/frFYinfoGL.fr3" with forward slashes, and then
    // "frFYinfoGL.fr3". With no slash, lastIndexOf gives -1 and the whole name stays.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name that starts with its only dot, such as ".hidden", whole.
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QString ReportTemplateFile::find(const QString &dir, const QString &templateName)
{
    const QString wanted = baseName(templateName) + QLatin1Char('.') + suffix();
    const QDir folder(dir);
    // Listing the folder and comparing without regard to case finds the file even where the file
    // system is case-sensitive. A missing folder lists nothing and gives an empty result.
    const QStringList files = folder.entryList(QDir::Files);
    for (const QString &file : files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(file);
    }
    return {};
}

QString ReportTemplateFile::pathForSave(const QString &dir, const QString &templateName)
{
    // Reusing the existing file's spelling keeps a save from creating a second file whose name
    // differs only in case.
    const QString existing = find(dir, templateName);
    if (!existing.isEmpty())
        return existing;
    return QDir(dir).filePath(baseName(templateName) + QLatin1Char('.') + suffix());
}

bool ReportTemplateFile::load(const QString &path, ReportTemplate *out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return fromJson(file.readAll(), out, error);
}

bool ReportTemplateFile::save(const QString &path, const ReportTemplate &report, QString *error)
{
    // Creates the folder if needed. QSaveFile writes to a temporary file and replaces the target
    // only on commit(), so a failed save leaves the old template whole.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(toJson(report));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QByteArray ReportTemplateFile::toJson(const ReportTemplate &report)
{
    QJsonObject page;
    page.insert(QStringLiteral("size"), report.paperSize.isValid() ? paperSizeText(report.paperSize)
                                                                    : paperName(report.pageSize));
    page.insert(QStringLiteral("orientation"), report.orientation == QPageLayout::Landscape
                                                   ? QStringLiteral("landscape")
                                                   : QStringLiteral("portrait"));
    page.insert(QStringLiteral("margins"),
                QJsonArray{report.margins.left(), report.margins.top(), report.margins.right(),
                           report.margins.bottom()});
    // A list template keeps its short form as long as the bands it builds
    // are unchanged; bands of its own are written beside it.
    QList<ReportBand> written = report.bands;
    // compact is true only when the template has a list and ReportList::extraBands() returns true.
    // The list's JSON is written then, and the bands key only if that call left bands in written.
    const bool compact = !report.list.isNull() && ReportList::extraBands(report, &written);
    QJsonArray bands;
    for (const ReportBand &band : written) {
        QJsonObject b;
        b.insert(QStringLiteral("type"), ReportTemplate::typeName(band.type));
        b.insert(QStringLiteral("height"), band.height);
        if (band.pageBreakAfter)
            b.insert(QStringLiteral("pageBreakAfter"), true);
        QJsonArray items;
        for (const ReportItem &item : band.items)
            items.append(itemToJson(item));
        b.insert(QStringLiteral("items"), items);
        bands.append(b);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(kFormatName));
    root.insert(QStringLiteral("version"), kFormatVersion);
    root.insert(QStringLiteral("page"), page);
    if (compact)
        root.insert(QStringLiteral("list"), ReportList::toJson(report.list));
    // A full template always gets a bands key, even an empty one.
    if (!compact || !bands.isEmpty())
        root.insert(QStringLiteral("bands"), bands);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool ReportTemplateFile::fromJson(const QByteArray &json, ReportTemplate *out, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull() || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("文件已损坏（%1，第 %2 个字符处）").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormatName)) {
        if (error)
            *error = QStringLiteral("不是报表模板文件");
        return false;
    }
    // A newer program's template may hold what this one would drop on saving.
    const int version = root.value(QStringLiteral("version")).toInt(kFormatVersion);
    if (version > kFormatVersion) {
        if (error)
            *error = QStringLiteral("模板由较新版本的程序保存（格式版本 %1，本程序只能读到版本 %2），请升级本程序")
                         .arg(version)
                         .arg(kFormatVersion);
        return false;
    }
    ReportTemplate report;
    const QJsonObject page = root.value(QStringLiteral("page")).toObject();
    const QString size = page.value(QStringLiteral("size")).toString();
    report.paperSize = paperSizeFromText(size);
    // A valid width x height wins, and pageSize is parked at A4 the same way setPageLayout() does
    // it.
    report.pageSize = report.paperSize.isValid() ? QPageSize::A4 : paperId(size);
    // Only the exact word "landscape" turns the page; anything else, missing included, is
    // portrait.
    report.orientation = page.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape")
                             ? QPageLayout::Landscape
                             : QPageLayout::Portrait;
    const QJsonArray margins = page.value(QStringLiteral("margins")).toArray();
    // Any count other than four keeps the default 10 mm margins.
    if (margins.size() == 4) {
        report.margins = QMarginsF(margins.at(0).toDouble(), margins.at(1).toDouble(),
                                   margins.at(2).toDouble(), margins.at(3).toDouble());
    }
    const QJsonArray bands = root.value(QStringLiteral("bands")).toArray();
    for (const QJsonValue &value : bands) {
        const QJsonObject b = value.toObject();
        ReportBand band;
        // Bands of an unknown type are skipped instead of failing the whole file.
        if (!ReportTemplate::typeFromName(b.value(QStringLiteral("type")).toString(), &band.type))
            continue;
        band.height = b.value(QStringLiteral("height")).toDouble(band.height);
        band.pageBreakAfter = b.value(QStringLiteral("pageBreakAfter")).toBool(false);
        const QJsonArray items = b.value(QStringLiteral("items")).toArray();
        for (const QJsonValue &item : items)
            band.items.append(itemFromJson(item.toObject()));
        report.bands.append(band);
    }
    if (root.contains(QStringLiteral("list"))) {
        report.list = ReportList::fromJson(root.value(QStringLiteral("list")).toObject());
        const QList<ReportBand> own = report.bands;
        // The bands read so far are the template's own; expandInto() rebuilds the list's bands
        // alongside them, mirroring what extraBands() split off on saving.
        ReportList::expandInto(&report, own);
    }
    *out = report;
    return true;
}
