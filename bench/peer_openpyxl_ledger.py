"""The peer of the ledger benchmark: python3-openpyxl writing the same
workbook as ours (one sheet per village: the title and place line merged over
28 columns, the two heading rows with their merges, the data cells as text
cells "@" of font size 9, the running number centred and the rest left, thin
lines around and inside the headings and rows) from the cells that our
export wrote (rows.json, read before the clock starts). openpyxl's normal
workbook (write-only mode has no merges), lxml present, one shared style
object per kind of cell: its best fair setting.

Usage: /usr/bin/python3 peer_openpyxl_ledger.py rows.json out.xlsx
"""
import json
import resource
import sys
import time

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, NamedStyle, Side

HEADS = ["序号", "申请表编号", "林权证号", "发证日期", "权属", "单位或个人", "身份证号", "通讯地址", "登记类型",
         "林地所有权", "森林林木所有权", "林地使用权", "森林林木使用权", "座落", "小地名", "小班", "面积", "林种",
         "造林年度", "株数", "主要树种", "林地使用期", "终止日期", "四至"]
SIDES = ["东至", "南至", "西至", "北至"]


def main():
    sheets = json.load(open(sys.argv[1], encoding="utf-8"))
    start = time.perf_counter()
    thin = Side(style="thin")
    box = Border(left=thin, right=thin, top=thin, bottom=thin)
    styles = {}
    for name, size, h, border in [("title", 12, "center", False), ("place", 9, "left", False),
                                  ("head", 9, "center", True), ("num", 9, "center", True), ("cell", 9, "left", True)]:
        st = NamedStyle(name=name, font=Font(size=size), number_format="@",
                        alignment=Alignment(horizontal=h, vertical="center"))
        if border:
            st.border = box
        styles[name] = st
    wb = Workbook()
    wb.remove(wb.active)
    for st in styles.values():
        wb.add_named_style(st)
    rows_written = 0
    for s in reversed(sheets):  # ours adds each sheet in front of the one before
        ws = wb.create_sheet(s["name"])
        ws.merge_cells(start_row=1, start_column=1, end_row=1, end_column=28)
        ws.merge_cells(start_row=2, start_column=1, end_row=2, end_column=28)
        for c in range(1, 24):
            ws.merge_cells(start_row=3, start_column=c, end_row=4, end_column=c)
        ws.merge_cells(start_row=3, start_column=24, end_row=3, end_column=27)
        ws.merge_cells(start_row=3, start_column=28, end_row=4, end_column=28)
        cell = ws.cell(1, 1, "林权登记台帐表")
        cell.style = "title"
        cell = ws.cell(2, 1, s["place"])
        cell.style = "place"
        for r in (3, 4):
            for c in range(1, 29):
                ws.cell(r, c).style = "head"
        for c, h in enumerate(HEADS, 1):
            ws.cell(3, c).value = h
        ws.cell(3, 28).value = "工程类别"
        for k, h in enumerate(SIDES):
            ws.cell(4, 24 + k).value = h
        for i, row in enumerate(s["rows"]):
            r = 5 + i
            for c, text in enumerate(row, 1):
                cell = ws.cell(r, c, text if text else None)
                cell.style = "num" if c == 1 else "cell"
            rows_written += 1
    wb.save(sys.argv[2])
    elapsed = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"peer ledger (openpyxl): {rows_written} rows, {elapsed:.2f} s, peak {peak:.0f} MB")


main()
