// The rules panel: a chain of rules applied in order, each to what the one before made; tokens
// (counters, dates, ${parent}, ${ext}) may stand in any text a rule puts into names. A rename
// table (CSV of path, new name) comes first when loaded.
import { get, post } from './api.js';
import { tell } from './dialog.js';
import { say } from './status.js';

const box = document.getElementById('规则框');
const rules = [];
let presets = [];
let explained = [];  // each rule as the program says it (from the preview), in order
let table = '';
let onChange = () => {};

const KINDS = {
  replace: { name: '替换', fields: [['find', '查找'], ['with', '换成']], flags: [['ignoreCase', '不分大小写', true]] },
  regex: { name: '正则', fields: [['pattern', '正则'], ['to', '换成（$1、${name}、计数器）']], flags: [['ignoreCase', '忽略大小写', false]] },
  affix: { name: '添加', fields: [['prefix', '前缀'], ['suffix', '后缀']], flags: [] },
  insert: { name: '插入', fields: [['text', '插入的文字'], ['anchor', '在这段文字'], ['exclude', '排除']], flags: [] },
  case: { name: '大小写', fields: [], flags: [] },
};

function describe(rule) {
  const kind = KINDS[rule.rule];
  if (rule.rule === 'case') return `大小写：${{ lower: '全部小写', upper: '全部大写', title: '每个词首字母大写' }[rule.to]}`;
  if (rule.rule === 'insert') return `插入：在“${rule.before ?? rule.after}”${rule.before !== undefined ? '前' : '后'}插入“${rule.text}”`;
  return `${kind.name}：` + kind.fields.map(([key]) => `“${rule[key] ?? ''}”`).join(' → ');
}

function input(labelText, value = '') {
  const label = document.createElement('label');
  label.textContent = labelText + ' ';
  const field = document.createElement('input');
  field.value = value;
  label.append(field);
  return [label, field];
}

// 方案: saved chains of rules with their filters (a rename table is not kept).
function presetRow() {
  const row = document.createElement('div');
  row.className = 'row';
  const choose = document.createElement('select');
  choose.id = '方案框';
  choose.title = '保存过的规则组合；选中即用';
  choose.add(new Option('方案…', ''));
  for (const preset of presets) choose.add(new Option(preset.name, preset.name));
  choose.addEventListener('change', () => {
    const preset = presets.find((p) => p.name === choose.value);
    if (!preset) return;
    if (preset.error) { say(`这个方案无法使用：${preset.error}`); choose.value = ''; return; }
    rules.splice(0, rules.length, ...preset.rules);
    document.getElementById('筛选类型框').value = preset.only;
    document.getElementById('扩展名框').value = preset.extensions.join(',');
    render();
    document.getElementById('方案名称框').value = preset.name;
    onChange();
  });
  const [label, name] = input('名称');
  name.id = '方案名称框';
  const save = document.createElement('button');
  save.type = 'button';
  save.id = '保存方案按钮';
  save.textContent = '保存方案';
  save.title = '把当前规则和筛选保存为方案（对照表不保存）';
  save.addEventListener('click', async () => {
    try {
      await post('/api/presets/save', {
        name: name.value.trim(), rules,
        only: document.getElementById('筛选类型框').value,
        extensions: document.getElementById('扩展名框').value,
      });
      say(`已保存方案“${name.value.trim()}”`);
      await loadPresets();
    } catch (error) { say(error.message); }
  });
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.id = '删除方案按钮';
  remove.textContent = '删除方案';
  remove.addEventListener('click', async () => {
    if (!choose.value) return;
    try {
      await post('/api/presets/delete', { name: choose.value });
      say(`已删除方案“${choose.value}”`);
      await loadPresets();
    } catch (error) { say(error.message); }
  });
  row.append(choose, label, save, remove);
  return row;
}

async function loadPresets() {
  try {
    presets = (await get('/api/presets')).presets;
  } catch (error) {
    say(error.message);
  }
  render();
}

// The chain, one rule a line, each with its 删除.
function fillList(list) {
  list.replaceChildren();
  rules.forEach((rule, i) => {
    const item = document.createElement('li');
    // The table, when loaded, is the chain's first rule on the server's side.
    const said = explained[i + (table ? 1 : 0)];
    item.append(document.createTextNode((said || describe(rule)) + ' '));
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.textContent = '删除';
    remove.addEventListener('click', () => { rules.splice(i, 1); explained = []; render(); onChange(); });
    item.append(remove);
    list.append(item);
  });
}

function render() {
  box.replaceChildren(presetRow());
  const list = document.createElement('ol');
  list.id = '规则列表';
  fillList(list);
  box.append(list);

  const form = document.createElement('fieldset');
  const legend = document.createElement('legend');
  legend.textContent = '添加规则';
  const kind = document.createElement('select');
  kind.id = '规则种类框';
  for (const [value, { name }] of Object.entries(KINDS)) kind.add(new Option(name, value));
  const fields = document.createElement('div');
  fields.className = 'row';
  let read = () => ({});
  const showKind = () => {
    fields.replaceChildren();
    const k = kind.value;
    const made = {};
    for (const [key, text] of KINDS[k].fields) {
      const [label, field] = input(text);
      field.id = `规则${key}框`;
      made[key] = field;
      fields.append(label);
    }
    const flags = {};
    for (const [key, text, on] of KINDS[k].flags) {
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = on;
      flags[key] = box;
      label.append(box, ` ${text}`);
      fields.append(label);
    }
    let extra = null;
    if (k === 'insert' || k === 'case') {
      extra = document.createElement('select');
      const options = k === 'insert' ? [['before', '在前插入'], ['after', '在后插入']]
        : [['lower', '全部小写'], ['upper', '全部大写'], ['title', '每个词首字母大写']];
      for (const [value, text] of options) extra.add(new Option(text, value));
      fields.append(extra);
    }
    read = () => {
      const rule = { rule: k };
      for (const [key, field] of Object.entries(made)) if (key !== 'anchor') rule[key] = field.value;
      for (const [key, box] of Object.entries(flags)) rule[key] = box.checked;
      if (k === 'insert') rule[extra.value] = made.anchor.value;
      if (k === 'case') rule.to = extra.value;
      return rule;
    };
  };
  kind.addEventListener('change', showKind);
  showKind();
  const add = document.createElement('button');
  add.type = 'button';
  add.id = '添加规则按钮';
  add.textContent = '添加';
  add.addEventListener('click', () => { rules.push(read()); explained = []; render(); onChange(); });
  // What may be written into a rule's texts, as the program says it.
  const syntax = document.createElement('button');
  syntax.type = 'button';
  syntax.id = '规则语法按钮';
  syntax.textContent = '?';
  syntax.title = '规则里可以写的：计数器、日期、文件夹名、扩展名、正则的组';
  syntax.addEventListener('click', () => get('/api/help')
    .then((help) => tell({ caption: '规则的写法', message: help.rules }))
    .catch((error) => say(error.message)));
  form.append(legend, kind, fields, add, syntax);
  box.append(form);

  const tableRow = document.createElement('div');
  tableRow.className = 'row';
  const load = document.createElement('label');
  load.className = 'file';
  load.textContent = table ? `对照表 ${table.split(/\r?\n/).filter((l) => l.trim()).length} 行（重新载入…）` : '载入对照表（CSV）…';
  const file = document.createElement('input');
  file.type = 'file';
  file.id = '规则载入对照表按钮';
  file.accept = '.csv,text/csv,text/plain';
  file.addEventListener('change', async () => {
    table = file.files[0] ? await file.files[0].text() : '';
    render();
    onChange();
  });
  load.append(file);
  tableRow.append(load);
  if (table) {
    const clear = document.createElement('button');
    clear.type = 'button';
    clear.textContent = '不用对照表';
    clear.addEventListener('click', () => { table = ''; render(); onChange(); });
    tableRow.append(clear);
  }
  const run = document.createElement('button');
  run.type = 'button';
  run.id = '规则改名按钮';
  run.textContent = '按规则改名';
  run.addEventListener('click', () => box.dispatchEvent(new CustomEvent('run')));
  tableRow.append(run);
  box.append(tableRow);
}

export function rulesRequest() { return { rules: rules.slice(), table }; }

// The preview said each rule in the program's words.
export function showExplained(lines) {
  if (lines.length !== rules.length + (table ? 1 : 0)) return;
  explained = lines;
  const list = document.getElementById('规则列表');
  if (list) fillList(list);
}

export function wire(changed, runRules) {
  onChange = changed;
  box.addEventListener('run', runRules);
  render();
  loadPresets();
}
