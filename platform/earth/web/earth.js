// The globe of the earth view. The program drives it through `tk`; it
// answers through the web channel's `bridge`. KML texts are fetched from
// the bridge as data. The scene renders on request only.
"use strict";

const FEATURES = new Set(["Document", "Folder", "Placemark", "NetworkLink", "GroundOverlay",
                          "PhotoOverlay", "ScreenOverlay", "Tour"]);
let viewer = null;
let bridge = null;
let placesShown = true;
let userMoving = false;
const docs = new Map();  // document id -> { ds, elements, own, show: Map(number -> 0/1) }

// A file of our scheme (the web engine's fetch does not take custom schemes).
function get(url, type) {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open("GET", url);
    request.responseType = type;
    request.onload = () => (request.status === 200 || request.status === 0) && request.response !== null
      ? resolve(request.response) : reject(new Error(url + ": " + request.status));
    request.onerror = () => reject(new Error(url));
    request.send();
  });
}

function rad(d) { return d * Math.PI / 180; }
function deg(r) { return r * 180 / Math.PI; }

function cameraNow() {
  const scene = viewer.scene;
  const cam = viewer.camera;
  const centre = new Cesium.Cartesian2(scene.canvas.clientWidth / 2, scene.canvas.clientHeight / 2);
  let focus = cam.pickEllipsoid(centre, scene.globe.ellipsoid);
  if (!focus) {
    const c = cam.positionCartographic;
    focus = Cesium.Cartesian3.fromRadians(c.longitude, c.latitude, 0);
  }
  const range = Cesium.Cartesian3.distance(cam.positionWC, focus);
  const f = Cesium.Cartographic.fromCartesian(focus);
  let heading = deg(cam.heading);
  if (heading > 180) heading -= 360;
  return [deg(f.longitude), deg(f.latitude), 0, range, 90 + deg(cam.pitch), heading];
}

function start(webgl, message) {
  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.bridge;
    if (!webgl) { bridge.pageReady(false, message); return; }
    try {
      Cesium.Ion.defaultAccessToken = "";
      const imagery = Cesium.ImageryLayer.fromProviderAsync(
        Cesium.TileMapServiceImageryProvider.fromUrl(Cesium.buildModuleUrl("Assets/Textures/NaturalEarthII")));
      viewer = new Cesium.Viewer("globe", {
        baseLayer: imagery, baseLayerPicker: false, geocoder: false, homeButton: false,
        sceneModePicker: false, navigationHelpButton: false, animation: false, timeline: false,
        fullscreenButton: false, selectionIndicator: false, infoBox: true,
        terrainProvider: new Cesium.EllipsoidTerrainProvider(),
        creditContainer: document.getElementById("credits"),
        requestRenderMode: true, maximumRenderTimeChange: Infinity,
        contextOptions: { webgl: { preserveDrawingBuffer: true } },
      });
      viewer.scene.globe.tileCacheSize = 200;
      viewer.scene.postRender.addEventListener(() => bridge.frameDrawn());
      const canvas = viewer.scene.canvas;
      for (const e of ["pointerdown", "wheel"]) canvas.addEventListener(e, () => { userMoving = true; });
      viewer.camera.moveEnd.addEventListener(() => {
        if (!userMoving) return;
        userMoving = false;
        bridge.cameraMoved(...cameraNow());
      });
      window.addEventListener("resize", () => viewer.scene.requestRender());
      bridge.pageReady(true, "");
    } catch (e) {
      bridge.pageReady(false, String(e && e.message ? e.message : e));
    }
  });
}

// The entity of feature `n` of a document, by the id given at load.
function entityOf(doc, id, n) { return doc.ds.entities.getById("tk" + id + "_" + n); }

function applyShow(id, n, v) {
  const doc = docs.get(id);
  if (!doc || !doc.ds) return;
  const element = doc.elements[n];
  if (n < 0 || element === doc.root) {
    doc.own = v;
    doc.ds.show = !!v && placesShown;
  } else if (element && element.localName === "Document") {
    // A nested document has no entity: its features follow it.
    for (const child of element.children) {
      const k = doc.elements.indexOf(child);
      const e = k >= 0 ? entityOf(doc, id, k) : null;
      if (e) e.show = !!v;
    }
  } else {
    const e = entityOf(doc, id, n);
    if (e) e.show = !!v;
  }
  viewer.scene.requestRender();
}

// A KML colour (aabbggrr) as a Cesium colour.
function kmlColour(v) {
  return new Cesium.Color((v & 0xff) / 255, ((v >>> 8) & 0xff) / 255, ((v >>> 16) & 0xff) / 255,
                          ((v >>> 24) & 0xff) / 255);
}

// A large document from its geometry: one batch of fills, one of outlines
// and lines, one collection of points; the features' visibility is kept per
// feature element and applied to the instances of its placemarks.
function drawGeometry(id, buffer, doc) {
  const dv = new DataView(buffer);
  let o = 0;
  const u32 = () => { const v = dv.getUint32(o, true); o += 4; return v; };
  const f64 = () => { const v = dv.getFloat64(o, true); o += 8; return v; };
  const count = u32();
  doc.parent = new Int32Array(count);
  doc.own = new Uint8Array(count);
  for (let i = 0; i < count; ++i) {
    doc.parent[i] = dv.getInt32(o, true); o += 4;
    doc.own[i] = dv.getUint8(o); o += 1;
  }
  const n = u32();
  const fills = [], edges = [];
  doc.points = new Cesium.PointPrimitiveCollection();
  doc.instances = [];  // [feature, kind, index]
  const flat = Cesium.PerInstanceColorAppearance.FLAT_VERTEX_FORMAT;
  for (let g = 0; g < n; ++g) {
    const feature = dv.getInt32(o, true); o += 4;
    const kind = dv.getUint8(o); o += 1;
    const poly = u32(), line = u32();
    const width = f64();
    const fill = dv.getUint8(o), outline = dv.getUint8(o + 1); o += 2;
    const parts = [];
    for (let p = u32(); p > 0; --p) {
      const k = u32();
      const coords = new Array(2 * k);
      for (let i = 0; i < 2 * k; ++i) coords[i] = f64();
      parts.push(Cesium.Cartesian3.fromDegreesArray(coords));
    }
    if (!parts.length || !parts[0].length) continue;
    const key = feature + "_" + g;
    const show = new Cesium.ShowGeometryInstanceAttribute(true);
    if (kind === 0) {
      doc.points.add({ position: parts[0][0], color: kmlColour(line), pixelSize: 8, id: key });
      doc.instances.push([feature, 0, doc.points.length - 1]);
    } else if (kind === 1) {
      edges.push(new Cesium.GeometryInstance({
        geometry: new Cesium.SimplePolylineGeometry({ positions: parts[0], arcType: Cesium.ArcType.NONE }),
        id: key, attributes: { color: Cesium.ColorGeometryInstanceAttribute.fromColor(kmlColour(line)), show } }));
      doc.instances.push([feature, 1, key]);
    } else if (parts[0].length >= 3) {
      const hierarchy = new Cesium.PolygonHierarchy(parts[0], parts.slice(1).map((h) => new Cesium.PolygonHierarchy(h)));
      if (fill) {
        fills.push(new Cesium.GeometryInstance({
          geometry: new Cesium.PolygonGeometry({ polygonHierarchy: hierarchy, height: 0, vertexFormat: flat,
                                                  arcType: Cesium.ArcType.RHUMB }),
          id: key, attributes: { color: Cesium.ColorGeometryInstanceAttribute.fromColor(kmlColour(poly)),
                                 show: new Cesium.ShowGeometryInstanceAttribute(true) } }));
        doc.instances.push([feature, 2, key]);
      }
      if (outline) {
        edges.push(new Cesium.GeometryInstance({
          geometry: new Cesium.PolygonOutlineGeometry({ polygonHierarchy: hierarchy, height: 0,
                                                         arcType: Cesium.ArcType.RHUMB }),
          id: key, attributes: { color: Cesium.ColorGeometryInstanceAttribute.fromColor(kmlColour(line)), show } }));
        doc.instances.push([feature, 1, key]);
      }
    }
  }
  const translucent = (list) => list.some((i) => i.attributes.color.value[3] < 255);
  const primitives = new Cesium.PrimitiveCollection();
  doc.fills = fills.length ? primitives.add(new Cesium.Primitive({
    geometryInstances: fills, asynchronous: true, releaseGeometryInstances: true,
    appearance: new Cesium.PerInstanceColorAppearance({ flat: true, translucent: translucent(fills) }) })) : null;
  doc.edges = edges.length ? primitives.add(new Cesium.Primitive({
    geometryInstances: edges, asynchronous: true, releaseGeometryInstances: true,
    appearance: new Cesium.PerInstanceColorAppearance({ flat: true, translucent: false, renderState: { lineWidth: 1 } }) })) : null;
  primitives.add(doc.points);
  doc.primitives = primitives;
  viewer.scene.primitives.add(primitives);
  // Batches become ready as frames are drawn.
  const batches = [doc.fills, doc.edges].filter((p) => p);
  return new Promise((resolve) => {
    const wait = () => {
      viewer.scene.requestRender();
      if (batches.every((p) => p.ready)) resolve(); else setTimeout(wait, 30);
    };
    wait();
  });
}

// The shown state of every placemark instance of a batched document.
function applyBatched(doc) {
  const showing = (f) => {
    for (; f >= 0; f = doc.parent[f]) if (!doc.own[f]) return false;
    return true;
  };
  doc.primitives.show = !!doc.docShown && placesShown;
  for (const [feature, kind, ref] of doc.instances) {
    const v = showing(feature);
    if (kind === 0) { doc.points.get(ref).show = v; continue; }
    const primitive = kind === 2 ? doc.fills : doc.edges;
    const a = primitive && primitive.ready ? primitive.getGeometryInstanceAttributes(ref) : null;
    if (a) a.show = Cesium.ShowGeometryInstanceAttribute.toValue(v, a.show);
  }
  viewer.scene.requestRender();
}

window.tk = {
  loadGeometry(id, shown) {
    const doc = { batched: true, docShown: shown, show: new Map() };
    docs.set(id, doc);
    get("doc/" + id + ".bin", "arraybuffer").then((buffer) => drawGeometry(id, buffer, doc))
      .then(() => {
        for (const [n, v] of doc.show) if (n >= 0) doc.own[n] = v;
        applyBatched(doc);
        bridge.documentShown(id);
      }).catch((e) => { console.error(String(e)); bridge.documentShown(id); });
  },
  loadKml(id, base, shown) {
    const doc = { ds: null, elements: [], root: null, own: shown, show: new Map() };
    docs.set(id, doc);
    get("doc/" + id + ".kml", "text").then((text) => {
      const dom = new DOMParser().parseFromString(text, "application/xml");
      if (dom.getElementsByTagName("parsererror").length) { bridge.documentShown(id); return; }
      // Features numbered in document order, as the program numbers them.
      const walker = dom.createTreeWalker(dom.documentElement, NodeFilter.SHOW_ELEMENT);
      for (let node = walker.currentNode; node; node = walker.nextNode()) {
        if (!FEATURES.has(node.localName)) continue;
        node.setAttribute("id", "tk" + id + "_" + doc.elements.length);
        doc.elements.push(node);
      }
      const top = dom.documentElement.localName === "kml"
        ? Array.from(dom.documentElement.children).filter((c) => FEATURES.has(c.localName)) : [dom.documentElement];
      doc.root = top.length === 1 ? top[0] : null;
      const ds = new Cesium.KmlDataSource({ camera: viewer.scene.camera, canvas: viewer.scene.canvas });
      ds.load(dom, { sourceUri: base, clampToGround: false }).then(() => {
        doc.ds = ds;
        ds.show = !!doc.own && placesShown;
        viewer.dataSources.add(ds);
        for (const [n, v] of doc.show) applyShow(id, n, v);
        viewer.scene.requestRender();
        bridge.documentShown(id);
      }).catch(() => bridge.documentShown(id));
    }).catch(() => bridge.documentShown(id));
  },

  setShow(id, n, v) {
    const doc = docs.get(id);
    if (!doc) return;
    doc.show.set(n, v);
    if (!doc.batched) { applyShow(id, n, v); return; }
    if (n < 0) doc.docShown = v;
    if (!doc.primitives) return;
    if (n >= 0) doc.own[n] = v;
    applyBatched(doc);
  },
  setPlaces(v) {
    placesShown = !!v;
    for (const doc of docs.values()) {
      if (doc.ds) doc.ds.show = !!doc.own && placesShown;
      if (doc.primitives) doc.primitives.show = !!doc.docShown && placesShown;
    }
    viewer.scene.requestRender();
  },
  setCamera(lon, lat, alt, range, tilt, azimuth, seconds) {
    const target = Cesium.Cartesian3.fromDegrees(lon, lat, alt);
    const offset = new Cesium.HeadingPitchRange(rad(azimuth), rad(tilt - 90), Math.max(range, 1));
    userMoving = false;
    if (seconds <= 0) {
      viewer.camera.lookAt(target, offset);
      viewer.camera.lookAtTransform(Cesium.Matrix4.IDENTITY);
      viewer.scene.requestRender();
    } else {
      viewer.camera.flyToBoundingSphere(new Cesium.BoundingSphere(target, 0),
                                        { offset: offset, duration: seconds });
    }
  },
  // The picture once the features and the imagery in view are drawn (or
  // after ten seconds with what there is).
  shot(request) {
    const until = Date.now() + 10000;
    const take = () => {
      viewer.scene.requestRender();
      const ready = viewer.dataSourceDisplay.ready !== false && viewer.scene.globe.tilesLoaded;
      if (!ready && Date.now() < until) { setTimeout(take, 50); return; }
      viewer.render();
      bridge.screenShot(request, viewer.scene.canvas.toDataURL("image/png"));
    };
    take();
  },
  camera() { return cameraNow(); },
};

(function probe() {
  const canvas = document.createElement("canvas");
  let gl = null;
  try { gl = canvas.getContext("webgl2") || canvas.getContext("webgl"); } catch (e) { gl = null; }
  start(!!gl, gl ? "" : "WebGL不可用");
})();
