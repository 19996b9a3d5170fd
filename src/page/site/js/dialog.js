// The questions a command asks (确定 / 取消) and its notes (确定 alone), one at a time.
import { post } from './api.js';

const dialog = document.getElementById('确认框');
const title = document.getElementById('确认标题');
const text = document.getElementById('确认文字');
const yes = document.getElementById('确定');
const no = document.getElementById('取消');
let asking = 0;  // the question's id; 0: a note
const notes = [];

function open(caption, message, withCancel, defaultYes) {
  title.textContent = caption;
  text.textContent = message;
  no.hidden = !withCancel;
  if (!dialog.open) dialog.showModal();
  (defaultYes || !withCancel ? yes : no).focus();
}

function next() {
  if (dialog.open || notes.length === 0) return;
  const note = notes.shift();
  asking = 0;
  open(note.caption, note.message, false, true);
}

async function reply(answer) {
  const id = asking;
  dialog.close();
  asking = 0;
  if (id) {
    try { await post('/api/answer', { id, yes: answer }); } catch { /* answered elsewhere */ }
  }
  next();
}

yes.addEventListener('click', () => reply(true));
no.addEventListener('click', () => reply(false));
dialog.addEventListener('cancel', (event) => { event.preventDefault(); reply(false); });

export function ask(question) {
  if (dialog.open && !asking) dialog.close();
  asking = question.id;
  open(question.caption, question.message, true, question.defaultYes);
}

// The command stopped asking (a stop came, or another page answered).
export function answered(id) {
  if (asking === id && dialog.open) { dialog.close(); asking = 0; next(); }
}

export function tell(note) { notes.push(note); next(); }
