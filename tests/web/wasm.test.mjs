// The browser build's WebAssembly run by node: its vector drawing paths give the plain paths'
// pixels, operation by operation and over a whole story of the demo, whose golden frames hold.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import {test} from 'node:test';

import {checksProgram} from './support.mjs';

function runChecks(...args) {
  assert.ok(fs.existsSync(checksProgram), `${checksProgram} missing: run scripts/web`);
  const r =
      spawnSync(process.execPath, [checksProgram, ...args], {encoding: 'utf8', timeout: 300000});
  console.log(r.stdout.trim());
  assert.equal(r.status, 0, `${r.stdout}\n${r.stderr}`);
}

test('random drawing operations: the same pixels with and without the vector paths', () => {
  runChecks('drawing');
});

test('the story to its end: golden frames hold, every seventh frame alike on both paths', () => {
  runChecks('frames', '/demo/beans_first.play');
});
