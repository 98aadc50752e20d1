#!/usr/bin/env python3
"""Turns sample.csv into a flat OpenDocument spreadsheet (.fods) with typed
cells: the date columns as dates, the number columns as numbers, the rest as
text. The spreadsheet program then saves it as .xlsx and .xls (see README.md).

  csvtofods.py sample.csv out.fods             the shipped sample
  csvtofods.py sample.csv out.fods --fixture   the test fixture: five rows, an
      empty cell in a row, a rich-text cell and a second sheet
"""
import csv
import sys
from xml.sax.saxutils import escape

DATE_COLUMNS = {"合同日期", "入住日期"}
NUMBER_COLUMNS = {"建筑面积", "使用面积", "合同金额", "住户人数"}

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>
 <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
 <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
"""
TAIL = "</office:spreadsheet></office:body></office:document>\n"


def text_cell(value, rich=False):
    if value == "":
        return "<table:table-cell/>"
    paragraphs = value.split("\n")
    if rich:
        # The first word bold, the rest plain: two runs in one cell.
        first, _, rest = paragraphs[0].partition("苑")
        body = f'<text:span text:style-name="T1">{escape(first)}苑</text:span>{escape(rest)}'
        return f'<table:table-cell office:value-type="string"><text:p>{body}</text:p></table:table-cell>'
    body = "".join(f"<text:p>{escape(p)}</text:p>" for p in paragraphs)
    return f'<table:table-cell office:value-type="string">{body}</table:table-cell>'


def cell(column, value, rich=False):
    if value == "" or rich:
        return text_cell(value, rich)
    if column in DATE_COLUMNS:
        return (f'<table:table-cell table:style-name="ce1" office:value-type="date" '
                f'office:date-value="{value}"><text:p>{value}</text:p></table:table-cell>')
    if column in NUMBER_COLUMNS:
        style = ' table:style-name="ce2"' if "." in value else ""
        return (f'<table:table-cell{style} office:value-type="float" office:value="{value}">'
                f"<text:p>{value}</text:p></table:table-cell>")
    return text_cell(value)


def main():
    source, target = sys.argv[1], sys.argv[2]
    fixture = "--fixture" in sys.argv[3:]
    with open(source, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    header, body = rows[0], rows[1:]
    if fixture:
        body = [list(r) for r in body[:5]]
        body[1][header.index("朝向")] = ""   # an empty cell in the middle of a row
    out = [HEAD, '<table:table table:name="住户资料">']
    out.append("<table:table-row>" + "".join(text_cell(h) for h in header) + "</table:table-row>")
    for r, row in enumerate(body):
        cells = []
        for c, value in enumerate(row):
            rich = fixture and r == 0 and header[c] == "业主住址"
            cells.append(cell(header[c], value, rich))
        out.append("<table:table-row>" + "".join(cells) + "</table:table-row>")
    out.append("</table:table>")
    if fixture:
        out.append('<table:table table:name="说明">'
                   "<table:table-row>" + text_cell("说明") + text_cell("日期") + "</table:table-row>"
                   "<table:table-row>" + text_cell("测试用工作簿") + cell("合同日期", "2024-02-29")
                   + "</table:table-row></table:table>")
    out.append(TAIL)
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
