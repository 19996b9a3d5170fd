// Requests to the program's own server: JSON both ways; a POST carries the session's CSRF token.
let csrf = '';

export function setToken(token) { csrf = token; }

async function answer(response) {
  let body = {};
  try { body = await response.json(); } catch { body = {}; }
  if (!response.ok) {
    const error = new Error(body.message || `请求失败（${response.status}）`);
    error.code = body.error || 'http';
    error.status = response.status;
    throw error;
  }
  return body;
}

export async function get(path) {
  return answer(await fetch(path, { credentials: 'same-origin', cache: 'no-store' }));
}

export async function post(path, body = {}) {
  return answer(await fetch(path, {
    method: 'POST',
    credentials: 'same-origin',
    headers: { 'Content-Type': 'application/json', 'X-CSRF-Token': csrf },
    body: JSON.stringify(body),
  }));
}
