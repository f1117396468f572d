// The page for players who do not read the screen, and the player's settings in the browser's
// storage: the aria-live region carries the lines said and the hover line, and what the options
// screen changes is still there after a reload.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import * as web from './support.mjs';

let server, url, chromium;
before(async () => ({server, url, chromium} = await web.startSuite()));
after(() => web.stopSuite({server, chromium}));

const region = (page) => page.evaluate(() => {
  const r = document.getElementById('tolvane-announce');
  return r ? {text: r.textContent, live: r.getAttribute('aria-live')} : null;
});

const regionSays = (page, want, ms = 10000) =>
    web.until(async () => {
      const r = await region(page);
      return r !== null && want(r.text);
    }, ms);

test('the aria-live region carries the hover line and the lines said', async () => {
  const {page, problems} = await web.openPage(chromium.browser);
  try {
    await web.start(page, url);
    await web.newMorning(page);
    // The nightstand (where the key lies) under the pointer: its hover line reaches the region.
    const p = await web.pagePoint(page, 132, 105);
    const hovered = await web.until(async () => {
      await page.mouse.move(p.x - 3, p.y);
      await page.mouse.move(p.x, p.y);
      const r = await region(page);
      return r !== null && r.text !== '';
    }, 20000, 300);
    assert.ok(hovered, 'no hover line reached the region');
    const hover = (await region(page)).text;
    assert.equal((await region(page)).live, 'polite');

    // Looking at it says a line: the region then carries that line, not the hover line.
    const said = await web.until(async () => {
      await web.click(page, 132, 105, 'left');
      return regionSays(page, (t) => t !== '' && t !== hover, 1500);
    }, 20000, 300);
    assert.ok(said, `the region stayed at "${(await region(page)).text}"`);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('a setting changed in the options survives a reload of the page', async () => {
  const {page, problems} = await web.openPage(chromium.browser);
  try {
    await web.start(page, url);
    await page.evaluate(() => {
      try { FS.unlink('saves.settings.json'); } catch (e) {}
    });
    const opened = await web.until(async () => {
      await page.keyboard.press('Escape');
      return regionSays(page, (t) => /%/.test(t), 1000);
    }, 20000, 300);
    assert.ok(opened, 'Escape did not open the options');
    await page.keyboard.press('ArrowLeft');  // music one step down
    assert.ok(await regionSays(page, (t) => /90%/.test(t)), 'the music row did not change');
    await page.keyboard.press('Escape');
    const stored = await web.until(
        () => page.evaluate(
            () => !!Module.tolvanePersist && Module.tolvanePersist.done > 0 &&
                !Module.tolvanePersist.busy),
        10000);
    assert.ok(stored, 'the settings never reached the browser\'s storage');

    await web.start(page, url);
    const text = await page.evaluate(() => FS.readFile('saves.settings.json', {encoding: 'utf8'}));
    assert.match(text, /"music_volume": 0\.9/);
    const reopened = await web.until(async () => {
      await page.keyboard.press('Escape');
      return regionSays(page, (t) => /90%/.test(t), 1000);
    }, 20000, 300);
    assert.ok(reopened, 'after the reload the options do not show the stored volume');

    // A damaged settings file is ignored: the game still starts, with the defaults.
    await page.evaluate(() => FS.writeFile('saves.settings.json', '{"music_volume": "loud'));
    await page.evaluate(() => new Promise((done) => FS.syncfs(false, done)));
    await web.start(page, url);
    const defaults = await web.until(async () => {
      await page.keyboard.press('Escape');
      return regionSays(page, (t) => /100%/.test(t), 1000);
    }, 20000, 300);
    assert.ok(defaults, 'a damaged settings file was not ignored');
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});
