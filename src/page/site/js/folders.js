// 文件夹选择对话框: the account's folders, listed one level at a time as the user opens them;
// 确定 puts the folder chosen into the field it was opened for (文件夹编辑框 or 目标文件夹框).
import { post } from './api.js';

const $ = (id) => document.getElementById(id);
const dialog = $('文件夹选择对话框');
const tree = $('文件夹树');
const note = $('文件夹选择提示');
let chosen = null;  // the chosen folder's line
let listing = false;
let field = $('文件夹编辑框');  // where the folder chosen goes

function choose(label) {
  if (chosen) chosen.classList.remove('chosen');
  chosen = label;
  label.classList.add('chosen');
  label.setAttribute('aria-selected', 'true');
}

// One folder's line: its opener, its name, and (once opened) its folders.
function folderItem(name, path) {
  const item = document.createElement('li');
  item.setAttribute('role', 'treeitem');
  item.dataset.path = path;
  const opener = document.createElement('button');
  opener.type = 'button';
  opener.className = 'open';
  opener.textContent = '▸';
  opener.title = '打开';
  const label = document.createElement('span');
  label.textContent = `📁 ${name}`;
  label.title = path;
  label.addEventListener('click', () => choose(label));
  label.addEventListener('dblclick', () => { choose(label); accept(); });
  opener.addEventListener('click', () => toggle(item));
  item.append(opener, label);
  return item;
}

// Opens `item` (listing its folders the first time) or closes it. Gives whether it is open.
async function toggle(item) {
  const opener = item.querySelector(':scope > button.open');
  const inside = item.querySelector(':scope > ul');
  if (inside) {
    inside.hidden = !inside.hidden;
    opener.textContent = inside.hidden ? '▸' : '▾';
    return !inside.hidden;
  }
  if (listing) return false;
  listing = true;
  note.textContent = '正在列出……';
  try {
    const answer = await post('/api/folders', { path: item.dataset.path });
    note.textContent = answer.note;
    if (answer.note) return false;  // not listed: opened again, it is listed again
    const list = document.createElement('ul');
    list.setAttribute('role', 'group');
    for (const folder of answer.folders) list.append(folderItem(folder.name, folder.path));
    item.append(list);
    opener.textContent = answer.folders.length ? '▾' : ' ';
    return true;
  } catch (error) {
    note.textContent = error.message;
    return false;
  } finally {
    listing = false;
  }
}

function accept() {
  if (!chosen || listing) return;
  field.value = chosen.parentElement.dataset.path;
  field.dispatchEvent(new Event('input'));
  dialog.close();
}

// Opens the chooser for `into` on the folder typed there, listing the folders on the way down.
async function open(into) {
  field = into;
  tree.replaceChildren();
  note.textContent = '';
  const root = folderItem('全部文件', '/');
  tree.append(root);
  choose(root.querySelector('span'));
  dialog.showModal();
  let item = root;
  if (!(await toggle(item))) return;
  let walked = '';
  for (const part of field.value.trim().split('/').filter(Boolean)) {
    walked += `/${part}`;
    const next = [...item.querySelectorAll(':scope > ul > li')].find((li) => li.dataset.path === walked);
    if (!next) break;
    item = next;
    choose(item.querySelector(':scope > span'));
    if (!(await toggle(item))) break;
  }
  item.scrollIntoView({ block: 'nearest' });
}

export function wire() {
  $('选择文件夹按钮').addEventListener('click', () => open($('文件夹编辑框')));
  $('选择目标文件夹按钮').addEventListener('click', () => open($('目标文件夹框')));
  $('文件夹确定').addEventListener('click', accept);
  $('文件夹取消').addEventListener('click', () => dialog.close());
}
