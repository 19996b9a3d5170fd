// Wires the page: its controls to the server's commands, the server's events to the views.
import { get, post, setToken } from './api.js';
import { ask, answered, tell } from './dialog.js';
import * as folders from './folders.js';
import * as functions from './functions.js';
import * as history from './history.js';
import * as list from './list.js';
import * as login from './login.js';
import * as rules from './rules.js';
import { commandEnded, say, sayAgain, sayCountdown, sayForNow, setFound, showCounts } from './status.js';

const $ = (id) => document.getElementById(id);
let busy = false;
let stops = 0;
let running = '';

const inputs = ['查找编辑框', '编辑框1', '查找按钮2', '替换编辑框', '替换按钮3', '编辑框前缀', '编辑框后缀',
  '按钮添加前后缀', '组合框前后插入', '编辑框前后插入', '编辑框排除', '按钮前后插入', '包括文件夹复选框', '按钮删除',
  '筛选类型框', '扩展名框', '每个任务文件数框', '稳妥复选框', '操作记录按钮', '退出登录按钮', '全选按钮', '全不选按钮',
  '反选按钮', '文件夹编辑框', '选择文件夹按钮', '层数框', '晚于编辑框', '早于编辑框', '最小大小编辑框', '最大大小编辑框'];

function setBusy(value, command = '') {
  busy = value;
  for (const id of inputs) $(id).disabled = value;
  for (const push of document.querySelectorAll('#规则框 button, #规则框 input, #规则框 select')) push.disabled = value;
  $('停止按钮').disabled = !value;
  stops = 0;
  $('停止按钮').title = '当前请求结束后停止正在运行的操作（Esc）';
  list.setBusy(value);
  if (!value) commandEnded();
  if (value) running = command;
}

function search() {
  post('/api/search', {
    keyword: $('查找编辑框').value,
    pages: Number($('编辑框1').value) || 0,
    folder: $('文件夹编辑框').value,
    depth: Number($('层数框').value) || 0,
    careful: $('稳妥复选框').checked,
  }).then(() => list.scrollToTop()).catch((error) => say(error.message));
}

async function stop() {
  try {
    const answer = await post('/api/stop');
    stops = answer.stops || stops;
    if (stops === 1) $('停止按钮').title = '再按一次：不再等待已发送的任务结束（其结果待核对）';
  } catch (error) { say(error.message); }
}

function listen() {
  const events = new EventSource('/api/events');
  const on = (type, handler) => events.addEventListener(type, (event) => handler(JSON.parse(event.data)));
  on('busy', (data) => setBusy(true, data.command));
  on('idle', (data) => {
    setBusy(false);
    // Rows a sweep kept by choice were rows of the listing a search or a batch has changed.
    functions.forgetKept();
    // A search's rows show the preview; a batch's outcomes stay until the user edits.
    if ((running === 'search' || running === 'login') && !data.batch) functions.schedulePreview();
    else functions.commandEnded();
    list.refresh();
  });
  on('status', (data) => (data.seconds !== undefined
    ? sayCountdown(data.before, data.seconds, data.after) : say(data.text)));
  on('counts', showCounts);
  on('preview', functions.planned);
  on('rows', (data) => {
    if (data.reset && !data.batch) setFound(0);
    if (data.batch) functions.showBatch();
    list.refresh();
  });
  on('session', login.showSession);
  on('question', ask);
  on('answered', (data) => answered(data.id));
  on('note', tell);
  on('login', (data) => login.askLogin(data.why));
  on('state', applyState);
  on('loginEnded', login.showLastSession);
  on('verification', () => say('网盘要求安全验证：请在浏览器中打开网盘首页完成验证后再试'));
  events.onerror = () => {
    if (!document.body.classList.contains('ended')) sayForNow('与程序的连接中断，正在重新连接……');
  };
  events.onopen = sayAgain;
}

function applyState(state) {
  setToken(state.csrf);
  login.showSession(state.session);
  setBusy(state.busy, state.command);
  if (state.status) say(state.status.text);
  // A question that waits (the page was loaded again while a command asked) is asked again.
  if (state.question) ask(state.question);
  list.refresh();
}

async function start() {
  try {
    applyState(await get('/api/state'));
  } catch (error) {
    say(error.message);
    return;
  }
  login.wire();
  list.wire($('筛选框'));
  functions.wire();
  folders.wire();
  // A folder is listed by levels, the search by pages: the box that counts is shown.
  $('文件夹编辑框').addEventListener('input', () => {
    const given = $('文件夹编辑框').value.trim() !== '';
    $('页数标签').hidden = given;
    $('层数标签').hidden = !given;
  });
  $('文件夹编辑框').addEventListener('keydown', (event) => { if (event.key === 'Enter') search(); });
  rules.wire(functions.schedulePreview, () => functions.run('rules'));
  history.wire(() => busy);
  $('查找按钮2').addEventListener('click', search);
  $('查找编辑框').addEventListener('keydown', (event) => { if (event.key === 'Enter') search(); });
  $('停止按钮').addEventListener('click', stop);
  document.addEventListener('keydown', (event) => { if (event.key === 'Escape' && busy) stop(); });
  $('全选按钮').addEventListener('click', () => list.select([], true, true));
  $('全不选按钮').addEventListener('click', () => list.select([], false, true));
  $('反选按钮').addEventListener('click', () => list.select([], 'invert', true));
  list.element.addEventListener('selection', functions.schedulePreview);
  $('退出按钮').addEventListener('click', async () => {
    try { await post('/api/quit'); } catch { /* it is ending */ }
    say('程序已退出，可以关闭这个页面');
    document.body.classList.add('ended');
  });
  listen();
  functions.schedulePreview();
  document.body.classList.remove('loading');
}

start();
