// The page as its user works it, in chromium against netdisk-sim: log in by cookie text, search,
// replace with confirmation, stop and resume, undo from 操作记录, a rules chain with a counter, an
// expired login mid-run; each checked against the simulator's own state. Screenshots at
// 1366×768 and at 200 % zoom go to $SCREENSHOT_DIR.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  endAll, logIn, simLogin, simState, startBrowser, startPage, startSim, waitUntil,
} from './harness.mjs';

const shots = process.env.SCREENSHOT_DIR || 'screenshots';
mkdirSync(shots, { recursive: true });
const homes = [];
let failed = false;

let current = null;  // the page of the step under way, for a screenshot when it fails

async function step(name, work) {
  const began = Date.now();
  try {
    await work();
    console.log(`ok   ${name} (${Date.now() - began} ms)`);
  } catch (error) {
    failed = true;
    console.log(`FAIL ${name}: ${error.stack || error}`);
    if (current) await current.screenshot({ path: `${shots}/failed.png` }).catch(() => {});
    throw error;
  }
}

const id = (name) => `[id="${name}"]`;
const names = (state) => state.files.map((file) => file.name);

async function idle(page, { timeout = 60000 } = {}) {
  await waitUntil(page, () => document.getElementById('停止按钮').disabled, null, { timeout });
}

async function confirm(page) {
  await page.waitForSelector(`${id('确认框')}[open]`);
  const question = await page.textContent(id('确认文字'));
  await page.click(id('确定'));
  return question;
}

async function search(page, keyword) {
  await page.fill(id('查找编辑框'), keyword);
  await page.click(id('查找按钮2'));
  await waitUntil(page, () => document.getElementById('标签提示').textContent.startsWith('查找完毕'));
}

async function openHistory(page) {
  await page.click(id('操作记录按钮'));
  await page.waitForSelector(`${id('操作记录窗口')}[open]`);
}

async function main() {
  const sim = await startSim(['--files', '60', '--task-steps', '1', '--task-step-ms', '150']);
  const ui = await startPage(sim);
  homes.push(ui.stateHome);
  const browser = await startBrowser();
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, acceptDownloads: true });
  const page = await context.newPage();
  current = page;
  page.on('pageerror', (error) => { failed = true; console.log(`FAIL page error: ${error}`); });

  await step('the address is good once, and leads to the page without its token', async () => {
    await page.goto(ui.address);
    assert.equal(new URL(page.url()).search, '');
    await page.waitForSelector(id('登录Cookie框'));
    const again = await fetch(ui.address, { redirect: 'manual' });
    assert.equal(again.status, 401);
  });

  await step('log in by a pasted Cookie header', async () => {
    const bad = 'Cookie: this is not a cookie';
    await page.fill(id('登录Cookie框'), bad);
    await page.click(id('登录按钮1'));
    await waitUntil(page, () => document.getElementById('标签提示').textContent.includes('Cookie 格式不对'));
    await logIn(page, sim);
    // The status says the login has ended, however quickly it ended.
    await waitUntil(page, () => document.getElementById('标签提示').textContent === '已登录');
  });

  await step('search lists every file, page by page', async () => {
    await search(page, '文档');
    assert.equal(await page.inputValue(id('数量编辑框3')), '60');
    await page.waitForSelector(`${id('超级列表框1')} .line`);
  });

  await step('replace: preview, confirmation with counts, outcomes, the account renamed', async () => {
    await page.fill(id('替换编辑框'), '报告');
    // The new names show with their changed part in bold.
    await waitUntil(page, () => document.querySelector('[id="超级列表框1"] .line b.changed')?.textContent === '报告');
    // The whole plan's summary follows.
    await waitUntil(page, () => document.getElementById('计划摘要标签').textContent.includes('将重命名 60 个'));
    await page.screenshot({ path: `${shots}/page-1366x768-preview.png` });
    await page.click(id('替换按钮3'));
    await page.waitForSelector(`${id('确认框')}[open]`);
    const question = await page.textContent(id('确认文字'));
    assert.match(question, /60/);
    await page.screenshot({ path: `${shots}/page-1366x768-confirm.png` });
    await page.click(id('确定'));
    await idle(page);
    await waitUntil(page, () => document.getElementById('进度文字').textContent.includes('成功 60'));
    const state = await simState(sim);
    assert.equal(names(state).filter((name) => name.includes('报告')).length, 60);
    await page.screenshot({ path: `${shots}/page-1366x768-outcomes.png` });
  });

  await step('stop a run, then continue it from 操作记录', async () => {
    await search(page, '报告');
    await page.fill(id('每个任务文件数框'), '5');
    await page.fill(id('替换编辑框'), '总结');
    await waitUntil(page, () => document.getElementById('计划摘要标签').textContent.includes('将重命名 60 个'));
    await page.click(id('替换按钮3'));
    await confirm(page);
    await waitUntil(page, () => /成功 [1-9]/.test(document.getElementById('进度文字').textContent));
    await page.click(id('停止按钮'));
    await idle(page);
    let renamed = names(await simState(sim)).filter((name) => name.includes('总结')).length;
    assert.ok(renamed > 0 && renamed < 60, `stopped after ${renamed} of 60`);
    await openHistory(page);
    await page.click(`${id('操作记录列表')} tbody tr:first-child button[data-action=resume]`);
    assert.match(await confirm(page), /将重命名/);
    await idle(page);
    renamed = names(await simState(sim)).filter((name) => name.includes('总结')).length;
    assert.equal(renamed, 60);
  });

  await step('a run stopped is offered after the next login, and resumed', async () => {
    await search(page, '总结');
    await page.fill(id('替换编辑框'), '纪要');
    await waitUntil(page, () => document.querySelector('[id="超级列表框1"] .line b.changed')?.textContent === '纪要');
    await page.click(id('替换按钮3'));
    await confirm(page);
    await waitUntil(page, () => /成功 [1-9]/.test(document.getElementById('进度文字').textContent));
    await page.click(id('停止按钮'));
    await idle(page);
    const before = names(await simState(sim)).filter((name) => name.includes('纪要')).length;
    assert.ok(before > 0 && before < 60, `stopped after ${before} of 60`);
    await page.click(id('退出登录按钮'));
    await waitUntil(page, () => !document.getElementById('登录区').hidden);
    await logIn(page, sim);
    assert.match(await confirm(page), /上次的批量操作未完成/);
    assert.match(await confirm(page), /将重命名/);
    await idle(page);
    assert.equal(names(await simState(sim)).filter((name) => name.includes('纪要')).length, 60);
    // The whole run is told, and its rows stay shown.
    await waitUntil(page, () => document.getElementById('标签提示').textContent.startsWith('整个操作：成功 60'));
    await waitUntil(page, () => document.querySelectorAll('[id="超级列表框1"] .line .st-success').length > 10);
  });

  await step('undo the newest run from 操作记录', async () => {
    await openHistory(page);
    await page.screenshot({ path: `${shots}/page-1366x768-history.png` });
    await page.click(`${id('操作记录列表')} tbody tr:first-child button[data-action=undo]`);
    await confirm(page);
    await idle(page);
    const state = await simState(sim);
    assert.equal(names(state).filter((name) => name.includes('总结')).length, 60);
    assert.equal(names(state).filter((name) => name.includes('纪要')).length, 0);
  });

  await step('a rules chain with a counter', async () => {
    await page.fill(id('每个任务文件数框'), '100');
    await search(page, '总结');
    await page.click(`${id('功能页')} [data-page=rules]`);
    await page.selectOption(id('规则种类框'), 'regex');
    await page.fill(id('规则pattern框'), '^file_\\d+ ');
    await page.fill(id('规则to框'), 'No.${start=1,padding=3} ');
    await page.click(id('添加规则按钮'));
    await page.selectOption(id('规则种类框'), 'affix');
    await page.fill(id('规则prefix框'), '[x]');
    await page.click(id('添加规则按钮'));
    await waitUntil(page, () => document.getElementById('预览标签').textContent === '预览：规则（2 条）');
    // Each rule in the program's own words.
    await waitUntil(page, () => document.querySelector('[id="规则列表"] li')?.textContent.startsWith('正则：^file_\\d+  → No.${start=1,padding=3} '));
    // Kept as a 方案, the chain comes back whole.
    await page.fill(id('方案名称框'), '编号');
    await page.click(id('保存方案按钮'));
    await waitUntil(page, () => [...document.getElementById('方案框').options].some((o) => o.value === '编号'));
    if (!process.env.NETDISK_CLI_COMMAND) {  // (wine keeps its own %APPDATA%)
      const saved = JSON.parse(readFileSync(`${ui.stateHome}/netdisk-batch/presets.json`, 'utf8'));
      assert.deepEqual(saved.presets.map((p) => [p.name, p.rules.length]), [['编号', 2]]);
      // The command line reads the page's 方案 (they share the file).
      const shown = JSON.parse(execFileSync(process.env.NETDISK_CLI, ['presets', 'show', '编号'],
        { env: { ...process.env, XDG_CONFIG_HOME: ui.stateHome }, encoding: 'utf8' }));
      assert.equal(shown.rules[0].to, 'No.${start=1,padding=3} ');
    }
    // How tokens are written, as the program says it.
    await page.click(id('规则语法按钮'));
    assert.match(await confirm(page), /\$\{date:mtime:%Y-%m-%d\}/);
    await page.click(`${id('规则列表')} li:first-child button`);
    await page.click(`${id('规则列表')} li:first-child button`);
    await waitUntil(page, () => document.getElementById('预览标签').textContent === '预览：规则（0 条）');
    await page.selectOption(id('方案框'), '编号');
    await waitUntil(page, () => document.getElementById('预览标签').textContent === '预览：规则（2 条）');
    // The counter counts in the order shown: by name, descending.
    const header = `${id('超级列表框1')} .head span[data-sort=name]`;
    await page.click(header);
    await page.click(header);
    await waitUntil(page, () => document.querySelector('[id="超级列表框1"] .line')?.children[1].textContent === 'file_000060 总结.txt'
      && document.querySelector('[id="超级列表框1"] .line').children[2].textContent === '[x]No.001 总结.txt');
    const before = new Map((await simState(sim)).files.map((file) => [file.fs_id, file.name]));
    await page.click(id('规则改名按钮'));
    await confirm(page);
    await idle(page);
    const renamed = names(await simState(sim)).filter((name) => /^\[x\]No\.\d{3} 总结\.txt$/.test(name));
    assert.equal(renamed.length, 60);
    const after = (await simState(sim)).files;
    const first = after.find((file) => file.name === '[x]No.001 总结.txt');
    const last = after.find((file) => file.name === '[x]No.060 总结.txt');
    assert.equal(before.get(first.fs_id), 'file_000060 总结.txt');
    assert.equal(before.get(last.fs_id), 'file_000001 总结.txt');
  });

  await step('the list\'s filter and ticks, a table that is no table, and an export', async () => {
    await search(page, '总结');
    await page.click(`${id('功能页')} [data-page=replace]`);
    await page.fill(id('替换编辑框'), '小结');
    await page.fill(id('筛选框'), 'no.00');
    await waitUntil(page, () => document.querySelectorAll('[id="超级列表框1"] .line').length === 9);
    // 全不选 unticks the rows shown only; the preview leaves them out.
    await page.click(id('全不选按钮'));
    await waitUntil(page, () => document.getElementById('计划摘要标签').textContent.includes('将重命名 51 个'));
    await page.fill(id('筛选框'), '');
    await waitUntil(page, () => document.querySelectorAll('[id="超级列表框1"] .line').length > 9);
    // 反选 turns every row shown: the nine unticked come back, the rest go.
    await page.click(id('反选按钮'));
    await waitUntil(page, () => document.getElementById('计划摘要标签').textContent.includes('将重命名 9 个'));
    await page.click(id('全选按钮'));
    await waitUntil(page, () => document.getElementById('计划摘要标签').textContent.includes('将重命名 60 个'));

    await page.click(`${id('功能页')} [data-page=rules]`);
    await page.setInputFiles(id('规则载入对照表按钮'),
      { name: 'names.csv', mimeType: 'text/csv', buffer: Buffer.from('/a.txt,b.txt,c\n') });
    await waitUntil(page, () => document.getElementById('标签提示').textContent.startsWith('对照表无法使用'));
    assert.equal(names(await simState(sim)).filter((name) => name.includes('小结')).length, 0);
    await page.click(`${id('规则框')} button:text("不用对照表")`);

    await openHistory(page);
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.click(`${id('操作记录列表')} tbody tr:first-child button[data-action=export]`),
    ]);
    const csv = readFileSync(await download.path(), 'utf8');
    assert.ok(csv.startsWith('\ufeff'), 'UTF-8 with a byte order mark');
    assert.match(csv.split('\n')[0], /文件名/);
    assert.equal(csv.trim().split('\n').length, 61);
    await page.click(id('关闭操作记录'));
  });

  await step('200 % zoom keeps every control in reach', async () => {
    const zoomed = await browser.newContext({ viewport: { width: 683, height: 384 }, deviceScaleFactor: 2 });
    const second = await zoomed.newPage();
    // A page of its own needs a session of its own: the list's API answers 401 without one.
    const refused = await second.goto(`${ui.origin}/api/state`);
    assert.equal(refused.status(), 401);
    await zoomed.close();
    // 1366×768 at 200 %: the page lays out in 683×384 CSS pixels.
    await page.setViewportSize({ width: 683, height: 384 });
    await page.click(`${id('功能页')} [data-page=delete]`);
    await page.screenshot({ path: `${shots}/page-200-percent.png` });
    for (const control of ['查找编辑框', '按钮删除', '超级列表框1', '停止按钮', '操作记录按钮']) {
      await page.locator(id(control)).scrollIntoViewIfNeeded();
      const box = await page.locator(id(control)).boundingBox();
      assert.ok(box && box.width > 0 && box.x >= 0 && box.x + Math.min(box.width, 40) <= 683,
        `${control} is within reach at 200 %`);
      // Nothing lies over it where the user would click.
      const onTop = await page.evaluate(({ name, x, y }) => {
        const hit = document.elementFromPoint(x, y);
        return !!hit && !!hit.closest(`[id="${name}"]`);
      }, { name: control, x: box.x + Math.min(box.width, 40) / 2, y: box.y + Math.min(box.height, 20) / 2 });
      assert.ok(onTop, `${control} is not covered at 200 %`);
    }
    await page.screenshot({ path: `${shots}/page-200-percent-scrolled.png` });
    await page.setViewportSize({ width: 1366, height: 768 });
  });

  await step('a folder chosen one level at a time, listed whole, sorted by size, a size bound', async () => {
    const treeSim = await startSim(['--tree', '20:6']);
    const third = await startPage(treeSim);
    homes.push(third.stateHome);
    const page3 = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
    current = page3;
    page3.on('pageerror', (error) => { failed = true; console.log(`FAIL page error: ${error}`); });
    // The state's answers come late (as on a busy machine): a login shown stays shown.
    await page3.route('**/api/state', async (route) => {
      const response = await route.fetch();
      await new Promise((resolve) => setTimeout(resolve, 1500));
      await route.fulfill({ response });
    });
    await page3.goto(third.address);
    await logIn(page3, treeSim);
    await new Promise((resolve) => setTimeout(resolve, 2000));
    assert.match(await page3.textContent(id('标签_欢迎')), /demo/);
    await page3.unrouteAll();
    const listedFolders = async () => (await (await fetch(`${treeSim}/__requests`)).json())
      .filter((request) => request.path === '/api/list')
      .map((request) => decodeURIComponent(new URLSearchParams(request.query).get('dir')));

    // The chooser lists the root, then each folder the user opens, and nothing else.
    await page3.click(id('选择文件夹按钮'));
    const open = async (path) => {
      const item = `${id('文件夹树')} li[data-path="${path}"]`;
      await page3.waitForSelector(item);
      await page3.click(`${item} > button.open`);
      await page3.waitForSelector(`${item} > ul`);
    };
    await open('/树');
    await open('/树/d_00000');
    await page3.click(`${id('文件夹树')} li[data-path="/树/d_00000/d_00001"] > span`);
    await page3.screenshot({ path: `${shots}/page-folder-chooser.png` });
    await page3.click(id('文件夹确定'));
    assert.equal(await page3.inputValue(id('文件夹编辑框')), '/树/d_00000/d_00001');
    assert.deepEqual(await listedFolders(), ['/', '/树', '/树/d_00000']);
    assert.equal(await page3.isVisible(id('层数框')), true);
    assert.equal(await page3.isVisible(id('编辑框1')), false);

    // 查找 lists the folder's tree: its files and folders, each with its size and time.
    await page3.click(id('查找按钮2'));
    await waitUntil(page3, () => document.getElementById('标签提示').textContent.startsWith('查找完毕'));
    const state = await simState(treeSim);
    const under = (path) => path.startsWith('/树/d_00000/d_00001/');
    const files = state.files.filter((file) => under(file.path));
    const inTree = files.length + state.folders.filter((folder) => under(folder.path)).length;
    assert.equal(await page3.textContent(id('标签提示')), `查找完毕！共 ${inTree} 个`);
    // Sorted by size: the folder (no size) first, then the files from the smallest.
    await page3.click(`${id('超级列表框1')} .head span[data-sort=size]`);
    const bySize = [...files].sort((a, b) => a.size - b.size).map((file) => file.path);
    const shownLines = () => page3.evaluate(() => [...document.querySelectorAll('[id="超级列表框1"] .line')]
      .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
      .map((line) => ({ path: line.querySelector('.path').textContent.replaceAll('\u200e', ''), size: line.querySelector('.size').textContent })));
    let shown = [];
    for (const end = Date.now() + 10000; Date.now() < end;) {
      shown = await shownLines();
      if (shown.slice(1).map((line) => line.path).join() === bySize.join()) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.equal(shown[0].path, '/树/d_00000/d_00001/d_00005');
    assert.equal(shown[0].size, '');
    assert.deepEqual(shown.slice(1).map((line) => line.path), bySize);
    assert.match(shown[1].size, /^\d+(\.\d+)? KB$/);

    // A size that reads as none is said, and a batch sends nothing; a good bound leaves the
    // smaller files out of the batch.
    await page3.click(`${id('功能页')} [data-page=affix]`);
    await page3.fill(id('编辑框前缀'), '新-');
    await page3.fill(id('最小大小编辑框'), 'lots');
    await waitUntil(page3, () => document.getElementById('计划摘要标签').textContent.startsWith('“至少”不是大小'));
    await page3.click(id('按钮添加前后缀'));
    await waitUntil(page3, () => document.getElementById('标签提示').textContent.startsWith('“至少”不是大小'));
    const middle = [...files].sort((a, b) => a.size - b.size)[Math.floor(files.length / 2)];
    await page3.fill(id('最小大小编辑框'), String(middle.size));
    const big = files.filter((file) => file.size >= middle.size).length;
    await waitUntil(page3, (count) => document.getElementById('计划摘要标签').textContent.includes(`将重命名 ${count} 个`), big);
    await page3.click(id('按钮添加前后缀'));
    await confirm(page3);
    await idle(page3);
    const after = new Map((await simState(treeSim)).files.map((file) => [file.fs_id, file.name]));
    for (const file of files)
      assert.equal(after.get(file.fs_id), file.size >= middle.size ? `新-${file.name}` : file.name, file.path);

    // 移动到: the destination chosen in the chooser, with ${ext} typed after it; the preview
    // shows each row's destination in a column of its own; the run makes the folders first.
    await page3.fill(id('最小大小编辑框'), '');
    await page3.click(`${id('功能页')} [data-page=place]`);
    await page3.click(id('选择目标文件夹按钮'));
    await page3.waitForSelector(`${id('文件夹树')} li[data-path="/树"]`);
    await page3.click(`${id('文件夹树')} li[data-path="/树"] > span`);
    await page3.click(id('文件夹确定'));
    assert.equal(await page3.inputValue(id('目标文件夹框')), '/树');
    await page3.fill(id('目标文件夹框'), '/树/按类/${ext}');
    await page3.selectOption(id('筛选类型框'), 'files');
    await waitUntil(page3, () => document.getElementById('预览标签').textContent === '预览：移动或复制'
      && document.getElementById('超级列表框1').classList.contains('placing')
      && [...document.querySelectorAll('[id="超级列表框1"] .line .dest')].some((cell) => cell.textContent.startsWith('/树/按类/')));
    const shownDests = await page3.evaluate(() => [...document.querySelectorAll('[id="超级列表框1"] .line')]
      .map((line) => [line.querySelector('.path').textContent.replaceAll('\u200e', ''), line.querySelector('.dest').textContent]));
    const moving = (await simState(treeSim)).files.filter((file) => under(file.path));
    for (const [path, dest] of shownDests) {
      const file = moving.find((f) => f.path === path);
      if (file) assert.equal(dest, `/树/按类/${file.name.split('.').pop().toLowerCase()}`, path);
    }
    await page3.screenshot({ path: `${shots}/page-move-preview.png` });
    await page3.click(id('移动到按钮'));
    const question = await confirm(page3);
    assert.match(question, /将移动 \d+ 个/);
    assert.match(question, /先新建 \d+ 个文件夹/);
    await idle(page3);
    const moved = await simState(treeSim);
    for (const file of moving) {
      const now = moved.files.find((f) => f.fs_id === file.fs_id);
      assert.equal(now.path, `/树/按类/${file.name.split('.').pop().toLowerCase()}/${file.name}`, file.path);
    }
    await page3.context().close();
  });

  await step('查重: groups shown, one kept by the rule or by a double-click, the rest swept', async () => {
    // Files of one content ("PATH\u001fCONTENT") share md5 and size; the first given is newest.
    const data = join(mkdtempSync(join(tmpdir(), 'netdisk-dupes-')), 'paths.json');
    writeFileSync(data, JSON.stringify(['/相册/a.jpg\u001fA', '/相册/副本/a.jpg\u001fA', '/相册/b.jpg\u001fB',
      '/相册/旧/b 副本.jpg\u001fB', '/相册/c.jpg']));
    const dupesSim = await startSim(['--data', data]);
    const fourth = await startPage(dupesSim);
    homes.push(fourth.stateHome);
    const page4 = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
    current = page4;
    page4.on('pageerror', (error) => { failed = true; console.log(`FAIL page error: ${error}`); });
    await page4.goto(fourth.address);
    await logIn(page4, dupesSim);
    await page4.fill(id('文件夹编辑框'), '/相册');
    await page4.click(id('查找按钮2'));
    await waitUntil(page4, () => document.getElementById('标签提示').textContent.startsWith('查找完毕'));
    await page4.click(`${id('功能页')} [data-page=dupes]`);
    const lines = () => page4.evaluate(() => Object.fromEntries([...document.querySelectorAll('[id="超级列表框1"] .line')]
      .map((line) => [line.querySelector('.path').textContent.replaceAll('\u200e', ''),
        { group: line.querySelector('.group').textContent, reason: line.children[line.children.length - 1].textContent }])));
    const keptReason = '保留（同组的重复文件中留下这一个）';
    await waitUntil(page4, (reason) => document.getElementById('计划摘要标签').textContent.startsWith('将删除 2 个重复文件')
      && [...document.querySelectorAll('[id="超级列表框1"] .line')].filter((line) => line.children[line.children.length - 1].textContent === reason).length === 2,
    keptReason);
    // Each group's rows together, the groups first.
    const groupsInOrder = await page4.evaluate(() => [...document.querySelectorAll('[id="超级列表框1"] .line')]
      .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top)).map((line) => line.querySelector('.group').textContent));
    assert.deepEqual(groupsInOrder.slice(0, 4), ['1', '1', '2', '2']);
    let shown = await lines();
    assert.equal(shown['/相册/副本/a.jpg'].reason, keptReason);
    assert.equal(shown['/相册/旧/b 副本.jpg'].reason, keptReason);
    assert.equal(shown['/相册/a.jpg'].group, shown['/相册/副本/a.jpg'].group);
    assert.equal(shown['/相册/c.jpg'].group, '');
    assert.equal(shown['/相册/c.jpg'].reason, '没有重复');
    // A double-click keeps /相册/b.jpg instead.
    await page4.dblclick(`${id('超级列表框1')} .line:has-text("/相册/b.jpg") span.path`);
    await waitUntil(page4, (reason) => [...document.querySelectorAll('[id="超级列表框1"] .line')]
      .some((line) => line.querySelector('.path').textContent.includes('/相册/b.jpg')
        && line.children[line.children.length - 1].textContent === reason), keptReason);
    await page4.screenshot({ path: `${shots}/page-dupes-preview.png` });
    await page4.click(id('查重按钮'));
    const question = await confirm(page4);
    assert.match(question, /确定把 2 个重复文件（共 .+）删除到回收站吗/);
    await idle(page4);
    const state = await simState(dupesSim);
    assert.deepEqual(state.files.map((file) => file.path).sort(), ['/相册/b.jpg', '/相册/c.jpg', '/相册/副本/a.jpg']);
    assert.deepEqual(state.recycle.map((entry) => entry.path).sort(), ['/相册/a.jpg', '/相册/旧/b 副本.jpg']);
    await page4.context().close();
  });

  await browser.close();

  await step('a login that expires during a run is renewed on the page, and the run goes on', async () => {
    const shortSim = await startSim(['--files', '30', '--expire-session-after', '12']);
    const second = await startPage(shortSim);
    homes.push(second.stateHome);
    const browser2 = await startBrowser();
    const page2 = await (await browser2.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
    current = page2;
    await page2.goto(second.address);
    await logIn(page2, shortSim);
    await search(page2, '文档');
    await page2.fill(id('每个任务文件数框'), '3');
    await page2.fill(id('替换编辑框'), '报告');
    await waitUntil(page2, () => document.getElementById('计划摘要标签').textContent.includes('将重命名 30 个'));
    await page2.click(id('替换按钮3'));
    await confirm(page2);
    await waitUntil(page2, () => !document.getElementById('登录区').hidden, null, { timeout: 60000 });
    await page2.screenshot({ path: `${shots}/page-login-expired.png` });
    // Each login serves a few requests only: the user logs in again whenever the page asks.
    let logins = 0;
    const end = Date.now() + 60000;
    while (!(await page2.evaluate(() => document.getElementById('停止按钮').disabled))) {
      assert.ok(Date.now() < end, 'the run ends within a minute');
      if (await page2.evaluate(() => !document.getElementById('登录区').hidden)) {
        await page2.fill(id('登录Cookie框'), await simLogin(shortSim));
        await page2.click(id('登录按钮1'));
        await waitUntil(page2, () => document.getElementById('登录区').hidden
          || document.getElementById('停止按钮').disabled);
        logins += 1;
      }
      await page2.waitForTimeout(50);
    }
    assert.ok(logins >= 1, 'the page asked for a new login');
    const renamed = names(await simState(shortSim)).filter((name) => name.includes('报告')).length;
    assert.equal(renamed, 30);
    await browser2.close();
  });
}

main().catch(() => { failed = true; }).finally(() => {
  endAll(homes);
  console.log(failed ? 'page scenario: FAILED' : 'page scenario: passed');
  process.exit(failed ? 1 : 0);
});
