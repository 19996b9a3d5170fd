#!/usr/bin/env python3
"""Runs netdisk-batch-cli against faulty netdisk-sims and checks every row against the account.

Each fault kind x rate x files a task x how tasks end x seed x (replace, delete) is one run of
the built CLI over real loopback HTTP. A row "success" must be carried out in the simulator's
/__state, a row "failed" or "skipped" must not; "unknown" rows are counted, with what the
account shows of them. Prints one line a run, then the totals; exits 1 if any row disagrees.

  bench/cli_fault_sweep.py [SEED ...]        (default seeds 1 2 3; build folder $NETDISK_BUILD_DIR
                                              or build)
"""
import collections
import itertools
import json
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.request

BUILD = os.environ.get('NETDISK_BUILD_DIR', os.path.join(os.path.dirname(__file__), '..', 'build'))
SIM = os.path.join(BUILD, 'tools/sim/netdisk-sim')
CLI = os.path.join(BUILD, 'src/cli/netdisk-batch-cli')


def fetch(port, path):
    return json.loads(urllib.request.urlopen('http://127.0.0.1:%d%s' % (port, path)).read())


def start_sim(work, paths, extra):
    with open(os.path.join(work, 'data.json'), 'w') as f:
        json.dump(paths, f)
    sim = subprocess.Popen([SIM, '--data', os.path.join(work, 'data.json'), '--port', '0',
                            '--quiet'] + extra, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    port = int(sim.stdout.readline())
    cookies = os.path.join(work, 'cookies.txt')
    subprocess.run(['curl', '-s', '-c', cookies, '-d', 'username=demo', '-d', 'password=demo',
                    'http://127.0.0.1:%d/login' % port, '-o', '/dev/null'], check=True)
    os.chmod(cookies, 0o600)
    cli = [CLI, '--web-host', 'http://127.0.0.1:%d' % port, '--cookies', cookies]
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, 'state'), HOME=work)
    return sim, port, cli, env


def judge(row, have, rename):
    """'done', 'not done' or 'other' for a printed row, by the account's paths."""
    old = row['path']
    if not rename:
        return 'not done' if old in have else 'done'
    new = old.rsplit('/', 1)[0] + '/' + (row['newName'] or '')
    if new in have and old not in have:
        return 'done'
    return 'not done' if old in have and new not in have else 'other'


def main():
    seeds = [int(s) for s in sys.argv[1:]] or [1, 2, 3]
    totals = collections.Counter()
    wrong = []
    for kind, rate, per, tasks, seed, op in itertools.product(
            ['500', 'drop', 'garbage', 'truncate'], ['0.2', '0.5'], [1, 100],
            ['queried', 'on their own', 'failed after end'], seeds, ['replace', 'delete']):
        work = tempfile.mkdtemp(prefix='sweep-')
        paths = ['/f/%02d/file%04d.txt' % (i // 100, i) for i in range(30 if per == 1 else 250)]
        extra = ['--fail-rate', rate, '--fail-kind', kind, '--seed', str(seed * 7 + (op == 'delete'))]
        extra += {'queried': [], 'on their own': ['--task-step-ms', '5'],
                  'failed after end': ['--failed-after-end']}[tasks]
        sim, port, cli, env = start_sim(work, paths, extra)
        command = (['replace', 'file', '--with', 'ep', '--per-task', str(per)] if op == 'replace'
                   else ['delete', 'file', '--yes'])
        run = subprocess.run(cli + ['--pace-scale', '0.0002'] + command + ['--json'],
                             capture_output=True, text=True, env=env, timeout=900)
        state, requests = fetch(port, '/__state'), fetch(port, '/__requests')
        sim.kill()
        sim.wait()
        shutil.rmtree(work)
        have = {f['path'] for f in state['files']}
        rows = [json.loads(line) for line in run.stdout.splitlines() if line.startswith('{')]
        lookups = sum(1 for r in requests if r['path'] == '/api/list')
        totals.update(runs=1, rows=len(rows), lookups=lookups)
        unknown = collections.Counter()
        for row in rows:
            status, seen = row['status'], judge(row, have, op == 'replace')
            totals[status] += 1
            if status == 'unknown':
                # What the row says the lookups saw, and what the account shows at the end.
                said = 'said not done yet' if '核对网盘时尚未完成' in (row['reason'] or '') else 'said no more'
                unknown[seen] += 1
                totals['unknown, %s, %s' % (said, seen)] += 1
            if (status == 'success' and seen != 'done') or (
                    status in ('failed', 'skipped') and seen != 'not done'):
                wrong.append((kind, rate, per, tasks, seed, op, row))
        print(kind, rate, per, tasks, seed, op, 'rows', len(rows), 'exit', run.returncode,
              'lookups', lookups, 'unknown', dict(unknown), flush=True)
    print(dict(totals))
    print('rows whose status disagrees with the account:', len(wrong))
    for w in wrong[:20]:
        print(w)
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
