#!/usr/bin/env python3
"""Crashes netdisk-batch-cli in faulty runs, recovers as a user would, and checks the account.

Each case lists 40 files in three folders (the folders' names hold the keyword too) of a
netdisk-sim that breaks a share of its answers, adds the prefix "n_" to them and the folders (or
deletes the files), and crashes the first run in one of these ways:

  kill        SIGKILL at a random moment of the run and of up to two resumes
  record-cut  the record may grow only to a random size: the process dies when it would pass
              it (SIGXFSZ), from inside its header and plan to the middle of the run
  torn        SIGKILL, then the record's last line cut short, as a crash leaves a write
  full-disk   the record's size is limited and the write fails instead (EFBIG): the run stops
              before its next request, as on a full disk
  closed      standard input, output and error closed

Then it recovers as a user would: resume while a run is interrupted, retry while the last run
has rows failed or unknown, and a run that never sent anything is started again. No file may
end as "n_n_..." (renamed twice), every row the last command printed must agree with the
simulator's /__state, no run may be left interrupted or damaged, and every file must end done
(renamed, or deleted): a row left undone is one a resume or a retry should have done.

  bench/cli_kill_sweep.py [CASES]             (default 60)
"""
import collections
import glob
import json
import os
import random
import resource
import signal
import shutil
import subprocess
import sys
import tempfile
import time

from cli_fault_sweep import fetch, start_sim

MODES = ['kill', 'record-cut', 'torn', 'full-disk', 'closed']


def agrees(row, have, rename):
    """Whether a printed row agrees with the account: where it says the row is after the run
    ("after", folders renamed by the run included) the account holds it, or it is gone when it
    says so. Rows whose outcome is unknown say nothing."""
    if row['status'] in ('unknown', 'waiting'):
        return True
    if not rename and row['status'] == 'success':
        return row['after'] is None and row['path'] not in have
    return row['after'] in have


def history(cli, env):
    out = subprocess.run(cli + ['history', '--json'], capture_output=True, text=True,
                         env=env).stdout
    return [json.loads(line) for line in out.splitlines()]


def limited(size, die):
    """A child's set-up: its files may grow to `size` bytes; past it, it dies or its write fails."""
    def setup():
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL if die else signal.SIG_IGN)
    return setup


def cut_last_line(state_dir):
    """Ends the newest record with a line cut short, as a crash in the middle of a write does."""
    records = sorted(glob.glob(os.path.join(state_dir, 'netdisk-batch', 'runs', '*.jsonl')))
    if records:
        with open(records[-1], 'a') as f:
            f.write('{"type":"done","row":')


def main():
    cases = int(sys.argv[1]) if len(sys.argv) > 1 else 60
    totals = collections.Counter()
    faults = []
    for case in range(cases):
        rnd = random.Random(case)
        kind, rate = rnd.choice(['500', 'drop', 'garbage', 'truncate']), rnd.choice(['0.1', '0.3'])
        per, tasks = rnd.choice([1, 3, 100]), rnd.choice(['queried', 'on their own'])
        rename = rnd.random() < 0.75
        mode = MODES[case % len(MODES)]
        work = tempfile.mkdtemp(prefix='kill-sweep-')
        # In three folders whose names hold the keyword too: a rename renames them after
        # what they hold, so that recovery must follow rows inside folders the run renamed.
        paths = ['/f/KWd%d/KW%03d.txt' % (i % 3, i) for i in range(40)]
        extra = ['--fail-rate', rate, '--fail-kind', kind, '--seed', str(case)]
        if tasks == 'on their own':
            extra += ['--task-step-ms', '20']
        sim, port, cli, env = start_sim(work, paths, extra)
        cli += ['--pace-scale', '0.002']
        first = (['affix', 'KW', '--prefix', 'n_', '--per-task', str(per)] if rename
                 else ['delete', 'KW', '--yes'])
        kills, commands, last, at_kills = 0, [], '', []

        def run(command, crash=None):
            nonlocal kills, last
            options = {}
            if crash == 'record-cut' or crash == 'full-disk':
                options['preexec_fn'] = limited(rnd.randint(300, 16000), crash == 'record-cut')
            streams = {'stdout': subprocess.PIPE, 'stderr': subprocess.DEVNULL}
            if crash == 'closed':
                streams = {'stdin': subprocess.DEVNULL, 'stdout': subprocess.DEVNULL,
                           'stderr': subprocess.DEVNULL}
                # Closed, not redirected: the child starts without fds 0-2.
                options['preexec_fn'] = lambda: [os.close(fd) for fd in (0, 1, 2)]
            commands.append(command[0])
            proc = subprocess.Popen(cli + command + ['--json'], env=env, text=True, **streams,
                                    **options)
            if crash in ('kill', 'torn') and rnd.random() < 0.85:
                time.sleep(rnd.uniform(0.03, 0.5))
                if proc.poll() is None:
                    proc.kill()
                    kills += 1
                    files = fetch(port, '/__state')['files']
                    at_kills.append(sum(f['name'].startswith('n_') for f in files) if rename
                                    else len(paths) - len(files))
            out = proc.communicate(timeout=900)[0] or ''
            if proc.returncode == -signal.SIGXFSZ:
                kills += 1
            if crash == 'torn':
                cut_last_line(os.path.join(work, 'state'))
            last = out
            return proc.returncode

        run(first, mode)
        for _ in range(12):
            runs = history(cli, env)
            interrupted = [r for r in runs if r['state'] in ('interrupted', 'given-up', 'damaged')]
            if interrupted:
                # Up to two resumes are crashed too, in the kill mode.
                crash = mode if mode == 'kill' and commands.count('resume') < 2 else None
                run(['resume', interrupted[0]['id'], '--yes'], crash)
            elif all(r['state'] == 'unsent' for r in runs):
                run(first)  # nothing was ever sent: the user starts it again
            elif runs[0]['failed'] + runs[0]['unknown'] > 0:
                run(['retry', runs[0]['id'], '--yes'])
            else:
                break
        runs = history(cli, env)
        left = [r for r in runs if r['state'] in ('interrupted', 'given-up', 'damaged')]
        state = fetch(port, '/__state')
        sim.kill()
        sim.wait()
        records_bad = 0  # lines a crash cut, ended by the resume that came after
        for record in glob.glob(os.path.join(work, 'state', 'netdisk-batch', 'runs', '*.jsonl')):
            with open(record, 'rb') as f:
                for line in f.read().split(b'\n')[:-1]:
                    try:
                        if line.strip():
                            json.loads(line)
                    except ValueError:
                        records_bad += 1
        shutil.rmtree(work)
        names = [f['name'] for f in state['files']]
        if rename:
            names += [f['name'] for f in state['folders'] if 'KW' in f['name']]
        have = {f['path'] for f in state['files']} | {f['path'] for f in state['folders']}
        twice = [n for n in names if n.startswith('n_n_')]
        undone = (sum(not n.startswith('n_') for n in names) if rename else len(names))
        totals.update(cases=1, kills=kills, commands=len(commands), twice=len(twice),
                      interrupted=len(left), undone=undone, **{'mode ' + mode: 1})
        for row in map(json.loads, (l for l in last.splitlines() if l.startswith('{'))):
            totals['last rows ' + row['status']] += 1
            if not agrees(row, have, rename):
                faults.append((case, row))
        faults += [(case, 'renamed twice: ' + name) for name in twice]
        if undone:
            faults.append((case, '%d file(s) left undone' % undone))
        if left:
            faults.append((case, 'runs left: %s' % [(r['id'], r['state']) for r in left]))
        totals['kills mid-run'] += sum(0 < n < len(paths) for n in at_kills)
        totals['cut lines a later start ended'] += records_bad
        print(case, mode, 'rename' if rename else 'delete', kind, rate, per, tasks,
              'killed at', at_kills, 'commands', commands, 'twice', len(twice),
              'undone', undone, 'left', len(left), flush=True)
    print(dict(totals))
    print('faults (renamed twice, a row disagreeing with the account, a file left undone, a run '
          'left interrupted):', len(faults))
    for f in faults[:20]:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
