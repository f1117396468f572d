// The starter game's page, built by its own project (tests/starter/web_both_ways.sh: once with
// the engine's source tree added, once against the installed engine): each page's first frame
// against the native starter's, and what the page takes from the game's CMakeLists.
//   TOLVANE_STARTER_PAGES=dir1:dir2 TOLVANE_STARTER_NATIVE=path/to/starter node --test ...
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import * as web from './support.mjs';

const pages = (process.env.TOLVANE_STARTER_PAGES || '').split(':').filter(Boolean);
const native = process.env.TOLVANE_STARTER_NATIVE;

let chromium;
before(async () => {
  assert.ok(pages.length > 0, 'TOLVANE_STARTER_PAGES names no page folder');
  assert.ok(native && fs.existsSync(native), `TOLVANE_STARTER_NATIVE: no program ${native}`);
  chromium = await web.launch();
});
after(async () => {
  if (chromium) await chromium.close();
});

for (const dir of pages) {
  test(`the starter's page in ${dir}: its first frame is the native one`, async () => {
    for (const f of [...web.pageFiles, 'icon.png']) {
      assert.ok(fs.existsSync(path.join(dir, f)), `${f} missing in ${dir}`);
    }
    const want = web.nativeFirstFrame(native);
    assert.ok(web.colours(want.data) > 16, 'the native first frame draws no pictures');
    const {server, url} = await web.serve(dir);
    const {page, problems} = await web.openPage(chromium.browser);
    try {
      await web.start(page, url);
      const got = await web.compareFirstFrame(page, want);
      assert.equal(got.differ, 0, `${got.differ} pixels differ; ${got.message}`);
      // What the starter's CMakeLists gives the page: an English page on its own colour, with
      // its icon (fetched without error), and the game's title.
      const head = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        title: document.title,
        background: getComputedStyle(document.body).backgroundColor,
        icon: document.querySelector('link[rel=icon]').getAttribute('href'),
      }));
      assert.deepEqual(
          head, {lang: 'en', title: 'Starter', background: 'rgb(16, 16, 20)', icon: 'icon.png'});
      const icon = await page.evaluate(async () => (await fetch('icon.png')).status);
      assert.equal(icon, 200);
      await web.waitForFrames(page, 60);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
      server.close();
    }
  });
}
