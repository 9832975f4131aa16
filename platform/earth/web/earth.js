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

window.tk = {
  loadKml(id, base, shown) {
    const doc = { ds: null, elements: [], root: null, own: shown, show: new Map() };
    docs.set(id, doc);
    bridge.takeKml(id, (text) => {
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
    });
  },
  setShow(id, n, v) {
    const doc = docs.get(id);
    if (!doc) return;
    doc.show.set(n, v);
    applyShow(id, n, v);
  },
  setPlaces(v) {
    placesShown = !!v;
    for (const doc of docs.values()) if (doc.ds) doc.ds.show = !!doc.own && placesShown;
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
  shot(request, quality) {
    const until = Date.now() + 10000;
    const take = () => {
      viewer.scene.requestRender();
      const ready = viewer.dataSourceDisplay.ready !== false && viewer.scene.globe.tilesLoaded;
      if (!ready && Date.now() < until) { setTimeout(take, 50); return; }
      viewer.render();
      bridge.screenShot(request, viewer.scene.canvas.toDataURL("image/jpeg", quality / 100));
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
