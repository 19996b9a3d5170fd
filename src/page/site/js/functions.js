// The four described functions and the rules: their inputs make one request, which the server
// previews over the listed rows as the user types and runs when its button is clicked.
import { post } from './api.js';
import { refresh, showRows, sortBy, visibleWindow } from './list.js';
import { say } from './status.js';
import { rulesRequest, showExplained } from './rules.js';

const $ = (id) => document.getElementById(id);
const previewLabel = $('预览标签');
const summary = $('计划摘要标签');
let page = 'replace';
let pending = false;
let inFlight = false;
let asked = 0;  // the number of the newest preview asked for
let made = null;  // the newest whole plan told (it may come before its preview's answer)
const kept = new Map();  // a duplicate sweep's group -> the listing row the user keeps

export function currentPage() { return page; }

// The request of function `name` as its inputs stand.
export function request(name = page) {
  const asked = {
    function: name,
    keyword: $('查找编辑框').value,
    only: $('筛选类型框').value,
    extensions: $('扩展名框').value,
    newer: $('晚于编辑框').value,
    older: $('早于编辑框').value,
    minSize: $('最小大小编辑框').value,
    maxSize: $('最大大小编辑框').value,
    perTask: Number($('每个任务文件数框').value) || 100,
    careful: $('稳妥复选框').checked,
  };
  if (name === 'replace') asked.replacement = $('替换编辑框').value;
  if (name === 'affix') { asked.prefix = $('编辑框前缀').value; asked.suffix = $('编辑框后缀').value; }
  if (name === 'insert') {
    asked.position = $('组合框前后插入').value;
    asked.insertText = $('编辑框前后插入').value;
    asked.exclusion = $('编辑框排除').value;
  }
  if (name === 'delete') asked.includeFolders = $('包括文件夹复选框').checked;
  if (name === 'rules') Object.assign(asked, rulesRequest());
  if (name === 'dupes') {
    asked.by = $('查重依据框').value;
    asked.keep = $('保留规则框').value;
    asked.keepRows = [...kept.values()];
  }
  if (name === 'move' || name === 'copy' || name === 'place') {
    asked.function = name === 'place' ? 'move' : name;
    asked.dest = $('目标文件夹框').value;
    asked.onClash = $('重名处理框').value;
    asked.named = $('按规则改名复选框').checked;
    if (asked.named) Object.assign(asked, rulesRequest());
  }
  return asked;
}

// Edits that come together make one plan, of the inputs as they are when it is made.
export function schedulePreview() {
  if (pending) return;
  pending = true;
  queueMicrotask(runPreview);
}

async function runPreview() {
  if (inFlight) return;
  pending = false;
  inFlight = true;
  try {
    const answer = await post('/api/preview', { ...request(), ...visibleWindow() });
    previewLabel.textContent = answer.title;
    if (answer.explained) showExplained(answer.explained);
    if (answer.rows) {
      // A rename: the rows in view at once; the whole plan's summary and checks follow.
      asked = answer.number;
      showRows(answer);
      if (made && made.number === asked) planned(made);
    } else {
      summary.textContent = answer.summary;
      summary.title = answer.summary;
      refresh();
    }
  } catch (error) {
    // A bound that reads as none is said where the plan's summary is, until it is mended.
    if (error.code === 'filter') { summary.textContent = error.message; summary.title = error.message; }
    if (error.code !== 'busy') say(error.message);
  }
  inFlight = false;
  if (pending) { pending = false; schedulePreview(); }
}

// The whole plan of a preview is made: its summary, and every row's checks.
export function planned(event) {
  made = event;
  if (event.number !== asked) return;
  summary.textContent = event.summary;
  summary.title = event.summary;
  refresh();
}

export function showPage(name) {
  // A sweep's groups are shown together.
  if (name === 'dupes' && page !== 'dupes') sortBy('group');
  page = name;
  for (const tab of document.querySelectorAll('#功能页 [role=tab]'))
    tab.setAttribute('aria-selected', String(tab.dataset.page === name));
  for (const section of document.querySelectorAll('section.page'))
    section.hidden = section.dataset.page !== name;
  schedulePreview();
}

export async function run(name) {
  try {
    await post('/api/run', request(name));
  } catch (error) {
    say(error.message);
  }
}

// A batch's outcomes stay shown until the user edits or searches again.
export function commandEnded() {
  if (previewLabel.textContent === '本次操作：')
    summary.textContent = '以上是这次的结果；修改输入或重新查找后显示预览';
}

export function showBatch(text) {
  previewLabel.textContent = '本次操作：';
  summary.textContent = text || '';
}

// The rows a sweep keeps by the user's choice name rows of the listing as it is: forgotten with it.
export function forgetKept() { kept.clear(); }

export function wire() {
  // The rule chooses again.
  $('保留规则框').addEventListener('input', () => { kept.clear(); schedulePreview(); });
  document.getElementById('超级列表框1').addEventListener('keep', (event) => {
    if (page !== 'dupes') return;
    kept.set(event.detail.group, event.detail.row);
    schedulePreview();
  });
  for (const tab of document.querySelectorAll('#功能页 [role=tab]'))
    tab.addEventListener('click', () => showPage(tab.dataset.page));
  const inputs = ['查找编辑框', '替换编辑框', '编辑框前缀', '编辑框后缀', '组合框前后插入', '编辑框前后插入',
    '编辑框排除', '包括文件夹复选框', '筛选类型框', '扩展名框', '每个任务文件数框', '晚于编辑框', '早于编辑框',
    '最小大小编辑框', '最大大小编辑框', '目标文件夹框', '重名处理框', '按规则改名复选框', '查重依据框'];
  for (const id of inputs) $(id).addEventListener('input', schedulePreview);
  const buttons = {
    替换按钮3: 'replace', 按钮添加前后缀: 'affix', 按钮前后插入: 'insert', 按钮删除: 'delete',
    移动到按钮: 'move', 复制到按钮: 'copy', 查重按钮: 'dupes',
  };
  for (const [id, name] of Object.entries(buttons)) $(id).addEventListener('click', () => run(name));
  // Focus on a function's inputs previews that function.
  for (const section of document.querySelectorAll('section.page'))
    section.addEventListener('focusin', () => { if (page !== section.dataset.page) showPage(section.dataset.page); });
}
