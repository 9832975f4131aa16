#!/usr/bin/python3
"""QGIS' PostGIS provider beside bench_sde, for bench-sde.sh: each repetition
makes a new layer on the table (QGIS keeps its connections in its pool, its
default) and draws it at full extent into a 1920x1080 image at 96 dpi, fill
181,217,156 and a 1-pixel outline 60,110,40, antialiasing off, its rendering
simplification on (as its desktop canvas), the sequential job.

usage: QT_QPA_PLATFORM=offscreen sde_qgis.py TABLE [REPS=3]
       the server from TARVOKIN_TEST_PG_HOST/PORT/DB/USER/PASSWORD
One line a repetition: "qgis add_ms draw_ms total_ms features".
"""
import os, sys, time, warnings
warnings.filterwarnings("ignore", category=DeprecationWarning)
os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
from qgis.core import (QgsApplication, QgsVectorLayer, QgsMapSettings, QgsFillSymbol,
                       QgsSingleSymbolRenderer, QgsMapRendererSequentialJob, QgsDataSourceUri)
from qgis.PyQt.QtCore import QSize
from qgis.PyQt.QtGui import QColor

table = sys.argv[1]
reps = int(sys.argv[2]) if len(sys.argv) > 2 else 3
env = os.environ
W, H = 1920, 1080

QgsApplication.setPrefixPath("/usr", True)
app = QgsApplication([], False)
app.initQgis()

uri = QgsDataSourceUri()
uri.setConnection(env["TARVOKIN_TEST_PG_HOST"], env["TARVOKIN_TEST_PG_PORT"],
                  env["TARVOKIN_TEST_PG_DB"], env["TARVOKIN_TEST_PG_USER"],
                  env.get("TARVOKIN_TEST_PG_PASSWORD", ""))
uri.setDataSource("public", table, "geom", "", "ogc_fid")

img = None
for _ in range(reps):
    a = time.perf_counter()
    layer = QgsVectorLayer(uri.uri(False), "county", "postgres")
    assert layer.isValid(), table
    layer.setRenderer(QgsSingleSymbolRenderer(QgsFillSymbol.createSimple(
        {"color": "181,217,156,255", "outline_color": "60,110,40,255", "outline_width": "1",
         "outline_width_unit": "Pixel"})))
    s = QgsMapSettings()
    s.setLayers([layer])
    s.setDestinationCrs(layer.crs())
    s.setOutputSize(QSize(W, H))
    s.setOutputDpi(96)
    s.setBackgroundColor(QColor(255, 255, 255))
    s.setExtent(layer.extent())
    s.setFlag(QgsMapSettings.Antialiasing, False)
    s.setFlag(QgsMapSettings.UseRenderingOptimization, True)
    b = time.perf_counter()
    job = QgsMapRendererSequentialJob(s)
    job.start()
    job.waitForFinished()
    img = job.renderedImage()
    c = time.perf_counter()
    print(f"qgis {(b - a) * 1e3:.1f} {(c - b) * 1e3:.1f} {(c - a) * 1e3:.1f} {layer.featureCount()}")
    sys.stdout.flush()
    del job, layer
if env.get("IMAGE"):
    img.save(env["IMAGE"])
app.exitQgis()
