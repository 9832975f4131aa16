#!/usr/bin/python3
# The peer of bench_workbench_docs: the same reading of every .docx of a folder
# with python3-docx (title, the three head lines, the patch lines of the first
# table up to the first empty third cell), timed in the process, printed as
# "<ms> ms <documents> documents checksum <n>".
import os, sys, time
import docx

TITLES = ("林地家庭承包合同", "林地其他方式承包合同")

def clean(s):
    if s.startswith("："):
        s = s[1:]
    return s.replace("\x07", "").replace(" ", "").replace("\r", "")

def between(text, start, end):
    i = 0
    if start:
        i = text.find(start)
        if i < 0:
            return ""
        i += len(start)
    if not end:
        return clean(text[i:].replace("\r", ""))
    j = text.find(end, i)
    return clean(text[i:j]) if j >= 0 else ""

folder = sys.argv[1]
files = sorted(f for f in os.listdir(folder) if f.endswith(".docx"))
t0 = time.perf_counter()
total = 0
docs = 0
for name in files:
    d = docx.Document(os.path.join(folder, name))
    paras = d.paragraphs
    if clean(paras[0].text) not in TITLES:
        continue
    docs += 1
    total += len(between(paras[1].text, "]", ""))
    total += len(between(paras[2].text, "发包方（甲方）：", "法定代表人："))
    total += len(between(paras[3].text, "承包方（乙方）：", ""))
    rows = d.tables[0].rows
    for r in range(2, len(rows)):
        cells = rows[r].cells
        third = clean(cells[2].text)
        if not third:
            break
        total += len(clean(cells[1].text)) + len(third) + len(clean(cells[3].text))
print("%d ms %d documents checksum %d" % ((time.perf_counter() - t0) * 1000, docs, total))
