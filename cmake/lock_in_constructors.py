#!/usr/bin/env python3
"""Stops the build when a constructor's or a destructor's body touches what needs the OpenAL lock.

Clang's thread-safety analysis reads no constructor or destructor, so a guarded member read there, or
a call that REQUIRES the lock, would build unseen. The audio layer keeps them to their members' set-up
and one call of a method that does the work (a close), whose body the analysis does read. This reads
Clang's syntax tree of one file (the game's own declarations) and names every constructor or
destructor whose body refers to a declaration marked GUARDED_BY, PT_GUARDED_BY or REQUIRES, or calls
OpenAL itself (al..., alc...: the tree holds the game's declarations alone, not OpenAL's); a lambda
inside one is left to the analysis, which reads it.

lock_in_constructors.py <clang++> <clang arguments...> <file.cpp>
"""
import json
import re
import subprocess
import sys

MARKS = {"GuardedByAttr", "PtGuardedByAttr", "RequiresCapabilityAttr"}
DECLS = {"FieldDecl", "VarDecl", "FunctionDecl", "CXXMethodDecl"}
SPECIAL = {"CXXConstructorDecl", "CXXDestructorDecl"}
OPENAL = re.compile(r"alc?[A-Z]\w*")


def dumped(clang_command):
    """The tree of each of the game's declarations, as Clang dumps them one after another."""
    out = subprocess.run(clang_command + ["-fsyntax-only", "-Xclang", "-ast-dump=json", "-Xclang",
                                          "-ast-dump-filter=vsm::"],
                         check=True, capture_output=True, text=True).stdout
    decoder = json.JSONDecoder()
    at = 0
    while True:
        at = out.find("{", at)
        if at < 0:
            return
        node, at = decoder.raw_decode(out, at)
        yield node


def walk(node):
    yield node
    for child in node.get("inner", []):
        yield from walk(child)


def marked(trees):
    ids = set()
    for tree in trees:
        for node in walk(tree):
            if node.get("kind") in DECLS and any(c.get("kind") in MARKS for c in node.get("inner", [])):
                ids.add(node["id"])
    return ids


def referred(node):
    """The declarations a body's expressions refer to, lambdas' bodies aside."""
    if node.get("kind") == "LambdaExpr":
        return
    if "referencedMemberDecl" in node:
        yield node["referencedMemberDecl"], node.get("name", "?"), "member"
    ref = node.get("referencedDecl")
    if isinstance(ref, dict) and "id" in ref:
        yield ref["id"], ref.get("name", "?"), ref.get("kind")
    for child in node.get("inner", []):
        yield from referred(child)


def main():
    clang_command = sys.argv[1:]
    trees = list(dumped(clang_command))
    ids = marked(trees)
    found = set()
    for tree in trees:
        for node in walk(tree):
            if node.get("kind") not in SPECIAL:
                continue
            for body in (c for c in node.get("inner", []) if c.get("kind") == "CompoundStmt"):
                for id_, name, kind in referred(body):
                    if id_ in ids or (kind == "FunctionDecl" and OPENAL.fullmatch(name)):
                        found.add((node.get("name", "?"), name))
    if found:
        for special, name in sorted(found):
            print(f"{clang_command[-1]}: error: {special} touches '{name}', which needs the OpenAL lock: "
                  "the lock check reads no constructor or destructor; do it in a method it calls",
                  file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
