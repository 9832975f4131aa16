#!/usr/bin/python3
"""QGIS drawing the county layer as bench_render does, for bench-render.sh:
a 1920x1080 image at 96 dpi, full extent and 1:10,000 in the middle, fill
181,217,156 and outline 60,110,40, in three rows:

  thin      1-pixel outline
  wide      4-pixel outline with mitre joins (the default symbol's outline)
  labelled  1-pixel outline and the labels of one field (DejaVu Sans 10 pt,
            QGIS' label engine: no overlaps, each label written once)
  graduated 10 equal-interval classes of 面积 (breaks Min + k (Max - Min) / 10)
            from white to pure green, black 1-pixel outlines, as
            bench_render's class-breaks renderer (QgsGraduatedSymbolRenderer)
  unique100 the 100 values of 小班号 (1 .. 100) in bench_render's colours,
            black 1-pixel outlines (QgsCategorizedSymbolRenderer)

the outlines each with antialiasing off and on (AA=off for one of them),
the labels with it off (LABEL_AA=off,on for both). QGIS' fastest fair settings: features copied
once into a memory layer with a spatial index (ours are in memory too),
its simplification on (as its desktop canvas), labels drawn as text, not
as outlines, over the centroid, with the greedy search (Falp) and no
feature as an obstacle (ours are none either). QGIS takes about a minute
for a labelled frame at full extent, so those get LABEL_REPS=1 timed
frame, with the sequential job only (LABEL_JOBS). Every configuration gets one warm-up frame and REPS timed frames
(job.start() .. waitForFinished()). One JSON object per line on stdout:
{"row", "view", "aa", "job", "placement", "first_ms", "ms": [...]}.

usage: QT_QPA_PLATFORM=offscreen render_qgis.py FILE.shp [REPS=3] [rows]
       [jobs=sequential,parallel] [label field=图斑编号] [placements=over]
       (VIEWS=full,1to10k; IMAGES=folder saves the last frame of each
       configuration; placement "around" tries 8 places a label, as ours
       does 5, but needs more than 10 GB and many minutes on 100k patches)
"""
import json, os, sys, time, warnings
warnings.filterwarnings("ignore", category=DeprecationWarning)
os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
from qgis.core import (QgsApplication, QgsVectorLayer, QgsMapSettings, QgsRectangle, QgsFillSymbol,
                       QgsSingleSymbolRenderer, QgsGraduatedSymbolRenderer, QgsRendererRange,
                       QgsCategorizedSymbolRenderer, QgsRendererCategory,
                       QgsMapRendererSequentialJob, QgsMapRendererParallelJob, QgsPalLayerSettings,
                       QgsTextFormat, QgsVectorLayerSimpleLabeling, QgsLabelingEngineSettings, QgsRenderContext, QgsUnitTypes)
from qgis.PyQt.QtCore import QSize
from qgis.PyQt.QtGui import QColor, QFont

shp = sys.argv[1]
reps = int(sys.argv[2]) if len(sys.argv) > 2 else 3
rows = (sys.argv[3] if len(sys.argv) > 3 else "thin,wide,labelled").split(",")
jobs = (sys.argv[4] if len(sys.argv) > 4 else "sequential,parallel").split(",")
field = sys.argv[5] if len(sys.argv) > 5 else "图斑编号"
placements = (sys.argv[6] if len(sys.argv) > 6 else "over").split(",")
images = os.environ.get("IMAGES", "")
W, H = 1920, 1080
cx, cy = 500000.0, 4500000.0
scale_w = 10000 * W * 0.0254 / 96.0

QgsApplication.setPrefixPath("/usr", True)
app = QgsApplication([], False)
app.initQgis()

src = QgsVectorLayer(shp, "county", "ogr")
assert src.isValid(), shp
layer = QgsVectorLayer(f"Polygon?crs={src.crs().authid()}", "county", "memory")
pr = layer.dataProvider()
pr.addAttributes(src.fields().toList())
layer.updateFields()
pr.addFeatures(list(src.getFeatures()))
pr.createSpatialIndex()
layer.updateExtents()
del src


def fill(color, outline="60,110,40", width_px=1):
    return QgsFillSymbol.createSimple({"color": f"{color},255", "outline_color": f"{outline},255",
                                       "outline_width": str(width_px), "outline_width_unit": "Pixel",
                                       "joinstyle": "miter"})


def graduated():
    # The classes bench_render's class-breaks renderer draws: a value on a
    # break belongs to the class below it, in QGIS as in ours.
    idx = layer.fields().indexOf("面积")
    lo, hi = float(layer.minimumValue(idx)), float(layer.maximumValue(idx))
    n = 10
    step = (hi - lo) / n
    bounds = [lo] + [lo + (k + 1) * step for k in range(n - 1)] + [hi]
    ranges = []
    for k in range(n):
        t = k / (n - 1)
        # std::lround of a non-negative value: halves away from zero.
        g = 255
        rb = int(255 + (0 - 255) * t + 0.5)
        ranges.append(QgsRendererRange(bounds[k], bounds[k + 1], fill(f"{rb},{g},{rb}", "0,0,0"), str(k)))
    return QgsGraduatedSymbolRenderer("面积", ranges)


def unique100():
    # UniqueColor of bench_render.
    cats = [QgsRendererCategory(i + 1, fill(f"{(i * 37) % 256},{(i * 91 + 64) % 256},{(i * 53 + 128) % 256}",
                                            "0,0,0"), str(i + 1)) for i in range(100)]
    return QgsCategorizedSymbolRenderer("小班号", cats)


def style(row):
    if row == "graduated":
        layer.setRenderer(graduated())
    elif row == "unique100":
        layer.setRenderer(unique100())
    else:
        layer.setRenderer(QgsSingleSymbolRenderer(fill("181,217,156", width_px=4 if row == "wide" else 1)))


def labels(placement):
    if placement is None:
        layer.setLabelsEnabled(False)
        layer.setLabeling(None)
        return
    s = QgsPalLayerSettings()
    s.fieldName = field
    s.placement = QgsPalLayerSettings.OverPoint if placement == "over" else QgsPalLayerSettings.AroundPoint
    fmt = QgsTextFormat()
    fmt.setFont(QFont("DejaVu Sans"))
    fmt.setSize(10)
    fmt.setSizeUnit(QgsUnitTypes.RenderPoints)
    fmt.setColor(QColor(0, 0, 0))
    s.setFormat(fmt)
    # Features are no obstacles to labels on our side either.
    s.obstacleSettings().setIsObstacle(False)
    layer.setLabeling(QgsVectorLayerSimpleLabeling(s))
    layer.setLabelsEnabled(True)


VIEWS = os.environ.get("VIEWS", "full,1to10k").split(",")
views = {"full": layer.extent(),
         "1to10k": QgsRectangle(cx - scale_w / 2, cy - scale_w * H / W / 2,
                                cx + scale_w / 2, cy + scale_w * H / W / 2)}
JOBS = {"sequential": QgsMapRendererSequentialJob, "parallel": QgsMapRendererParallelJob}


def frame(settings, jobcls):
    job = jobcls(settings)
    a = time.perf_counter()
    job.start()
    job.waitForFinished()
    return job.renderedImage(), (time.perf_counter() - a) * 1e3


for row in rows:
    style(row)
    for placement in (placements if row == "labelled" else [None]):
        labels(placement)
        for view, ext in ((k, views[k]) for k in VIEWS):
            aas = os.environ.get("LABEL_AA" if placement else "AA", "off" if placement else "off,on").split(",")
            n = min(reps, int(os.environ.get("LABEL_REPS", "1"))) if placement and view == "full" else reps
            for aa in aas:
                for jobname in (os.environ.get("LABEL_JOBS", "sequential").split(",") if placement else jobs):
                    s = QgsMapSettings()
                    s.setLayers([layer])
                    s.setDestinationCrs(layer.crs())
                    s.setOutputSize(QSize(W, H))
                    s.setOutputDpi(96)
                    s.setBackgroundColor(QColor(255, 255, 255))
                    s.setExtent(ext)
                    s.setFlag(QgsMapSettings.Antialiasing, aa == "on")
                    s.setFlag(QgsMapSettings.DrawLabeling, placement is not None)
                    s.setFlag(QgsMapSettings.UseRenderingOptimization, True)
                    s.setTextRenderFormat(QgsRenderContext.TextFormatAlwaysText)
                    if placement is not None:
                        # The greedy search, as our label placer places labels in turn.
                        les = QgsLabelingEngineSettings()
                        les.setSearchMethod(QgsLabelingEngineSettings.Falp)
                        s.setLabelingEngineSettings(les)
                    img, first = frame(s, JOBS[jobname])
                    ms = []
                    for _ in range(n):
                        img, t = frame(s, JOBS[jobname])
                        ms.append(t)
                    if images:
                        img.save(os.path.join(images, f"qgis-{row}-{view}-aa{aa}-{jobname}-{placement}.png"))
                    print(json.dumps({"row": row, "view": view, "aa": aa, "job": jobname,
                                      "placement": placement, "first_ms": first, "ms": ms}))
                    sys.stdout.flush()
labels(None)
app.exitQgis()
