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
before(async () => ({server, url, chromium} = await web.startSuite()));
after(() => web.stopSuite({server, chromium}));

function budget(label, value, unit, limit) {
  const ok = value <= limit;
  const verdict = ok ? 'ok' : 'OVER BUDGET';
  console.log(`budget: ${label}: ${value.toFixed(3)} ${unit} (budget ${limit} ${unit}) ${verdict}`);
  return ok;
}

test('the page\'s files fit the download budget', () => {
  const files = [...web.pageFiles, 'icon.png'].filter((f) => fs.existsSync(path.join(web.webDir, f)));
  const bytes = files.reduce((n, f) => n + fs.statSync(path.join(web.webDir, f)).size, 0);
  assert.ok(budget('download size of the page', bytes / 1e6, 'MB', 4), `${bytes} bytes`);
});

test('the page loads without errors and its first frame is the native first frame', async () => {
  const native = web.nativeFirstFrame();
  assert.ok(web.colours(native.data) > 16, 'the native first frame draws no pictures');
  const {page, problems} = await web.openPage(chromium.browser);
  try {
    // The page's own mark is replaced before the game starts: the language that shows after it
    // is the one the game set.
    await page.evaluateOnNewDocument(() => document.addEventListener('DOMContentLoaded', () => {
      document.documentElement.lang = 'xx';
    }));
    await web.start(page, url);
    const got = await web.compareFirstFrame(page, native);
    assert.equal(got.differ, 0, `${got.differ} pixels differ; ${got.message}`);
    const head = await page.evaluate(
        () => ({title: document.title, lang: document.documentElement.lang, load: tolvaneLoad}));
    assert.equal(head.title, 'Bögrevár');
    assert.equal(head.lang, 'hu');
    // The loading screen counted every byte of the download.
    const bytes = ['index.js', 'index.wasm'].reduce(
        (n, f) => n + fs.statSync(path.join(web.webDir, f)).size, 0);
    assert.deepEqual([head.load.received, head.load.total], [bytes, bytes]);
    // Loading until the game could start, then from the start click to its first frame.
    budget('page load to first drawn frame', head.load.readyAt + got.at - head.load.startedAt,
           'ms', 1000);

    // A few seconds of the intro, with the pointer moving over the canvas.
    await web.click(page, 160, 100, 'left');
    await page.mouse.move(300, 300);
    await web.waitForFrames(page, 120);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

// Whole device pixels per logical pixel when the window has room for one, the largest fit below
// one; the fullscreen button fills the screen.
test('the page scales by whole pixels where it can and has a fullscreen button', async () => {
  const {page, problems} = await web.openPage(chromium.browser);
  try {
    await web.start(page, url);
    const size = () => page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return [r.width, r.height];
    });
    for (const [w, h, want] of [
             [1280, 800, [1280, 800]], [1000, 700, [960, 600]], [700, 1000, [640, 400]],
             [2000, 1500, [1280, 800]], [200, 150, [200, 125]]]) {
      await page.setViewport({width: w, height: h});
      const fitted = await web.until(async () => {
        const got = await size();
        return got[0] === want[0] && got[1] === want[1];
      }, 3000);
      assert.ok(fitted, `window ${w}x${h}: canvas ${await size()}, want ${want}`);
    }
    await page.setViewport({width: 1280, height: 800});
    const frames = await page.evaluate(() => Module.tolvanePage.frames);
    await page.click('#fullscreen');
    assert.ok(await web.until(() => page.evaluate(() => !!document.fullscreenElement), 3000),
              'the fullscreen button did not go fullscreen');
    await page.click('#fullscreen');
    assert.ok(await web.until(() => page.evaluate(() => !document.fullscreenElement), 3000));
    await web.waitForFrames(page, frames + 30);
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
    await web.start(page, url);
    await web.newMorning(page);
    assert.equal(await web.pixel(page, 9, 193), kSlotEmpty);
    await takeKey(page);

    // The key binding waits while the take's spoken line runs, so F5 is pressed until it saves.
    const stored = await web.saveWithF5(page);
    assert.ok(stored, 'the save never reached the browser\'s storage');

    await web.start(page, url);
    await web.newMorning(page);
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
    await web.start(page, url);
    await web.newMorning(page);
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
    'sound needs a first click: the page asks for it, then the music plays; without a sound device all stays quiet',
    async () => {
      const {page, problems} = await web.openPage(chromium.browser);
      try {
        // The driver's own calls into the page count as gestures; a player's browser sees the
        // first real click or key only.
        await page.evaluateOnNewDocument(() => {
          let active = false;
          const seen = () => { active = true; };
          addEventListener('pointerdown', seen, true);
          addEventListener('keydown', seen, true);
          Object.defineProperty(navigator, 'userActivation', {
            get: () => ({hasBeenActive: active, isActive: active}),
          });
        });
        await page.goto(url);
        await page.waitForSelector('#start:not([hidden])', {timeout: 60000});
        // Until the click the game has not started: nothing drawn, nothing heard.
        assert.equal(await page.evaluate(() => Module.tolvanePage === undefined), true);
        assert.equal(await musicState(page), null);
        await page.click('#start button');
        await web.waitForFrames(page, 1);
        // The title is quiet: the bedroom's tune comes with the morning.
        await web.newMorning(page);
        // Headless Chromium has no sound device but a silent output; where a browser can make
        // none at all, the game goes on silent.
        const settled = await web.until(async () => {
          const m = await musicState(page);
          return m && (m.unavailable ||
              (m.ctx === 'running' && m.music.length === 1 && m.music[0] === 'playing'));
        }, 10000);
        const after = await musicState(page);
        console.log(`sound after the start click: ${JSON.stringify(after)}`);
        assert.ok(settled, `music after the start click: ${JSON.stringify(after)}`);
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
    await web.start(page, url);
    await web.newMorning(page);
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
