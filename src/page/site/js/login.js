// Login by cookies: a pasted Netscape cookie file, an uploaded one, or a Cookie header. Kept in
// the program's memory; saved (owner-only) only when 记住登录 is ticked.
import { post } from './api.js';
import { say } from './status.js';

const $ = (id) => document.getElementById(id);
const area = $('登录区');
const text = $('登录Cookie框');
const welcome = $('标签_欢迎');
const logout = $('退出登录按钮');

let lastSession = null;

export function showSession(session) {
  lastSession = session;
  const active = session && session.state === 'active';
  area.hidden = active;
  logout.hidden = !active;
  welcome.textContent = active ? `欢迎，${session.user}`
    : session && session.state === 'expired' ? '登录已过期，请重新粘贴 Cookie 后登录'
      : '粘贴登录的 Cookie 后登录';
}

// A login asked for has ended: the page shows the session it knows.
export function showLastSession() { showSession(lastSession); }

// A command needs a new login (the old one expired): the form shows, and the command goes on
// once it is given.
export function askLogin(why) {
  area.hidden = false;
  logout.hidden = true;
  welcome.textContent = why || '请登录';
  say(why || '请粘贴 Cookie 后登录');
  text.focus();
}

async function logIn() {
  if (!text.value.trim()) { say('请粘贴 Cookie 文件的内容或 Cookie 请求头'); return; }
  // Said before the request: the login may end (and say so) before its answer comes back.
  say('正在登录……');
  try {
    await post('/api/login', { cookies: text.value, remember: $('记住登录复选框').checked });
    text.value = '';
  } catch (error) {
    say(error.message);
  }
}

export function wire() {
  $('登录按钮1').addEventListener('click', logIn);
  $('登录Cookie文件').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (!file) return;
    if (file.size > 256 * 1024) { say('Cookie 文件太大（超过 256 KB），不是登录的 Cookie'); return; }
    text.value = await file.text();
    event.target.value = '';
  });
  logout.addEventListener('click', async () => {
    try { await post('/api/logout'); } catch (error) { say(error.message); }
  });
}
