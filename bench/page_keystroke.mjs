// The page with 100 000 listed rows, in chromium: how long a keystroke in 替换编辑框 takes to show
// in the visible rows' new names, and how smoothly the list scrolls. Prints the figures.
// Usage (after a build): node bench/page_keystroke.mjs   (the harness of tests/page starts the
// simulator with 100 000 files, the program's page, and chromium)
import { endAll, logIn, startBrowser, startPage, startSim, waitUntil } from '../tests/page/harness.mjs';

process.env.NETDISK_SIM ||= new URL('../build/tools/sim/netdisk-sim', import.meta.url).pathname;
process.env.NETDISK_CLI ||= new URL('../build/src/cli/netdisk-batch-cli', import.meta.url).pathname;
const id = (name) => `[id="${name}"]`;

const sim = await startSim(['--files', '100000']);
const ui = await startPage(sim);
const browser = await startBrowser();
try {
  const page = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
  await page.goto(ui.address);
  await logIn(page, sim);
  const listed = Date.now();
  await page.fill(id('查找编辑框'), '文档');
  await page.click(id('查找按钮2'));
  await waitUntil(page, () => document.getElementById('标签提示').textContent.startsWith('查找完毕'), null,
    { timeout: 600000 });
  console.log(`listed ${await page.inputValue(id('数量编辑框3'))} rows in ${Date.now() - listed} ms`);
  await page.click(id('替换编辑框'));

  // Keys back to back (the next as soon as the rows show it), then at a typing pace.
  for (const pause of [0, 150]) {
  const times = [];
  for (let i = 0; i < 20; i += 1) {
    if (pause) await page.waitForTimeout(pause);
    const key = String.fromCharCode(97 + (i % 26));
    // Resolves with the time from the key to the first visible row showing the new name.
    const shown = page.evaluate((typed) => new Promise((resolve) => {
      const body = document.querySelector('[id="超级列表框1"] .body');
      const started = performance.now();
      performance.mark('key');
      const edit = document.getElementById('替换编辑框');
      const observer = new MutationObserver(() => {
        const line = body.querySelector('.line');
        if (line && line.children[2].textContent.includes(edit.value)) {
          observer.disconnect();
          performance.measure('key-to-rows', 'key');
          resolve(performance.now() - started);
        }
      });
      observer.observe(body, { childList: true, subtree: true, characterData: true });
      edit.value += typed;
      edit.dispatchEvent(new Event('input', { bubbles: true }));
    }), key);
    times.push(await shown);
  }
  times.sort((a, b) => a - b);
  console.log(`keystroke to visible preview over 100 000 rows, ${pause ? `${pause} ms between keys` : 'keys back to back'}: ` +
    `median ${times[10].toFixed(1)} ms, slowest ${times[19].toFixed(1)} ms (20 keystrokes)`);
  }

  const scroll = await page.evaluate(() => new Promise((resolve) => {
    const body = document.querySelector('[id="超级列表框1"] .body');
    const frames = [];
    const started = performance.now();
    const step = (now) => {
      frames.push(now);
      body.scrollTop += 240;
      if (now - started < 3000) requestAnimationFrame(step);
      else resolve(frames);
    };
    requestAnimationFrame(step);
  }));
  const gaps = scroll.slice(1).map((t, i) => t - scroll[i]);
  const seconds = (scroll[scroll.length - 1] - scroll[0]) / 1000;
  gaps.sort((a, b) => a - b);
  console.log(`scrolling 240 px a frame: ${(gaps.length / seconds).toFixed(1)} frames a second, ` +
    `95th percentile frame ${gaps[Math.floor(gaps.length * 0.95)].toFixed(1)} ms, ` +
    `slowest ${gaps[gaps.length - 1].toFixed(1)} ms`);
} finally {
  await browser.close();
  endAll([ui.stateHome]);
}
