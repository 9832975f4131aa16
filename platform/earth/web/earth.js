// The globe of the earth view. The program drives it through `tk`; it
// answers through the web channel's `bridge`. Documents are fetched from
// the program's scheme as data. The scene renders on request only.
"use strict";

const FEATURES = new Set(["Document", "Folder", "Placemark", "NetworkLink", "GroundOverlay",
                          "PhotoOverlay", "ScreenOverlay", "Tour"]);
let viewer = null;
let bridge = null;
let placesShown = true;
let userMoving = false;
let looping = false;
let lastInput = 0;
const docs = new Map();  // document id -> its data source or mesh, and the visibility asked for

function busy() {
  const scene = viewer.scene;
  return scene._renderRequested || !scene.globe.tilesLoaded || scene.tweens.length > 0 ||
         performance.now() - lastInput < 1500;
}

function kick() {
  if (looping || !viewer) return;
  looping = true;
  bridge.drawing(true);
  requestAnimationFrame(tick);
}

// Meshes whose features changed are drawn again before the next frame.
function flush() {
  for (const doc of docs.values()) {
    if (!doc.pending) continue;
    doc.pending = false;
    drawBatched(doc);
  }
}

function tick() {
  flush();
  viewer.resize();
  viewer.render();
  if (busy()) {
    requestAnimationFrame(tick);
  } else {
    looping = false;
    bridge.drawing(false);
  }
}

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
        requestRenderMode: true, maximumRenderTimeChange: Infinity, scene3DOnly: true,
        useDefaultRenderLoop: false,
        contextOptions: { webgl: { preserveDrawingBuffer: true } },
      });
      viewer.scene.globe.tileCacheSize = 200;
      // Our own render loop: frames only while something asks for them (a
      // change, imagery coming in, a flight, the user's hands), none when
      // idle, not even an empty animation frame.
      const scene = viewer.scene;
      const request = scene.requestRender.bind(scene);
      scene.requestRender = () => { request(); kick(); };
      viewer.scene.postRender.addEventListener(() => bridge.frameDrawn());
      const canvas = viewer.scene.canvas;
      for (const e of ["pointerdown", "pointermove", "pointerup", "wheel", "keydown"]) {
        canvas.addEventListener(e, () => {
          if (e === "pointerdown" || e === "wheel") userMoving = true;
          lastInput = performance.now();
          kick();
        });
      }
      viewer.camera.moveEnd.addEventListener(() => {
        if (!userMoving) return;
        userMoving = false;
        bridge.cameraMoved(...cameraNow());
      });
      window.addEventListener("resize", () => viewer.scene.requestRender());
      viewer.scene.requestRender();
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

// A large document as one mesh made by the program: its vertices (relative
// to the document's centre), the fills' triangles and the outlines'
// segments with per-vertex colours, and per placemark the ranges of its
// indices. Hiding a feature draws the mesh again without its ranges.
function drawMesh(buffer, doc) {
  const dv = new DataView(buffer);
  let o = 0;
  const u32 = () => { const v = dv.getUint32(o, true); o += 4; return v; };
  if (u32() !== 0x4d455348) throw new Error("not a mesh");
  const origin = new Cesium.Cartesian3(dv.getFloat64(o, true), dv.getFloat64(o + 8, true), dv.getFloat64(o + 16, true));
  o += 24;
  const count = u32();
  doc.parent = new Int32Array(count);
  doc.own = new Uint8Array(count);
  for (let i = 0; i < count; ++i) {
    doc.parent[i] = dv.getInt32(o, true);
    doc.own[i] = dv.getUint32(o + 4, true);
    o += 8;
  }
  const ranges = u32();
  doc.ranges = new Uint32Array(buffer.slice(o, o + ranges * 28));
  o += ranges * 28;
  const vertices = u32();
  doc.positions = new Float32Array(buffer, o, vertices * 3);
  o += vertices * 12;
  doc.fillColours = new Uint8Array(buffer, o, vertices * 4);
  o += vertices * 4;
  doc.edgeColours = new Uint8Array(buffer, o, vertices * 4);
  o += vertices * 4;
  const fills = u32();
  doc.fillIndices = new Uint32Array(buffer, o, fills);
  o += fills * 4;
  const edges = u32();
  doc.edgeIndices = new Uint32Array(buffer, o, edges);
  doc.model = Cesium.Matrix4.fromTranslation(origin);
  doc.sphere = Cesium.BoundingSphere.fromVertices(doc.positions);
  doc.worldSphere = Cesium.BoundingSphere.transform(doc.sphere, doc.model, new Cesium.BoundingSphere());
  doc.translucent = doc.fillColours.some((v, i) => i % 4 === 3 && v < 255);
  doc.collection = new Cesium.PrimitiveCollection();
  doc.points = new Cesium.PointPrimitiveCollection({ modelMatrix: doc.model });
  for (let r = 0; r < ranges; ++r) {
    if (doc.ranges[7 * r + 1] !== 0) continue;
    const v = doc.ranges[7 * r + 2];
    const c = doc.edgeColours;
    doc.points.add({
      position: new Cesium.Cartesian3(doc.positions[3 * v], doc.positions[3 * v + 1], doc.positions[3 * v + 2]),
      color: Cesium.Color.fromBytes(c[4 * v], c[4 * v + 1], c[4 * v + 2], c[4 * v + 3]), pixelSize: 8, id: r });
  }
  doc.collection.add(doc.points);
  viewer.scene.primitives.add(doc.collection);
  drawBatched(doc);
}

// One draw of the mesh: the vertex buffers are shared by the fills and the
// edges; the index buffer is the features shown. Drawn relative to the
// document's centre (the model matrix), so single floats keep the
// millimetres.
class MeshPrimitive {
  constructor(doc, colours, indices, type, translucent, offset) {
    Object.assign(this, { doc, colours, indices, type, translucent, offset, show: true, command: null });
  }
  update(frameState) {
    if (!this.show || !this.indices.length) return;
    if (!this.command) this.build(frameState.context);
    frameState.commandList.push(this.command);
  }
  build(context) {
    const usage = Cesium.BufferUsage.STATIC_DRAW;
    const doc = this.doc;
    if (!doc.vertexBuffer || doc.vertexBuffer.isDestroyed()) {
      doc.vertexBuffer = Cesium.Buffer.createVertexBuffer({ context, typedArray: doc.positions, usage });
      doc.vertexBuffer.vertexArrayDestroyable = false;
    }
    this.colourBuffer = Cesium.Buffer.createVertexBuffer({ context, typedArray: this.colours, usage });
    this.colourBuffer.vertexArrayDestroyable = false;
    const indexBuffer = Cesium.Buffer.createIndexBuffer({ context, typedArray: this.indices, usage,
                                                          indexDatatype: Cesium.IndexDatatype.UNSIGNED_INT });
    this.vertexArray = new Cesium.VertexArray({ context, indexBuffer, attributes: [
      { index: 0, vertexBuffer: doc.vertexBuffer, componentsPerAttribute: 3,
        componentDatatype: Cesium.ComponentDatatype.FLOAT },
      { index: 1, vertexBuffer: this.colourBuffer, componentsPerAttribute: 4,
        componentDatatype: Cesium.ComponentDatatype.UNSIGNED_BYTE, normalize: true }] });
    const shaderProgram = Cesium.ShaderProgram.fromCache({ context,
      vertexShaderSource: "in vec3 position;\nin vec4 colour;\nout vec4 v_colour;\n" +
        "void main() { v_colour = colour; gl_Position = czm_modelViewProjection * vec4(position, 1.0); }",
      fragmentShaderSource: "in vec4 v_colour;\nvoid main() { out_FragColor = v_colour; }",
      attributeLocations: { position: 0, colour: 1 } });
    const renderState = Cesium.RenderState.fromCache({
      depthTest: { enabled: true }, depthMask: !this.translucent,
      blending: this.translucent ? Cesium.BlendingState.ALPHA_BLEND : Cesium.BlendingState.DISABLED,
      polygonOffset: this.offset ? { enabled: true, factor: 1, units: 4 } : { enabled: false } });
    this.command = new Cesium.DrawCommand({ vertexArray: this.vertexArray, shaderProgram, renderState,
      primitiveType: this.type, modelMatrix: doc.model, boundingVolume: doc.worldSphere, owner: this,
      pass: this.translucent ? Cesium.Pass.TRANSLUCENT : Cesium.Pass.OPAQUE });
  }
  isDestroyed() { return false; }
  destroy() {
    if (this.vertexArray) this.vertexArray.destroy();
    if (this.colourBuffer) this.colourBuffer.destroy();
    if (this.command) this.command.shaderProgram.destroy();
  }
}

function meshPrimitive(doc, colours, indices, type, translucent, offset) {
  return doc.collection.add(new MeshPrimitive(doc, colours, indices, type, translucent, offset));
}

// The mesh with the ranges of the features shown.
function drawBatched(doc) {
  const showing = (f) => {
    for (; f >= 0; f = doc.parent[f]) if (!doc.own[f]) return false;
    return true;
  };
  const n = doc.ranges.length / 7;
  const shown = new Uint8Array(n);
  let all = true, fills = 0, edges = 0, point = 0;
  for (let r = 0; r < n; ++r) {
    shown[r] = showing(doc.ranges[7 * r]) ? 1 : 0;
    all = all && shown[r];
    if (shown[r]) { fills += doc.ranges[7 * r + 4]; edges += doc.ranges[7 * r + 6]; }
    if (doc.ranges[7 * r + 1] === 0) doc.points.get(point++).show = !!shown[r];
  }
  const pick = (source, total, start, length) => {
    if (all) return source;
    const out = new Uint32Array(total);
    let k = 0;
    for (let r = 0; r < n; ++r) {
      if (!shown[r]) continue;
      const s = doc.ranges[7 * r + start], c = doc.ranges[7 * r + length];
      out.set(source.subarray(s, s + c), k);
      k += c;
    }
    return out;
  };
  for (const p of [doc.fill, doc.edge]) if (p) doc.collection.remove(p);
  doc.fill = meshPrimitive(doc, doc.fillColours, pick(doc.fillIndices, fills, 3, 4), Cesium.PrimitiveType.TRIANGLES,
                           doc.translucent, true);
  doc.edge = meshPrimitive(doc, doc.edgeColours, pick(doc.edgeIndices, edges, 5, 6), Cesium.PrimitiveType.LINES,
                           false, false);
  doc.collection.show = !!doc.docShown && placesShown;
  viewer.scene.requestRender();
}

window.tk = {
  loadGeometry(id, shown, client) {
    const doc = { batched: true, docShown: shown, show: new Map() };
    docs.set(id, doc);
    get("doc/" + client + "-" + id + ".bin", "arraybuffer").then((buffer) => drawMesh(buffer, doc))
      .then(() => {
        for (const [n, v] of doc.show) if (n >= 0) doc.own[n] = v;
        if (doc.show.size) drawBatched(doc);
        // Shown once a frame with it is drawn.
        const remove = viewer.scene.postRender.addEventListener(() => {
          remove();
          bridge.documentShown(id);
        });
        viewer.scene.requestRender();
      }).catch((e) => { console.error(String(e)); bridge.documentShown(id); });
  },
  loadKml(id, base, shown, client) {
    const doc = { ds: null, elements: [], root: null, own: shown, show: new Map() };
    docs.set(id, doc);
    get("doc/" + client + "-" + id + ".kml", "text").then((text) => {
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
    if (!doc.collection) return;
    if (n >= 0) doc.own[n] = v;
    // A walk over many features draws the mesh once.
    if (doc.pending) return;
    doc.pending = true;
    setTimeout(flush, 0);
  },
  setPlaces(v) {
    placesShown = !!v;
    for (const doc of docs.values()) {
      if (doc.ds) doc.ds.show = !!doc.own && placesShown;
      if (doc.collection) doc.collection.show = !!doc.docShown && placesShown;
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
      viewer.scene.requestRender();  // the flight runs in the frames it asks for
    }
  },
  // The picture once the features and the imagery in view are drawn (or
  // after ten seconds with what there is).
  shot(request) {
    const until = Date.now() + 10000;
    flush();
    const take = () => {
      viewer.scene.requestRender();
      const ready = viewer.dataSourceDisplay.ready !== false && viewer.scene.globe.tilesLoaded;
      if (!ready && Date.now() < until) { setTimeout(take, 50); return; }
      viewer.render();
      bridge.screenShot(request, viewer.scene.canvas.toDataURL("image/png"));
    };
    take();
  },
};

(function probe() {
  const canvas = document.createElement("canvas");
  let gl = null;
  try { gl = canvas.getContext("webgl2") || canvas.getContext("webgl"); } catch (e) { gl = null; }
  start(!!gl, gl ? "" : "WebGL不可用");
})();
