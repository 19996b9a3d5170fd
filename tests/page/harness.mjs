// Starts netdisk-sim and the program's page (`ui --no-browser`) for a scenario, and chromium
// on the page; everything ends with the scenario.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

const processes = [];

// The first line the process prints on standard output.
function firstLine(child, what) {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error(`${what} printed nothing within 60 s`)), 60000);
    lines.once('line', (line) => { clearTimeout(timer); resolve(line.trim()); });
    child.once('exit', (code) => reject(new Error(`${what} ended (${code}) before its first line`)));
  });
}

function started(command, args, env, what) {
  const child = spawn(command[0], [...command.slice(1), ...args], {
    env: { ...process.env, ...env }, stdio: ['pipe', 'pipe', 'inherit'],
  });
  processes.push(child);
  return { child, line: firstLine(child, what) };
}

// netdisk-sim with `options`; gives its origin.
export async function startSim(options = []) {
  const sim = process.env.NETDISK_SIM;
  const { line } = started([sim], ['--port', '0', '--quiet', '--exit-with-stdin', ...options], {}, 'netdisk-sim');
  return `http://127.0.0.1:${await line}`;
}

// The page served against `simOrigin`: { address, child, stateHome }.
export async function startPage(simOrigin, extra = []) {
  const stateHome = mkdtempSync(join(tmpdir(), 'netdisk-page-'));
  const command = (process.env.NETDISK_CLI_COMMAND || process.env.NETDISK_CLI).split(' ');
  const { child, line } = started(command,
    ['--web-host', simOrigin, '--pace-scale', '0.01', ...extra, 'ui', '--no-browser'],
    { XDG_STATE_HOME: stateHome, XDG_CONFIG_HOME: stateHome, LOCALAPPDATA: stateHome, APPDATA: stateHome }, 'netdisk-batch ui');
  const address = await line;
  return { address, child, stateHome, origin: new URL(address).origin };
}

export async function startBrowser() {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
  });
  return browser;
}

// A Cookie header of a fresh login of demo/demo at the simulator.
export async function simLogin(simOrigin) {
  const answer = await fetch(`${simOrigin}/login`, {
    method: 'POST',
    body: new URLSearchParams({ username: 'demo', password: 'demo' }),
    redirect: 'manual',
  });
  const cookies = answer.headers.getSetCookie().map((line) => line.split(';')[0]);
  if (cookies.length === 0) throw new Error('the simulator gave no login cookie');
  return `Cookie: ${cookies.join('; ')}`;
}

// Polls `predicate` in the page until it holds (page.evaluate runs under the page's strict CSP,
// where waitForFunction's own evaluation would be refused).
export async function waitUntil(page, predicate, arg = null, { timeout = 30000 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(predicate, arg)) return;
    if (Date.now() > end) throw new Error(`not so within ${timeout} ms: ${predicate}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Logs the page in with a fresh login of demo at the simulator, pasted as a Cookie header.
export async function logIn(page, simOrigin) {
  await page.fill('[id="登录Cookie框"]', await simLogin(simOrigin));
  await page.click('[id="登录按钮1"]');
  await waitUntil(page, () => document.getElementById('标签_欢迎').textContent.includes('demo'));
}

export async function simState(simOrigin) {
  return (await fetch(`${simOrigin}/__state`)).json();
}

export function endAll(stateHomes = []) {
  for (const child of processes) {
    try { child.stdin.end(); } catch { /* gone */ }
    try { child.kill('SIGKILL'); } catch { /* gone */ }
  }
  for (const home of stateHomes) rmSync(home, { recursive: true, force: true });
}
