#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Makes the test workbooks of rovaimport in FOLDER, each with the CSV
files that hold the same sheets, so that a test can import both and compare.

  make_workbooks.py FOLDER

sounding.xlsx, sounding.ods, sounding.xls: the sheets "Notes" (no header the
importer knows), "VES 1" (AB/2 and MN/2 stored as numbers, one of them a
formula cell =5*2 whose stored value is 10; rhoa as text cells with decimal
commas) and "VES 2" (numbers), beside ves1.csv and ves2.csv.
stations.xlsx, stations.ods, stations.xls: one sheet per station (S-1, S-2,
S-3) with position, x, y, elevation and readings, beside stations.csv with a
station column.

The .xlsx and .ods files are written by GDAL's ogr2ogr from CSV (GDAL writes
values only, so the formula is put into the sheet's XML afterwards, keeping
the stored value); the .xls files by python3-xlwt (GDAL cannot write .xls).
The .xls sheets hold no formula: Debian's GDAL reads .xls through FreeXL
1.0, which gives a formula cell of an .xls workbook as an empty cell.
"""
import os
import re
import shutil
import subprocess
import sys
import zipfile

import xlwt

folder = sys.argv[1]

# sheet name, header, rows (each cell a float, or a str for a text cell)
sounding_sheets = [
    ("Notes", ["remark", "by"], [["dry season", "K"], ["wet ground", "K"]]),
    ("VES 1", ["AB/2 (m)", "MN/2 (m)", "rhoa (ohm-m)"],
     [[1.5, 0.5, "122,5"], [3.0, 0.5, "98,25"], [10.0, 2.0, "80"], [30.0, 2.0, "64,5"]]),
    ("VES 2", ["AB/2", "MN/2", "R (ohm)"], [[2.0, 0.5, 9.75], [5.0, 0.5, 1.125], [20.0, 2.0, 0.3]]),
]
# The formula cell: sheet, row (from 0, below the header), column, formula, value
formula = ("VES 1", 2, 0, "5*2", 10.0)

station_header = ["position", "x", "y", "elevation", "AB/2", "MN/2", "rhoa"]
stations = [
    ("S-1", [[0.0, 500100.0, 4100200.0, 101.5, 1.0, 0.5, 120.0], [0.0, 500100.0, 4100200.0, 101.5, 4.0, 0.5, 90.0],
             [0.0, 500100.0, 4100200.0, 101.5, 15.0, 2.0, 60.0], [0.0, 500100.0, 4100200.0, 101.5, 40.0, 2.0, 75.0]]),
    ("S-2", [[50.0, 500140.0, 4100230.0, 100.25, 1.0, 0.5, 140.0], [50.0, 500140.0, 4100230.0, 100.25, 4.0, 0.5, 95.0],
             [50.0, 500140.0, 4100230.0, 100.25, 15.0, 2.0, 55.0], [50.0, 500140.0, 4100230.0, 100.25, 40.0, 2.0, 70.0]]),
    ("S-3", [[100.0, 500180.0, 4100260.0, 99.0, 1.0, 0.5, 160.0], [100.0, 500180.0, 4100260.0, 99.0, 4.0, 0.5, 100.0],
             [100.0, 500180.0, 4100260.0, 99.0, 15.0, 2.0, 50.0], [100.0, 500180.0, 4100260.0, 99.0, 40.0, 2.0, 65.0]]),
]


def text(cell):
    if isinstance(cell, str):
        return cell
    return repr(cell) if cell != int(cell) else str(int(cell))


def write_csv(path, header, rows, delimiter):
    """Numbers with a decimal comma when the delimiter is a semicolon."""
    with open(path, "w", newline="") as f:
        f.write(delimiter.join(header) + "\n")
        for row in rows:
            cells = [text(c) if isinstance(c, str) or delimiter != ";" else text(c).replace(".", ",") for c in row]
            f.write(delimiter.join(cells) + "\n")


def typed_csv(path, header, rows):
    """A CSV for ogr2ogr with a .csvt naming each column's type."""
    write_csv(path, header, rows, ",")
    types = ["Real" if all(not isinstance(r[i], str) for r in rows) else "String" for i in range(len(header))]
    with open(path[:-4] + ".csvt", "w") as f:
        f.write(",".join(types) + "\n")


def ogr_workbook(path, driver, sheets):
    scratch = os.path.join(folder, "scratch")
    os.makedirs(scratch, exist_ok=True)
    for i, (name, header, rows) in enumerate(sheets):
        csv = os.path.join(scratch, "sheet%d.csv" % i)
        # Quotes keep the decimal commas of text cells inside their field.
        with open(csv, "w", newline="") as f:
            f.write(",".join('"%s"' % h for h in header) + "\n")
            for row in rows:
                f.write(",".join('"%s"' % text(c) for c in row) + "\n")
        types = ["Real" if all(not isinstance(r[k], str) for r in rows) else "String" for k in range(len(header))]
        with open(csv[:-4] + ".csvt", "w") as f:
            f.write(",".join(types) + "\n")
        args = ["ogr2ogr", "-f", driver, "-nln", name, path, csv]
        if i > 0:
            args[1:1] = ["-update"]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def with_formula_xlsx(path, sheet_index, row, column, formula_text, value):
    """The cell's value kept, the formula put beside it."""
    ref = "ABCDEFGHIJ"[column] + str(row + 2)
    member = "xl/worksheets/sheet%d.xml" % (sheet_index + 1)
    rewrite(path, member, lambda xml: xml.replace(
        '<c r="%s">\n<v>%s</v>' % (ref, text(value)), '<c r="%s">\n<f>%s</f>\n<v>%s</v>' % (ref, formula_text, text(value)), 1))


def with_formula_ods(path, formula_text, value):
    pattern = r'office:value="%s(\.0*)?"' % re.escape(text(value))
    rewrite(path, "content.xml", lambda xml: re.sub(
        pattern, lambda m: 'table:formula="of:=%s" %s' % (formula_text, m.group(0)), xml, count=1))


def rewrite(path, member, change):
    with zipfile.ZipFile(path) as z:
        items = [(i, z.read(i.filename)) for i in z.infolist()]
    changed = False
    with zipfile.ZipFile(path + ".new", "w") as z:
        for info, data in items:
            if info.filename == member:
                new = change(data.decode("utf-8"))
                changed = new != data.decode("utf-8")
                data = new.encode("utf-8")
            z.writestr(info, data)
    if not changed:
        sys.exit("make_workbooks: the formula cell was not found in " + path)
    os.replace(path + ".new", path)


def xls_workbook(path, sheets):
    book = xlwt.Workbook()
    for name, header, rows in sheets:
        sheet = book.add_sheet(name)
        for c, h in enumerate(header):
            sheet.write(0, c, h)
        for r, row in enumerate(rows):
            for c, cell in enumerate(row):
                sheet.write(r + 1, c, cell)
    book.save(path)


os.makedirs(folder, exist_ok=True)
write_csv(os.path.join(folder, "ves1.csv"), sounding_sheets[1][1], sounding_sheets[1][2], ";")
write_csv(os.path.join(folder, "ves2.csv"), sounding_sheets[2][1], sounding_sheets[2][2], ",")
station_rows = [[name] + [text(c) for c in row] for name, rows in stations for row in rows]
write_csv(os.path.join(folder, "stations.csv"), ["station"] + station_header, station_rows, ",")

station_sheets = [(name, station_header, rows) for name, rows in stations]
for extension, driver in (("xlsx", "XLSX"), ("ods", "ODS")):
    book = os.path.join(folder, "sounding." + extension)
    ogr_workbook(book, driver, sounding_sheets)
    if extension == "xlsx":
        with_formula_xlsx(book, 1, formula[1], formula[2], formula[3], formula[4])
    else:
        with_formula_ods(book, formula[3], formula[4])
    ogr_workbook(os.path.join(folder, "stations." + extension), driver, station_sheets)
# gaps.xlsx: a title row above the header, and two empty rows after the first
# reading (the readings on rows 3, 6 and 7, the last with a text that is no
# number), so that messages must number the sheet's own rows. The title is an
# inline string cell, as other writers than GDAL put it.
gaps = os.path.join(folder, "gaps.xlsx")
ogr_workbook(gaps, "XLSX", [("Gaps", ["ab2", "mn2", "rhoa"], [[1.5, 0.5, "120"], [10.0, 2.0, "80"], [20.0, 2.0, "x"]])])


def moved_down(xml):
    for old, new in (("4", "6"), ("3", "5")):
        xml = re.sub(r'r="([A-Z]?)%s"' % old, lambda m: 'r="%s%s"' % (m.group(1), new), xml)
    xml = re.sub(r'r="([A-Z]?)(\d+)"', lambda m: 'r="%s%d"' % (m.group(1), int(m.group(2)) + 1), xml)
    title = '<row r="1">\n<c r="A1" t="inlineStr"><is><t>VES 7, line B</t></is></c>\n</row>'
    return xml.replace("<sheetData>", "<sheetData>\n" + title, 1)


rewrite(gaps, "xl/worksheets/sheet1.xml", moved_down)
xls_workbook(os.path.join(folder, "sounding.xls"), sounding_sheets)
xls_workbook(os.path.join(folder, "stations.xls"), station_sheets)
shutil.rmtree(os.path.join(folder, "scratch"))
