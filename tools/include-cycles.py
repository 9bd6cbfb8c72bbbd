#!/usr/bin/env python3
"""Lists the circles of the #include graph of the product's sources (not tests or benchmarks): the
strongly connected components of two or more headers; with --units, of classes (a header and its
source as one node, so a source including a peer's header counts too). Quoted includes are
resolved against the including file's folder, then the tree's root, then, for a bare name, the
one file of that name in the tree. Exits 1 while a circle is left.

    tools/include-cycles.py [--root DIR] [--units] [--files] [--path A B]
"""
import argparse, collections, os, re, subprocess, sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SKIP = ('build', 'tests', 'bench', '.git')


def tracked(root):
    out = subprocess.run(['git', '-C', root, 'ls-files', '*.h', '*.cpp', '*.hpp', '*.cc', '*.c'],
                         capture_output=True, text=True, check=True).stdout.split()
    return [f for f in out if not f.startswith(SKIP)]


def node(path):
    return os.path.splitext(path)[0]


def graph(root, units):
    files = tracked(root)
    if not units:
        files = [f for f in files if f.endswith(('.h', '.hpp'))]
    byname = collections.defaultdict(list)
    for f in files:
        byname[os.path.basename(f)].append(f)
    known = set(files)
    edges = collections.defaultdict(set)
    for f in files:
        with open(os.path.join(root, f), encoding='utf-8', errors='replace') as fh:
            text = fh.read()
        for inc in INCLUDE.findall(text):
            here = os.path.normpath(os.path.join(os.path.dirname(f), inc))
            if here in known:
                target = here
            elif inc in known:
                target = inc
            elif len(byname.get(os.path.basename(inc), [])) == 1:
                target = byname[os.path.basename(inc)][0]
            else:
                continue
            if node(target) != node(f):
                edges[node(f)].add(node(target))
        edges.setdefault(node(f), set())
    return edges


def components(edges):
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(100000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    for v in list(edges):
        if v not in index:
            visit(v)
    return sorted(out, key=len, reverse=True)


def path(edges, a, b):
    prev, queue = {a: None}, collections.deque([a])
    while queue:
        v = queue.popleft()
        if v == b:
            chain = []
            while v is not None:
                chain.append(v)
                v = prev[v]
            return chain[::-1]
        for w in sorted(edges[v]):
            if w not in prev:
                prev[w] = v
                queue.append(w)
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    ap.add_argument('--files', action='store_true', help='list the members of each circle')
    ap.add_argument('--units', action='store_true',
                    help='a header and its source as one node (circles of whole classes, not only of headers)')
    ap.add_argument('--path', nargs=2, metavar=('FROM', 'TO'), help='one include chain between two nodes')
    args = ap.parse_args()
    edges = graph(os.path.abspath(args.root), args.units)
    if args.path:
        chain = path(edges, *args.path)
        print(' -> '.join(chain) if chain else 'no chain')
        return
    comps = components(edges)
    if not comps:
        print('no include circles')
    for comp in comps:
        print(f'circle of {len(comp)}')
        if args.files:
            for member in comp:
                inside = sorted(w for w in edges[member] if w in comp)
                print(f'  {member}  ->  {", ".join(os.path.basename(w) for w in inside)}')
    sys.exit(1 if comps else 0)


if __name__ == '__main__':
    main()
