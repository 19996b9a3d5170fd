// The status line, the progress bar and the counters under and above the list.
const label = document.getElementById('标签提示');
const bar = document.getElementById('进度条');
const barText = document.getElementById('进度文字');
const found = document.getElementById('数量编辑框3');
const succeeded = document.getElementById('编辑框成功数量');
let countdown = null;
let said = '';

export function say(text) {
  if (countdown) clearInterval(countdown);
  countdown = null;
  said = text;
  label.textContent = text;
  label.title = text;
}

// Said while the connection is down; what was said before comes back when it is up again.
export function sayForNow(text) {
  label.textContent = text;
  label.title = text;
}

export function sayAgain() {
  if (!countdown) label.textContent = said;
  label.title = said;
}

// "before N after", N counted down each second while nothing else is said.
export function sayCountdown(before, seconds, after) {
  say(before + seconds + after);
  let left = seconds;
  countdown = setInterval(() => {
    left -= 1;
    if (left < 0) { clearInterval(countdown); countdown = null; return; }
    label.textContent = before + left + after;
  }, 1000);
}

export function showCounts(counts) {
  if (counts.total === 0) {  // a search: rows listed so far
    found.value = counts.done.toLocaleString('zh-CN');
    bar.removeAttribute('value');
  } else {
    succeeded.value = counts.succeeded.toLocaleString('zh-CN');
    bar.max = counts.total;
    bar.value = counts.done;
  }
  barText.textContent = counts.text;
}

export function commandEnded() {
  if (!bar.hasAttribute('value')) { bar.max = 1; bar.value = 1; }
}

export function setFound(rows) { found.value = rows.toLocaleString('zh-CN'); }
