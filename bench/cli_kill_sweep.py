#!/usr/bin/env python3
"""Kills netdisk-batch-cli at random moments of faulty runs, resumes, and checks the account.

Each case lists 40 files in three folders of a netdisk-sim that breaks a share of its answers,
adds the prefix "n_" to them (or deletes them), and kills the CLI (SIGKILL) at a random moment of the run and of
up to two resumes; then resumes until no run is left interrupted. No file may end as "n_n_…"
(renamed twice), and the last command's rows must agree with the simulator's /__state.

  bench/cli_kill_sweep.py [CASES]             (default 60)
"""
import collections
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from cli_fault_sweep import fetch, judge, start_sim


def unended(cli, env):
    out = subprocess.run(cli + ['history', '--json'], capture_output=True, text=True, env=env).stdout
    return [run for run in map(json.loads, out.splitlines()) if not run['ended']]


def main():
    cases = int(sys.argv[1]) if len(sys.argv) > 1 else 60
    totals = collections.Counter()
    faults = []
    for case in range(cases):
        rnd = random.Random(case)
        kind, rate = rnd.choice(['500', 'drop', 'garbage', 'truncate']), rnd.choice(['0.1', '0.3'])
        per, tasks = rnd.choice([1, 3, 100]), rnd.choice(['queried', 'on their own'])
        rename = rnd.random() < 0.75
        work = tempfile.mkdtemp(prefix='kill-sweep-')
        paths = ['/f/%d/KW%03d.txt' % (i % 3, i) for i in range(40)]
        extra = ['--fail-rate', rate, '--fail-kind', kind, '--seed', str(case)]
        if tasks == 'on their own':
            extra += ['--task-step-ms', '20']
        sim, port, cli, env = start_sim(work, paths, extra)
        cli += ['--pace-scale', '0.002']
        kills, last, at_kills = 0, '', []
        for step in range(8):
            if step > 0 and not unended(cli, env):
                break
            first = (['affix', 'KW', '--prefix', 'n_', '--per-task', str(per)] if rename
                     else ['delete', 'KW', '--yes'])
            command = first if step == 0 else ['resume']
            proc = subprocess.Popen(cli + command + ['--json'], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, env=env, text=True)
            if step < 3 and rnd.random() < 0.8:
                time.sleep(rnd.uniform(0.05, 0.5))
                if proc.poll() is None:
                    proc.kill()
                    kills += 1
                    # How far the run had got: files renamed when it was killed.
                    files = fetch(port, '/__state')['files']
                    at_kills.append(sum(f['name'].startswith('n_') for f in files) if rename
                                    else len(paths) - len(files))
            last = proc.communicate(timeout=900)[0]
        left_interrupted = len(unended(cli, env))
        state = fetch(port, '/__state')
        sim.kill()
        sim.wait()
        shutil.rmtree(work)
        names = [f['name'] for f in state['files']]
        have = {f['path'] for f in state['files']}
        twice = [n for n in names if n.startswith('n_n_')]
        renamed = sum(n.startswith('n_') for n in names)
        totals.update(cases=1, kills=kills, renamed=renamed, unchanged=len(names) - renamed,
                      twice=len(twice), interrupted=left_interrupted)
        for row in map(json.loads, (l for l in last.splitlines() if l.startswith('{'))):
            totals['last rows ' + row['status']] += 1
            seen = judge(row, have, rename)
            if (row['status'] == 'success' and seen != 'done') or (
                    row['status'] in ('failed', 'skipped') and seen != 'not done'):
                faults.append((case, row))
        faults += [(case, name) for name in twice]
        totals['kills mid-run'] += sum(0 < n < len(paths) for n in at_kills)
        print(case, 'rename' if rename else 'delete', kind, rate, per, tasks, 'killed at', at_kills,
              'renamed', renamed, 'twice', len(twice),
              'interrupted', left_interrupted, flush=True)
    print(dict(totals))
    print('faults (renamed twice, or a row disagreeing with the account):', len(faults))
    for f in faults[:20]:
        print(f)
    return 1 if faults or totals['interrupted'] else 0


if __name__ == '__main__':
    sys.exit(main())
