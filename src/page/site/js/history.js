// 操作记录: the recorded runs, newest first, with what may be done with each.
import { get, post } from './api.js';
import { say } from './status.js';

const dialog = document.getElementById('操作记录窗口');
const rows = document.querySelector('#操作记录列表 tbody');

function button(text, id, action) {
  const push = document.createElement('button');
  push.type = 'button';
  push.textContent = text;
  push.dataset.action = action;
  push.dataset.run = id;
  return push;
}

async function act(action, run) {
  dialog.close();
  try {
    await post(`/api/${action}`, { run });
  } catch (error) {
    say(error.message);
  }
}

function exportRun(run) {
  // A link the browser downloads: the answer names the file.
  const link = document.createElement('a');
  link.href = `/api/export?run=${encodeURIComponent(run.id)}`;
  link.download = `操作记录 ${run.time.replace(/:/g, '').slice(0, 15)} ${run.kind}.csv`;
  document.body.append(link);
  link.click();
  link.remove();
  say(`已导出 ${run.rows} 行到 ${link.download}`);
}

export async function showHistory() {
  let answer;
  try {
    answer = await get('/api/history');
  } catch (error) {
    say(error.message);
    return;
  }
  rows.replaceChildren();
  for (const run of answer.runs) {
    const line = document.createElement('tr');
    line.dataset.run = run.id;
    for (const text of [run.time, run.what, run.rows, run.result, run.state, run.account]) {
      const cell = document.createElement('td');
      cell.textContent = text;
      line.append(cell);
    }
    const actions = document.createElement('td');
    if (run.canUndo) actions.append(button('撤销', run.id, 'undo'));
    if (run.canRetry) actions.append(button('重试失败项', run.id, 'retry'));
    if (run.canResume) actions.append(button('继续', run.id, 'resume'));
    const csv = button('导出', run.id, 'export');
    csv.addEventListener('click', () => exportRun(run));
    actions.append(csv);
    for (const push of actions.querySelectorAll('button:not([data-action=export])'))
      push.addEventListener('click', () => act(push.dataset.action, run.id));
    line.append(actions);
    rows.append(line);
  }
  if (answer.runs.length === 0) {
    const line = document.createElement('tr');
    const cell = document.createElement('td');
    cell.colSpan = 7;
    cell.textContent = '还没有批量操作的记录';
    line.append(cell);
    rows.append(line);
  }
  if (!dialog.open) dialog.showModal();
}

export function wire(busy) {
  document.getElementById('操作记录按钮').addEventListener('click', () => { if (!busy()) showHistory(); });
  document.getElementById('关闭操作记录').addEventListener('click', () => dialog.close());
}
