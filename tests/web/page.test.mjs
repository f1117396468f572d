// Bögrevár in headless Chromium: the page's first frame against the native program's, the
// nightstand's key taken with the mouse, F5 / reload / F9, and the page's figures against their
// budgets. Run by .ci/run after scripts/web and the native build (node --test tests/web/).
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import * as web from './support.mjs';

const kSlotEmpty = '#2D2019';
const kSlotItem = '#D29660';  // the key's picture

let server, url, chromium;

before(async () => {
  for (const f of web.pageFiles) {
    assert.ok(
        fs.existsSync(path.join(web.webDir, f)), `${f} missing in ${web.webDir}: run scripts/web`);
  }
  ({server, url} = await web.serve());
  chromium = await web.launch();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) server.close();
});

function budget(label, value, unit, limit) {
  const ok = value <= limit;
  const verdict = ok ? 'ok' : 'OVER BUDGET';
  console.log(`budget: ${label}: ${value.toFixed(3)} ${unit} (budget ${limit} ${unit}) ${verdict}`);
  return ok;
}

test('the page\'s files fit the download budget', () => {
  const bytes = web.pageFiles.reduce((n, f) => n + fs.statSync(path.join(web.webDir, f)).size, 0);
  assert.ok(budget('download size of the page', bytes / 1e6, 'MB', 4), `${bytes} bytes`);
});

test('the page loads without errors and its first frame is the native first frame', async () => {
  const native = web.nativeFirstFrame();
  const {page, problems} = await web.openPage(chromium.browser);
  try {
    await page.goto(url);
    await web.waitForFrames(page, 1);
    const got = await page.evaluate(() => {
      const f = Module.tolvanePage.firstFrame;
      let s = '';
      for (let i = 0; i < f.length; i += 0x8000)
        s += String.fromCharCode(...f.subarray(i, i + 0x8000));
      return {
        w: Module.canvas.width,
        h: Module.canvas.height,
        data: btoa(s),
        at: Module.tolvanePage.firstFrameAt,
        title: document.title
      };
    });
    assert.equal(got.title, 'Bögrevár');
    assert.deepEqual([got.w, got.h], [native.width, native.height]);
    const data = Buffer.from(got.data, 'base64');
    // The screen is premultiplied colour shown over black: what shows is the colour times alpha.
    let differ = 0, first = '';
    const shown = Buffer.alloc(native.data.length);
    const diff = Buffer.alloc(native.data.length);
    for (let i = 0; i < native.width * native.height; i++) {
      let same = true;
      for (let k = 0; k < 3; k++) {
        const want = Math.round(native.data[i * 4 + k] * native.data[i * 4 + 3] / 255);
        shown[i * 4 + k] = want;
        if (same && data[i * 4 + k] !== want) {
          if (differ++ === 0) {
            first =
                `first at (${i % native.width}, ${Math.floor(i / native.width)}) channel ${k}: ` +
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
      web.writePng(path.join(dir, 'page.png'), native.width, native.height, data);
      web.writePng(path.join(dir, 'native.png'), native.width, native.height, shown);
      web.writePng(path.join(dir, 'diff.png'), native.width, native.height, diff);
      first += `; the two frames and their difference are in ${dir}`;
    }
    assert.equal(differ, 0, `${differ} pixels differ; ${first}`);
    budget('page load to first drawn frame', got.at, 'ms', 1000);

    // A few seconds of the intro, with the pointer moving over the canvas.
    await web.click(page, 160, 100, 'left');
    await page.mouse.move(300, 300);
    await web.waitForFrames(page, 120);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

// Right click on the nightstand until the radial menu opens (the intro ignores clicks), then
// "Vedd" (take): the key shows in the first inventory slot.
async function takeKey(page) {
  const before = await web.pixel(page, 107, 105);
  const opened = await web.until(async () => {
    await web.click(page, 132, 105, 'right');
    return web.until(async () => (await web.pixel(page, 107, 105)) !== before, 600);
  }, 20000, 400);
  assert.ok(opened, 'the radial menu did not open over the nightstand');
  await web.click(page, 150, 87, 'left');
  const taken = await web.until(async () => (await web.pixel(page, 9, 193)) === kSlotItem, 10000);
  assert.ok(taken, `first slot shows ${await web.pixel(page, 9, 193)}, not the key`);
}

test('the key is taken by clicks; F5 saves it, and after a reload F9 restores it', async () => {
  const {page, problems} = await web.openPage(chromium.browser);
  try {
    await page.goto(url);
    await web.waitForFrames(page, 1);
    assert.equal(await web.pixel(page, 9, 193), kSlotEmpty);
    await takeKey(page);

    // The key binding waits while the take's spoken line runs, so F5 is pressed until it saves.
    const stored = await web.saveWithF5(page);
    assert.ok(stored, 'the save never reached the browser\'s storage');

    await page.reload();
    await web.waitForFrames(page, 1);
    assert.equal(await web.pixel(page, 9, 193), kSlotEmpty, 'a reload starts a new game');
    const restored = await web.until(async () => {
      await page.keyboard.press('F9');
      return web.until(async () => (await web.pixel(page, 9, 193)) === kSlotItem, 500);
    }, 20000, 200);
    assert.ok(restored, 'F9 did not bring the key back');
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

// Only the save reader catches exceptions in the browser build: a damaged save must come back
// as the game's own message, not end the page.
test('a damaged save in the browser\'s storage is refused and the game goes on', async () => {
  const {page, problems} = await web.openPage(chromium.browser);
  try {
    await page.goto(url);
    await web.waitForFrames(page, 1);
    const saved = await web.saveWithF5(page);
    assert.ok(saved, 'the save never reached the browser\'s storage');
    const slots = await page.evaluate(
        () => FS.readdir('saves').filter((n) => n.endsWith('.json')).map((n) => 'saves/' + n));
    assert.ok(slots.length > 0, 'no slot file in the browser\'s storage');
    for (const damaged of ['{"version": 1, "title": [', 'not JSON', '{"version": 1e999}']) {
      await page.evaluate(
          (files, text) => files.forEach((f) => FS.writeFile(f, text)), slots, damaged);
      await page.keyboard.press('F9');
      const frames = await page.evaluate(() => Module.tolvanePage.frames);
      await web.waitForFrames(page, frames + 30);
      assert.equal(await page.evaluate(() => !!Module.tolvanePage.ended), false, damaged);
    }
    assert.equal(await web.pixel(page, 9, 193), kSlotEmpty);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

const musicState = (page) => page.evaluate(() => {
  const a = Module.tolvaneAudio;
  if (!a) return null;
  const music = a.players.filter((p) => p && p.loop).map((p) => p.state);
  return a.unavailable ? {ctx: null, music, unavailable: true} :
                         {ctx: a.ctx ? a.ctx.state : null, music};
});

test(
    'the music waits for the first click, then plays; without a sound device all stays quiet',
    async () => {
      const {page, problems} = await web.openPage(chromium.browser);
      try {
        await page.goto(url);
        await web.waitForFrames(page, 30);
        // Before any gesture the page makes no sound output: the bedroom's music waits.
        assert.deepEqual(await musicState(page), {ctx: null, music: ['waiting']});
        await web.click(page, 160, 100, 'left');
        // Headless Chromium has no sound device but a silent output; where a browser can make
        // none at all, the game goes on silent.
        const settled = await web.until(async () => {
          const m = await musicState(page);
          return m.unavailable ||
              (m.ctx === 'running' && m.music.length === 1 && m.music[0] === 'playing');
        }, 10000);
        const after = await musicState(page);
        console.log(`sound after the first click: ${JSON.stringify(after)}`);
        assert.ok(settled, `music after the first click: ${JSON.stringify(after)}`);
        await page.keyboard.press('Space');
        const frames = await page.evaluate(() => Module.tolvanePage.frames);
        await web.waitForFrames(page, frames + 60);
        assert.equal(await page.evaluate(() => !!Module.tolvanePage.ended), false);
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });

// The native figure: the kitchen benchmark's median (update + draw, the radial menu open).
function nativeKitchenMs(bench) {
  const report =
      path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-bench-')), 'kitchen.json');
  const r = spawnSync(
      bench,
      [
        '--benchmark_filter=^demo_kitchen_update_draw', `--benchmark_out=${report}`,
        '--benchmark_out_format=json'
      ],
      {encoding: 'utf8', timeout: 120000});
  assert.ok(fs.existsSync(report), `the native benchmark wrote nothing: ${r.stderr}`);
  const medians = (JSON.parse(fs.readFileSync(report, 'utf8')).benchmarks || [])
                      .filter((b) => b.aggregate_name === 'median' && b.median_ms !== undefined)
                      .map((b) => b.median_ms);
  fs.rmSync(path.dirname(report), {recursive: true, force: true});
  assert.ok(medians.length > 0, `no native figure: ${r.stderr}`);
  return medians[0];
}

const loadAverage = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// The benchmark's kitchen frame (the same steps, the same frame) in headless Chromium against
// the native benchmark, each measured five times in turn; the budget is on the median ratio.
test('the kitchen frame in the browser against the native figure of the same run', async (t) => {
  const bench = path.join(web.nativeDir, 'bench', 'tolvane_bench');
  if (!fs.existsSync(bench)) {
    t.skip(`no ${bench} to measure the native figure`);
    return;
  }
  const ratios = [];
  for (let round = 0; round < 5; round++) {
    const got = await web.runChecks(chromium.browser, url, ['kitchen', '3000']);
    assert.equal(got.exit, 0, got.out.join('\n'));
    assert.deepEqual(got.problems, []);
    const line = got.out.find((l) => l.startsWith('kitchen_median_ms '));
    assert.ok(line, got.out.join('\n'));
    const pageMs = Number(line.split(' ')[1]);
    const nativeMs = nativeKitchenMs(bench);
    ratios.push(pageMs / nativeMs);
    console.log(`kitchen update + draw: browser ${pageMs.toFixed(3)} ms, native ${
        nativeMs.toFixed(
            3)} ms (${(pageMs / nativeMs).toFixed(2)}x), load average ${loadAverage()}`);
  }
  budget('kitchen frame, browser against native (median of 5)', median(ratios), 'x', 3);
});

// The kitchen reached with the mouse in the page, the radial menu open over the coffee machine:
// what each frame of the page's own loop costs (the browser's timer counts in 0.1 ms steps).
test('the kitchen is reached by clicks and the page\'s frames there are timed', async () => {
  const {page, problems} = await web.openPage(chromium.browser);
  try {
    await page.goto(url);
    await web.waitForFrames(page, 1);
    // Through the door ("Tedd" on it) into the kitchen, then the menu over the coffee machine.
    // The bedroom's door panel changes colour when the kitchen shows.
    const door = await web.pixel(page, 290, 120);
    const inKitchen = await web.until(async () => {
      await web.click(page, 280, 95, 'right');
      await new Promise((r) => setTimeout(r, 300));
      await web.click(page, 262, 113, 'left');
      return web.until(async () => (await web.pixel(page, 290, 120)) !== door, 4000);
    }, 30000, 500);
    assert.ok(inKitchen, 'did not reach the kitchen');
    await new Promise((r) => setTimeout(r, 1500));
    await web.click(page, 185, 102, 'right');
    const at = await web.pagePoint(page, 203, 84);
    await page.mouse.move(at.x, at.y);
    const frames = await page.evaluate(() => Module.tolvanePage.frames);
    await web.waitForFrames(page, frames + 240);
    const work = await page.evaluate(() => Module.tolvanePage.workMs.slice(-200));
    const mean = work.reduce((a, b) => a + b, 0) / work.length;
    console.log(`kitchen in the page's own loop: ${mean.toFixed(3)} ms per frame (mean of ${
        work.length}), load average ${loadAverage()}`);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});
