// The page while a folder walk lists 100 000 files in 2 000 folders, in chromium: how long the
// walk takes, and how responsive the page stays while the rows arrive (the longest gap between
// animation frames and the longest task on the page's main thread). Prints the figures.
// Usage (after a build): node bench/page_walk.mjs
import { endAll, logIn, startBrowser, startPage, startSim, waitUntil } from '../tests/page/harness.mjs';

process.env.NETDISK_SIM ||= new URL('../build/tools/sim/netdisk-sim', import.meta.url).pathname;
process.env.NETDISK_CLI ||= new URL('../build/src/cli/netdisk-batch-cli', import.meta.url).pathname;
const id = (name) => `[id="${name}"]`;

const sim = await startSim(['--tree', '100000:2000']);
const ui = await startPage(sim);
const browser = await startBrowser();
try {
  const page = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
  await page.goto(ui.address);
  await logIn(page, sim);
  await page.fill(id('文件夹编辑框'), '/树');
  // Frames and long tasks are watched from the click to the end of the walk.
  await page.evaluate(() => {
    window.walkWatch = { longestFrameGap: 0, longestTask: 0, longTasks: 0, last: performance.now() };
    const watch = window.walkWatch;
    const frame = (now) => {
      watch.longestFrameGap = Math.max(watch.longestFrameGap, now - watch.last);
      watch.last = now;
      if (!watch.done) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        watch.longTasks += 1;
        watch.longestTask = Math.max(watch.longestTask, entry.duration);
      }
    }).observe({ type: 'longtask' });
  });
  const started = Date.now();
  await page.click(id('查找按钮2'));
  await waitUntil(page, () => document.getElementById('标签提示').textContent.startsWith('查找完毕'), null,
    { timeout: 600000 });
  const elapsed = Date.now() - started;
  const watch = await page.evaluate(() => { window.walkWatch.done = true; return window.walkWatch; });
  console.log(`walk listed ${await page.inputValue(id('数量编辑框3'))} rows in ${elapsed} ms`);
  console.log(`while rows arrived: longest gap between frames ${watch.longestFrameGap.toFixed(1)} ms, ` +
    `${watch.longTasks} tasks over 50 ms, the longest ${watch.longestTask.toFixed(1)} ms`);
} finally {
  await browser.close();
  endAll([ui.stateHome]);
}
