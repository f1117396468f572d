// Shared pieces of the browser checks: a static server for build-web/, headless Chromium, a
// PNG reader for the native frames and the native program's own output.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// The page's folder: build-web/ by default, or (CI) the folder scripts/web --zip's archive was
// unpacked into, which must work as it is.
export const webDir = process.env.TOLVANE_WEB_DIR || path.join(repo, 'build-web');
export const nativeDir = process.env.TOLVANE_NATIVE_DIR || path.join(repo, 'build');

// The page's files: what a player downloads (icon.png only where the game has an icon).
export const pageFiles = ['index.html', 'index.js', 'index.wasm'];
const optionalFiles = ['icon.png'];

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// The browser build's check program (tests/web/checks.cpp) and a page that runs it with the
// arguments of its address (checks.html?arg=kitchen&arg=2000), keeping what it prints.
// It stays in the build folder when the page is served from elsewhere (the unpacked zip).
export const checksProgram = process.env.TOLVANE_WEB_CHECKS ||
    path.join(repo, 'build-web', 'tests', 'web', 'checks.js');
const checksPage = `<!doctype html><meta charset="utf-8"><title>checks</title>
<link rel="icon" href="data:,"><script>
  var checks = {out: [], exit: undefined};
  var Module = {
    arguments: new URLSearchParams(location.search).getAll("arg"),
    print: function (t) { checks.out.push(t); },
    printErr: function (t) { console.warn(t); },
    onExit: function (code) { checks.exit = code; },
  };
</script><script src="checks.js"></script>`;

// Cross-origin isolated pages get the browser's fine timer (microseconds rather than 0.1 ms
// steps) for the figures; the page needs nothing from other origins anyway.
const isolated = {
  'cache-control': 'no-store',
  'cross-origin-opener-policy': 'same-origin',
  'cross-origin-embedder-policy': 'require-corp',
};

function fileOf(dir, name) {
  if (pageFiles.includes(name) || optionalFiles.includes(name)) return path.join(dir, name);
  if (name === 'checks.js') return checksProgram;
  return null;
}

// Serves a page's files (build-web/ by default) and the check page on 127.0.0.1 (a free port);
// anything else is 404.
export async function serve(dir = webDir) {
  const server = http.createServer((req, res) => {
    let name = new URL(req.url, 'http://page').pathname.replace(/^\/+/, '');
    if (name === '') name = 'index.html';
    if (name === 'checks.html') {
      res.writeHead(200, {'content-type': types['.html'], ...isolated});
      res.end(checksPage);
      return;
    }
    const file = fileOf(dir, name);
    if (!file) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(500).end();
        return;
      }
      res.writeHead(200, {'content-type': types[path.extname(name)], ...isolated});
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const p of ['/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (fs.existsSync(p)) return p;
  }
  throw new Error('no chromium on this machine (scripts/bootstrap installs it)');
}

// Headless Chromium with a fresh profile, no network services of its own and no audio device
// beyond what headless offers.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-chromium-'));
  const args = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    userDataDir: profile,
    args,
    protocolTimeout: 60000,
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// The demo's page served and a browser started, for a file of tests: {server, url, chromium}.
export async function startSuite() {
  for (const f of pageFiles) {
    if (!fs.existsSync(path.join(webDir, f))) throw new Error(`${f} missing in ${webDir}: run scripts/web`);
  }
  const {server, url} = await serve();
  return {server, url, chromium: await launch()};
}

export async function stopSuite({server, chromium} = {}) {
  if (chromium) await chromium.close();
  if (server) server.close();
}

// Opens a page that records every console error, uncaught exception and failed request.
export async function openPage(browser) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  page.on('requestfailed', (r) => {
    const why = r.failure() ? r.failure().errorText : '';
    problems.push(`request failed: ${r.url()} ${why}`);
  });
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  return {page, problems};
}

// Opens the page at url and starts the game: a click on the start overlay where the browser
// wants a gesture before sound (headless Chromium does). Resolves once the first frame shows.
export async function start(page, url) {
  await page.goto(url);
  await page.waitForFunction(
      () => window.tolvaneLoad &&
          (!document.getElementById('start').hidden || window.tolvaneLoad.startedAt !== undefined),
      {timeout: 60000});
  if (await page.evaluate(() => !document.getElementById('start').hidden)) {
    await page.click('#start button');
  }
  await waitForFrames(page, 1);
}

// The demo opens on its title, where Enter starts a new morning. Resolves once the bedroom waits
// for the player.
export async function newMorning(page) {
  await page.waitForFunction(() => Module.tolvanePage.idle, {timeout: 60000});
  const before = await page.evaluate(() => Module.tolvanePage.updates || 0);
  await page.keyboard.press('Enter');
  // The fade to the bedroom takes more than a few updates: idle again only after it.
  await page.waitForFunction(
      (k) => Module.tolvanePage.queue.length === 0 && Module.tolvanePage.updates > k + 30,
      {timeout: 30000}, before);
  await page.waitForFunction(() => Module.tolvanePage.idle, {timeout: 60000});
}

export async function waitForFrames(page, n, timeout = 20000) {
  await page.waitForFunction(
      (k) => window.Module && Module.tolvanePage && Module.tolvanePage.frames >= k, {timeout}, n);
}

// Runs the check program in a page of its own: its exit status and the lines it printed.
export async function runChecks(browser, url, args, timeout = 120000) {
  const {page, problems} = await openPage(browser);
  try {
    const query = args.map((a) => 'arg=' + encodeURIComponent(a)).join('&');
    await page.goto(`${url}checks.html?${query}`);
    await page.waitForFunction(() => checks.exit !== undefined, {timeout});
    return {...(await page.evaluate(() => checks)), problems};
  } finally {
    await page.close();
  }
}

// A page pixel of logical (x, y) as the player sees it, read from the canvas: "#RRGGBB".
export async function pixel(page, x, y) {
  return page.evaluate((px, py) => {
    const d = Module.canvas.getContext('2d').getImageData(px, py, 1, 1).data;
    return '#' +
        [d[0], d[1], d[2]].map((v) => v.toString(16).padStart(2, '0')).join('').toUpperCase();
  }, x, y);
}

// Logical (x, y) to page coordinates at the centre of that logical pixel.
export async function pagePoint(page, x, y) {
  return page.evaluate((px, py) => {
    const r = Module.canvas.getBoundingClientRect();
    return {
      x: r.left + (px + 0.5) * r.width / Module.canvas.width,
      y: r.top + (py + 0.5) * r.height / Module.canvas.height,
    };
  }, x, y);
}

export async function click(page, x, y, button = 'left') {
  const p = await pagePoint(page, x, y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.click(p.x, p.y, {button});
}

// Waits until check() holds, polling; false when it never did.
export async function until(check, ms, every = 100) {
  const end = Date.now() + ms;
  for (;;) {
    if (await check()) return true;
    if (Date.now() > end) return false;
    await new Promise((r) => setTimeout(r, every));
  }
}

// Reads an 8-bit RGB or RGBA, non-interlaced PNG (what the engine writes) into RGBA bytes.
// Presses F5 until the save has reached the browser's storage (the key binding waits while a
// spoken line runs); true when it did within the time.
export async function saveWithF5(page, ms = 20000) {
  return until(async () => {
    await page.keyboard.press('F5');
    return until(
        () => page.evaluate(
            () => !!Module.tolvanePersist && Module.tolvanePersist.done > 0 &&
                !Module.tolvanePersist.busy),
        500);
  }, ms, 200);
}

export function readPng(file) {
  const buf = fs.readFileSync(file);
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error(`${file}: not a PNG`);
  let off = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (off < buf.length) {
    const len = buf.readUInt32BE(off);
    const kind = buf.toString('latin1', off + 4, off + 8);
    const data = buf.subarray(off + 8, off + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error(`${file}: only 8-bit, non-interlaced`);
      type = data[9];
    } else if (kind === 'IDAT') {
      idat.push(data);
    }
    off += 12 + len;
  }
  const channels = {2: 3, 6: 4}[type];
  if (!channels) throw new Error(`${file}: colour type ${type} not read here`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (filter === 1)
        v += a;
      else if (filter === 2)
        v += b;
      else if (filter === 3)
        v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 4; k++) {
        out[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
      }
    }
    prev = line;
  }
  return {width, height, data: out};
}

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// Writes RGBA bytes as an 8-bit RGBA PNG (for looking at a failed comparison).
export function writePng(file, width, height, rgba) {
  const stride = width * 4;
  const raw = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y++) {
    Buffer.from(rgba.buffer, rgba.byteOffset + y * stride, stride).copy(raw, y * (stride + 1) + 1);
  }
  const chunk = (kind, data) => {
    const body = Buffer.concat([Buffer.from(kind, 'latin1'), data]);
    const len = Buffer.alloc(4), crc = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  fs.writeFileSync(file, Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]));
}

// A native program's headless first frame (the demo's by default), as RGBA: `PROGRAM --play`
// with no input for one update. Only this build's own program: an empty script plays no update
// unless --until asks for one, and a leftover binary of an older build draws an older game.
export function nativeFirstFrame(program = path.join(nativeDir, 'demo', 'bogrevar')) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-native-'));
  try {
    const script = path.join(out, 'nothing.txt');
    fs.writeFileSync(script, '# no input: only the first frame is wanted\n');
    const frame = path.join(out, 'frame-1.png');
    if (!fs.existsSync(program)) throw new Error(`no native first frame: ${program} is not built`);
    const r = spawnSync(
        program, ['--play', script, '--until', '1', '--frames', '1', '--out', out],
        {encoding: 'utf8', timeout: 60000});
    if (r.status !== 0 || !fs.existsSync(frame)) {
      throw new Error(
          `no native first frame: ${program}: status ${r.status} ${(r.stderr || '').trim()}`);
    }
    return readPng(frame);
  } finally {
    fs.rmSync(out, {recursive: true, force: true});
  }
}

// The page's first frame against the native one, pixel for pixel; on a difference the two frames
// and a picture of where they differ are written to a temporary folder, named in the message.
// Returns the page's figures: the canvas size and when the first frame showed.
export async function compareFirstFrame(page, native) {
  const got = await page.evaluate(() => {
    const f = Module.tolvanePage.firstFrame;
    let s = '';
    for (let i = 0; i < f.length; i += 0x8000) s += String.fromCharCode(...f.subarray(i, i + 0x8000));
    return {
      w: Module.canvas.width,
      h: Module.canvas.height,
      data: btoa(s),
      at: Module.tolvanePage.firstFrameAt,
    };
  });
  if (got.w !== native.width || got.h !== native.height) {
    return {...got, differ: -1, message: `page ${got.w}x${got.h}, native ${native.width}x${native.height}`};
  }
  const data = Buffer.from(got.data, 'base64');
  // The screen is premultiplied colour shown over black: what shows is the colour times alpha.
  let differ = 0, message = '';
  const shown = Buffer.alloc(native.data.length);
  const diff = Buffer.alloc(native.data.length);
  for (let i = 0; i < native.width * native.height; i++) {
    let same = true;
    for (let k = 0; k < 3; k++) {
      const want = Math.round(native.data[i * 4 + k] * native.data[i * 4 + 3] / 255);
      shown[i * 4 + k] = want;
      if (same && data[i * 4 + k] !== want) {
        if (differ++ === 0) {
          message = `first at (${i % native.width}, ${Math.floor(i / native.width)}) channel ${k}: ` +
              `${data[i * 4 + k]}, native ${want}`;
        }
        same = false;
      }
    }
    shown[i * 4 + 3] = 255;
    // Differing pixels in full red, the rest the native frame dimmed.
    const grey = Math.floor((shown[i * 4] + shown[i * 4 + 1] + shown[i * 4 + 2]) / 12);
    diff.set(same ? [grey, grey, grey, 255] : [255, 0, 0, 255], i * 4);
  }
  if (differ > 0) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-first-frame-'));
    writePng(path.join(dir, 'page.png'), native.width, native.height, data);
    writePng(path.join(dir, 'native.png'), native.width, native.height, shown);
    writePng(path.join(dir, 'diff.png'), native.width, native.height, diff);
    message += `; the two frames and their difference are in ${dir}`;
  }
  return {w: got.w, h: got.h, at: got.at, differ, message};
}

// A frame that draws nothing would match nothing but another empty frame: the first frame must
// show pictures, more than a handful of colours.
export function colours(rgba) {
  const seen = new Set();
  for (let i = 0; i < rgba.length; i += 4) seen.add(rgba.readUInt32BE(i));
  return seen.size;
}
