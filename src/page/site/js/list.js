// 超级列表框1: the rows the server shows, fetched a window at a time; only the rows in view
// are in the document, so that a listing of 100 000 rows scrolls as one of 100.
import { get, post } from './api.js';

const ROW = 24;
const box = document.getElementById('超级列表框1');
const body = box.querySelector('.body');
const spacer = box.querySelector('.spacer');
const lines = new Map();  // position -> element
let cache = new Map();    // position -> row
let shown = 0;
let batch = false;
let generation = 0;       // bumps whenever what the rows say may have changed
let fetching = false;
let wanted = false;
let busy = false;
let sort = { key: '', descending: false };

function cell(text, className) {
  const span = document.createElement('span');
  span.textContent = text;
  span.title = text;
  if (className) span.className = className;
  return span;
}

// The new name with its changed parts in bold blue (text nodes only: names are never markup).
function newNameCell(row) {
  const span = cell('', row.check !== 'ok' && row.state !== 'success'
    ? (row.mend ? 'mend' : 'skip') : '');
  span.title = row.newName;
  let at = 0;
  for (const [start, length] of row.changed) {
    span.append(document.createTextNode(row.newName.slice(at, start)));
    const part = document.createElement('b');
    part.className = 'changed';
    part.textContent = row.newName.slice(start, start + length);
    span.append(part);
    at = start + length;
  }
  span.append(document.createTextNode(row.newName.slice(at)));
  return span;
}

function lineOf(row, position) {
  const line = document.createElement('div');
  line.className = 'line' + (row.isDir ? ' dir' : '');
  line.style.top = `${position * ROW}px`;
  line.dataset.row = row.row;
  const tick = document.createElement('input');
  tick.type = 'checkbox';
  tick.checked = row.selected;
  tick.disabled = batch || busy;
  tick.title = '只有勾选的行会被处理';
  tick.addEventListener('change', () => select([row.row], tick.checked));
  // In a duplicate sweep a row double-clicked is the one its group keeps.
  if (row.group) line.addEventListener('dblclick', () => element.dispatchEvent(new CustomEvent('keep', { detail: row })));
  const box = document.createElement('span');
  box.append(tick);
  const reasonClass = row.check !== 'ok' && (row.state === 'waiting' || row.state === 'skipped')
    ? (row.mend ? 'mend' : 'skip') : '';
  line.append(box, cell(row.name), newNameCell(row), cell(row.dest, 'dest'), cell(row.group, 'group'),
    cell(`\u200E${row.path}\u200E`, 'path'),
    cell(row.size, 'size'), cell(row.mtime), cell(row.status, `st-${row.state}`),
    cell(row.reason, reasonClass));
  return line;
}

function render() {
  const first = Math.max(0, Math.floor(body.scrollTop / ROW) - 5);
  const last = Math.min(shown, Math.ceil((body.scrollTop + body.clientHeight) / ROW) + 5);
  for (const [position, line] of lines)
    if (position < first || position >= last) { line.remove(); lines.delete(position); }
  let missing = false;
  for (let position = first; position < last; position += 1) {
    const row = cache.get(position);
    if (!row) { missing = true; continue; }
    const old = lines.get(position);
    if (old && old.dataset.generation === String(row.generation)) continue;
    // A row that says what its line shows already keeps its line (a plan that changed nothing
    // in view costs no layout).
    const key = `${row.row}|${row.selected}|${row.status}|${row.newName}|${row.dest}|${row.group}|${row.changed}|${row.check}|${row.reason}|${batch || busy}`;
    if (old && old.dataset.key === key) { old.dataset.generation = row.generation; continue; }
    const line = lineOf(row, position);
    line.dataset.generation = row.generation;
    line.dataset.key = key;
    if (old) old.replaceWith(line); else body.append(line);
    lines.set(position, line);
  }
  if (missing) fetchVisible();
}

async function fetchVisible() {
  if (fetching) { wanted = true; return; }
  fetching = true;
  try {
    do {
      wanted = false;
      const asked = generation;
      const { from, count } = visibleWindow();
      const answer = await get(`/api/rows?from=${from}&count=${count}`);
      if (asked !== generation) { wanted = true; continue; }
      shown = answer.shown;
      batch = answer.batch;
      box.classList.toggle('placing', Boolean(answer.placing));
      box.classList.toggle('grouping', Boolean(answer.grouping));
      spacer.style.height = `${shown * ROW}px`;
      answer.rows.forEach((row, i) => { row.generation = asked; cache.set(from + i, row); });
    } while (wanted);
  } catch { /* the next event fetches again */ }
  fetching = false;
  render();
}

// The window of rows fetched around the view: { from, count }.
export function visibleWindow() {
  return {
    from: Math.max(0, Math.floor(body.scrollTop / ROW) - 20),
    count: Math.ceil(body.clientHeight / ROW) + 40,
  };
}

// Rows the server sent with a preview's first look: shown at once, until the whole plan comes.
export function showRows(answer) {
  generation += 1;
  cache = new Map();
  shown = answer.shown;
  batch = answer.batch;
  spacer.style.height = `${shown * ROW}px`;
  answer.rows.forEach((row, i) => { row.generation = generation; cache.set(answer.from + i, row); });
  render();
}

let scheduled = false;
// What the rows say changed: they are fetched afresh once per frame.
export function refresh() {
  generation += 1;
  cache = new Map();
  if (scheduled) return;
  scheduled = true;
  requestAnimationFrame(() => { scheduled = false; fetchVisible(); });
}

export function scrollToTop() { body.scrollTop = 0; }

export function setBusy(value) {
  busy = value;
  for (const tick of body.querySelectorAll('input[type=checkbox]')) tick.disabled = batch || busy;
}

// Ticks or unticks `rows`; with `shownRows` every row shown, `selected` 'invert' turning each.
export async function select(rows, selected, shownRows = false) {
  try {
    await post('/api/select', shownRows ? { shown: true, selected } : { rows, selected });
  } catch { /* a command runs: the ticks stay as they were */ }
  refresh();
  box.dispatchEvent(new CustomEvent('selection'));
}

async function arrange(filter) {
  await post('/api/arrange', { sort: sort.key, descending: sort.descending, filter });
  refresh();
}

let filterField = null;

// Sorts the rows by `key` (a header's data-sort), descending when asked.
export function sortBy(key, descending = false) {
  sort = { key, descending };
  for (const other of box.querySelectorAll('.head span')) other.classList.remove('sorted', 'down');
  const head = box.querySelector(`.head span[data-sort="${key}"]`);
  if (head) {
    head.classList.add('sorted');
    head.classList.toggle('down', descending);
  }
  return arrange(filterField ? filterField.value : '').then(() => box.dispatchEvent(new CustomEvent('selection')));
}

export function wire(filterBox) {
  filterField = filterBox;
  body.addEventListener('scroll', () => requestAnimationFrame(render), { passive: true });
  new ResizeObserver(() => render()).observe(body);
  for (const head of box.querySelectorAll('.head span[data-sort]')) {
    head.addEventListener('click', () => {
      const key = head.dataset.sort;
      sortBy(key, sort.key === key ? !sort.descending : false);
    });
  }
  filterBox.addEventListener('input', () => arrange(filterBox.value));
}

export const element = box;
