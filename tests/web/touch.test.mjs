// Bögrevár on a phone and with a controller in headless Chromium: the whole story by touch events
// alone (tests/data/demo/touch_story.play, which the native program also plays), the notice to
// turn a phone held upright and the game filling it held sideways, a controller through the
// Gamepad API plugged in and out, and Shift+Tab reaching the game.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import * as web from './support.mjs';

const story = path.join(web.repo, 'tests', 'data', 'demo', 'touch_story.play');
const phone = {
  width: 844,
  height: 390,
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true
};
const sideways = {
  ...phone,
  isLandscape: true
};
const upright = {
  ...phone,
  width: phone.height,
  height: phone.width,
  isLandscape: false
};
// A finger held still this many updates is a right click (0.4 s); a few more for good measure.
const kHoldUpdates = 24;

let server, url, chromium;
before(async () => ({server, url, chromium} = await web.startSuite()));
after(() => web.stopSuite({server, chromium}));

// The lines of a play script the page plays: taps and holds at points, idles and ticks. The
// expectations are the native run's to check; anything else a finger cannot do is an error.
export function touchLines(text, name) {
  const lines = [];
  text.split('\n').forEach((raw, i) => {
    let words = raw.trim().split(/\s+/).filter((w) => w !== '');
    let tick = null;
    if (words.length > 0 && /^\+?\d+$/.test(words[0])) {
      tick = {relative: words[0].startsWith('+'), n: Number(words[0])};
      words = words.slice(1);
    }
    if (words.length === 0 || words[0].startsWith('#') || words[0] === 'expect') return;
    const hash = words.findIndex((w) => w.startsWith('#'));
    if (hash >= 0) words = words.slice(0, hash);
    const [kind, ...args] = words;
    const numbers = args.map(Number);
    const counts = {tap: [2], hold: [4], idle: [0, 1]};
    if (!(kind in counts) || !counts[kind].includes(args.length) ||
        numbers.some((n) => !Number.isInteger(n))) {
      throw new Error(
          `${name}:${i + 1}: the page plays only "tap X Y", "hold X Y DX DY", ` +
          `"idle [LIMIT]" and expectations, not "${raw.trim()}"`);
    }
    lines.push({line: i + 1, text: raw.trim(), tick, kind, args: numbers});
  });
  return lines;
}

// The native program plays the same script: its expectations must hold, and what was said is
// what the page must announce.
function nativeSaid() {
  const program = path.join(web.nativeDir, 'demo', 'bogrevar');
  assert.ok(fs.existsSync(program), `${program} is not built`);
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-touch-'));
  try {
    const r =
        spawnSync(program, ['--play', story, '--out', out], {encoding: 'utf8', timeout: 120000});
    assert.equal(r.status, 0, `the native run of ${story}: ${r.stdout}${r.stderr}`);
    return fs.readFileSync(path.join(out, 'log.txt'), 'utf8')
        .split('\n')
        .filter((l) => l.startsWith('response\t'))
        .map((l) => l.split('\t')[2]);
  } finally {
    fs.rmSync(out, {recursive: true, force: true});
  }
}

const gameState = (page) => page.evaluate(() => {
  const p = Module.tolvanePage;
  return {updates: p.updates || 0, idle: !!p.idle, queued: p.queue.length, ended: !!p.ended};
});

// Until the game's updates reach n (or it ended).
async function updatesReach(page, n, timeout = 60000) {
  await page.waitForFunction(
      (k) => Module.tolvanePage.ended || (Module.tolvanePage.updates || 0) >= k, {timeout}, n);
}

// Until an update has taken every event the page queued.
async function taken(page) {
  await page.waitForFunction(() => Module.tolvanePage.queue.length === 0, {timeout: 10000});
  await updatesReach(page, (await gameState(page)).updates + 1);
}

// Records every text given to the aria-live region, from the page's start.
async function recordAnnouncements(page) {
  await page.evaluateOnNewDocument(() => {
    window.announced = [];
    new MutationObserver((records) => {
      for (const r of records) {
        if (r.target.id !== 'tolvane-announce') continue;
        for (const n of r.addedNodes) window.announced.push(n.textContent);
      }
    }).observe(document, {childList: true, subtree: true});
  });
}

async function phonePage(viewport) {
  const {page, problems} = await web.openPage(chromium.browser);
  await page.setViewport(viewport);
  await recordAnnouncements(page);
  const cdp = await page.createCDPSession();
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: type === 'touchEnd' ? [] : [{x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4}],
  });
  return {page, problems, touch};
}

// Starts the game by a tap on the start button (or waits for it where no gesture is needed).
async function startByTouch(page, touch, load = true) {
  if (load) await page.goto(url);
  await page.waitForFunction(
      () => window.tolvaneLoad &&
          (!document.getElementById('start').hidden || window.tolvaneLoad.startedAt !== undefined),
      {timeout: 60000});
  if (await page.evaluate(() => !document.getElementById('start').hidden)) {
    const b = await page.evaluate(() => {
      const r = document.querySelector('#start button').getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    });
    await touch('touchStart', b);
    await touch('touchEnd', b);
  }
  await web.waitForFrames(page, 1);
}

// A tap on the title's first row, "Új reggel", as the touch story begins; resolves once the
// bedroom waits for the player.
async function newMorningByTouch(page, touch) {
  await page.waitForFunction(() => Module.tolvanePage.idle, {timeout: 60000});
  const row = await web.pagePoint(page, 160, 124);
  await touch('touchStart', row);
  await touch('touchEnd');
  await taken(page);
  await updatesReach(page, (await gameState(page)).updates + 30);
  await page.waitForFunction(() => Module.tolvanePage.idle, {timeout: 60000});
}

async function playTouches(page, touch, lines) {
  let lineEnd = 0;
  for (const l of lines) {
    if (l.tick) await updatesReach(page, l.tick.relative ? lineEnd + l.tick.n : l.tick.n);
    if ((await gameState(page)).ended)
      throw new Error(`line ${l.line} (${l.text}): the game ended`);
    if (l.kind === 'idle') {
      await taken(page);
      // The native limit is in updates; a loaded machine runs the page's slower than 60 a second.
      const limit = l.args.length > 0 ? l.args[0] : 600;
      await page
          .waitForFunction(
              () => Module.tolvanePage.idle || Module.tolvanePage.ended,
              {timeout: 10000 + limit / 60 * 3000})
          .catch(() => {
            throw new Error(`line ${l.line} (${l.text}): the game never waited for the player`);
          });
    } else {
      const at = await web.pagePoint(page, l.args[0], l.args[1]);
      await touch('touchStart', at);
      if (l.kind === 'hold') {
        await taken(page);
        await updatesReach(page, (await gameState(page)).updates + kHoldUpdates + 4);
        // The finger slides to the verb, as a finger does.
        const to = await web.pagePoint(page, l.args[0] + l.args[2], l.args[1] + l.args[3]);
        for (const f of [1 / 3, 2 / 3, 1]) {
          await touch('touchMove', {x: at.x + (to.x - at.x) * f, y: at.y + (to.y - at.y) * f});
        }
      }
      await touch('touchEnd');
      await taken(page);
    }
    lineEnd = (await gameState(page)).updates;
  }
}

test('the demo is played from waking up to the end card by touch alone on a phone', async () => {
  const lines = touchLines(fs.readFileSync(story, 'utf8'), story);
  const said = nativeSaid();
  assert.ok(said.length > 0, 'the native run said nothing');
  const {page, problems, touch} = await phonePage(sideways);
  try {
    await startByTouch(page, touch);
    // The browser's own mouse events made of touches would click a second time.
    await page.evaluate(() => {
      window.mouseDowns = 0;
      addEventListener('mousedown', () => window.mouseDowns++, true);
    });
    await playTouches(page, touch, lines);
    // The story's last tap quits from the end card: only there does a tap end the game.
    const ended = await web.until(() => page.evaluate(() => !!Module.tolvanePage.ended), 10000);
    assert.ok(
        ended, `after the last line the game still runs: ${JSON.stringify(await gameState(page))}`);
    assert.equal(await page.evaluate(() => Module.tolvanePage.error), undefined);

    assert.equal(await page.evaluate(() => window.mouseDowns), 0, 'touches made mouse clicks');
    assert.equal(await page.evaluate(() => getSelection().toString()), '', 'touches selected text');

    // Every line said reached the aria-live region, in order.
    const announced = await page.evaluate(() => window.announced);
    let from = 0;
    for (const line of said) {
      const k = announced.findIndex((a, i) => i >= from && (a === line || a.endsWith(': ' + line)));
      assert.ok(k >= 0, `"${line}" was never announced after "${announced[from - 1]}"`);
      from = k + 1;
    }
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

// Whether the game, from now on, ever stops waiting for the player (a click would set him going).
async function watchBusy(page) {
  await page.evaluate(() => {
    window.sawBusy = false;
    const look = () => {
      if (!Module.tolvanePage.idle) window.sawBusy = true;
      requestAnimationFrame(look);
    };
    look();
  });
}

test(
    'a finger that moves only moves the pointer: the hover line follows, nothing is clicked',
    async () => {
      const {page, problems, touch} = await phonePage(sideways);
      try {
        await startByTouch(page, touch);
        await newMorningByTouch(page, touch);
        await watchBusy(page);
        const before = await page.evaluate(() => window.announced.length);
        // From the wall above the bed (no hotspot) onto the nightstand, quicker than a hold.
        const from = await web.pagePoint(page, 200, 40), to = await web.pagePoint(page, 132, 105);
        await touch('touchStart', from);
        for (const f of [0.25, 0.5, 0.75, 1]) {
          await touch(
              'touchMove', {x: from.x + (to.x - from.x) * f, y: from.y + (to.y - from.y) * f});
        }
        await touch('touchEnd');
        await taken(page);
        await updatesReach(page, (await gameState(page)).updates + 60);
        const now = await page.evaluate((k) => window.announced.slice(k), before);
        assert.ok(now.some((a) => /éjjeliszekrény/.test(a)), `announced: ${JSON.stringify(now)}`);
        assert.equal(await page.evaluate(() => window.sawBusy), false, 'the drag clicked');
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });

test(
    'a phone held upright is asked to turn; held sideways the game fills it, and waits while turned back',
    async () => {
      const {page, problems, touch} = await phonePage(upright);
      const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-phone-'));
      try {
        await page.goto(url);
        await page.waitForFunction(
            () => window.tolvaneLoad && window.tolvaneLoad.readyAt !== undefined, {timeout: 60000});
        const rect = (sel) => page.evaluate((q) => {
          const r = document.querySelector(q).getBoundingClientRect();
          return {x: r.left, y: r.top, w: r.width, h: r.height};
        }, sel);
        assert.deepEqual(await rect('#rotate'), {x: 0, y: 0, w: upright.width, h: upright.height});
        await page.screenshot({path: path.join(shots, 'upright.png')});

        await page.setViewport(sideways);
        assert.ok(
            await web.until(async () => (await rect('#rotate')).w === 0, 3000),
            'the notice stays on a phone held sideways');
        await startByTouch(page, touch, false);
        await web.waitForFrames(page, 30);
        // The whole height, at the screen's shape; the fullscreen button beside it, not over it.
        const canvas = await rect('canvas');
        assert.deepEqual([canvas.w, canvas.h], [sideways.height * 320 / 200, sideways.height]);
        const button = await rect('#fullscreen');
        assert.ok(
            button.w > 0 && button.x >= canvas.x + canvas.w, JSON.stringify({canvas, button}));
        await page.screenshot({path: path.join(shots, 'sideways.png')});

        await page.setViewport(upright);
        assert.ok(await web.until(async () => (await rect('#rotate')).w > 0, 3000));
        const stood = (await gameState(page)).updates;
        await new Promise((r) => setTimeout(r, 1000));
        assert.equal((await gameState(page)).updates, stood, 'the game went on behind the notice');
        await page.setViewport(sideways);
        await updatesReach(page, stood + 30, 10000);
        console.log(`the phone's screenshots: ${shots}`);
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });

// A controller as the Gamepad API gives one, the standard layout; the page's own is replaced
// before the game starts.
async function fakePads(page) {
  await page.evaluateOnNewDocument(() => {
    window.pads = [];
    window.makePad = (index) => ({
      index,
      id: 'check pad',
      connected: true,
      mapping: 'standard',
      timestamp: 0,
      axes: [0, 0, 0, 0],
      buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
    });
    Object.defineProperty(navigator, 'getGamepads', {value: () => window.pads.slice()});
  });
}

test(
    'a controller through the Gamepad API clicks and opens the options, plugged in and out',
    async () => {
      const {page, problems} = await web.openPage(chromium.browser);
      try {
        await recordAnnouncements(page);
        await fakePads(page);
        await web.start(page, url);
        await web.newMorning(page);
        await page.waitForFunction(() => Module.tolvanePage.idle, {timeout: 60000});
        const saidSince = async (k, re) => web.until(
            () => page.evaluate(
                (i, src) => window.announced.slice(i).some((a) => new RegExp(src).test(a)), k,
                re.source),
            5000);
        const mark = () => page.evaluate(() => window.announced.length);
        // A button held over a few frames, then let go.
        const press = async (pad, button) => {
          await page.evaluate((p, b) => {
            window.pads[p].buttons[b].pressed = true;
          }, pad, button);
          await updatesReach(page, (await gameState(page)).updates + 4);
          await page.evaluate((p, b) => {
            window.pads[p].buttons[b].pressed = false;
          }, pad, button);
          await updatesReach(page, (await gameState(page)).updates + 4);
        };

        await page.evaluate(() => {
          window.pads[0] = window.makePad(0);
        });
        await updatesReach(page, (await gameState(page)).updates + 4);
        let k = await mark();
        await press(0, 5);  // RB: the first hotspot, the door
        assert.ok(await saidSince(k, /ajtó/), 'RB did not point at the door');
        k = await mark();
        await press(0, 0);  // A: a left click there, which looks at it
        assert.ok(await saidSince(k, /konyhába vezet/), 'A did not look at the door');
        await page.waitForFunction(() => Module.tolvanePage.idle, {timeout: 30000});

        // Pulled out; another one plugged in with A already held, which counts only pressed anew.
        await page.evaluate(() => {
          window.pads = [];
        });
        await updatesReach(page, (await gameState(page)).updates + 4);
        await page.evaluate(() => {
          window.pads[1] = window.makePad(1);
          window.pads[1].buttons[0].pressed = true;
        });
        await watchBusy(page);
        await updatesReach(page, (await gameState(page)).updates + 30);
        assert.equal(await page.evaluate(() => window.sawBusy), false, 'a held A clicked');
        await page.evaluate(() => {
          window.pads[1].buttons[0].pressed = false;
        });
        k = await mark();
        await press(1, 9);  // Start: the options
        assert.ok(await saidSince(k, /%/), 'Start did not open the options');
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });

test('Shift+Tab reaches the game with Shift: the pointer goes back a hotspot', async () => {
  const {page, problems} = await web.openPage(chromium.browser);
  try {
    await recordAnnouncements(page);
    await web.start(page, url);
    await web.newMorning(page);
    await page.waitForFunction(() => Module.tolvanePage.idle, {timeout: 60000});
    const last = async (k) =>
        web.until(() => page.evaluate((n) => window.announced.length >= n, k), 5000)
            .then(() => page.evaluate(() => window.announced[window.announced.length - 1]));
    // In reading order the bedroom's hotspots are the door, the bed, the nightstand.
    let k = (await page.evaluate(() => window.announced.length)) + 1;
    await page.keyboard.press('Tab');
    const door = await last(k);
    await page.keyboard.press('Tab');
    const bed = await last(++k);
    assert.notEqual(door, bed);
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await last(++k), door);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('a held H outlines the hotspots in the page, and letting go takes the outlines away', async () => {
  const {page, problems} = await web.openPage(chromium.browser);
  try {
    await web.start(page, url);
    await web.newMorning(page);
    await page.waitForFunction(() => Module.tolvanePage.idle, {timeout: 60000});
    // The bed's top edge (20..109 at y 70), where nothing else moves.
    const edge = () => page.evaluate(() => {
      const d = Module.canvas.getContext('2d').getImageData(25, 70, 80, 1).data;
      return Array.from(d);
    });
    const changed = (a, b) => {
      let n = 0;
      for (let i = 0; i < a.length; i += 4) {
        if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
      }
      return n;
    };
    const settle = async () => {
      await taken(page);
      await updatesReach(page, (await gameState(page)).updates + 5);
    };
    const before = await edge();
    await page.keyboard.down('KeyH');
    await settle();
    const held = await edge();
    await page.keyboard.up('KeyH');
    await settle();
    const after = await edge();
    assert.ok(changed(before, held) > 60, `outlined pixels: ${changed(before, held)} of 80`);
    assert.ok(changed(before, after) < 5, `left after letting go: ${changed(before, after)}`);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});
