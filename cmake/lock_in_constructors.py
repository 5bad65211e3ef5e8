#!/usr/bin/env python3
"""Stops the build when a constructor or a destructor touches what needs the OpenAL lock.

Clang's thread-safety analysis reads no constructor or destructor, so a guarded member read there,
or a call that REQUIRES the lock, would build unseen. The audio layer keeps them to their members'
set-up and one call of a method that does the work (a close), whose body the analysis does read.
This reads Clang's syntax tree of one file and names every constructor or destructor, in whatever
namespace, whose body or member initialisers refer to a declaration marked GUARDED_BY, PT_GUARDED_BY
or REQUIRES, or call OpenAL itself (al..., alc...). A lambda or a local class inside one is left to
the analysis, which reads their bodies.

The tree is the game's own: the system's headers the file includes (the standard library's, OpenAL's)
are parsed first into a precompiled header, which Clang's dump does not open, so that the tree holds
every declaration of the file and of the project's headers and nothing more, in any namespace. A
system header whose meaning depends on a macro the file defines before including it would be parsed
without it there: the file then fails to parse here, and says so.

lock_in_constructors.py <clang++> <clang arguments...> <file.cpp>

Exit status: 0 when no constructor or destructor touches the lock's state, 1 when one does (each is
named, with its file and line), 2 when the file could not be read: Clang failed, or its tree lacks a
field this reads (a Clang whose output changed), which must not pass for a clean file.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

MARKS = {"GuardedByAttr": "is GUARDED_BY a lock", "PtGuardedByAttr": "is PT_GUARDED_BY a lock",
         "RequiresCapabilityAttr": "REQUIRES a lock"}
SPECIAL = {"CXXConstructorDecl": "constructor", "CXXDestructorDecl": "destructor"}
# Inside a special member, what the analysis reads as a body of its own.
OWN_BODIES = {"LambdaExpr", "CXXRecordDecl"}
# A special member's children that are not run by it: its parameters (a default argument is the
# caller's) and its attributes.
NOT_RUN = re.compile(r"ParmVarDecl|.*Attr")
OPENAL = re.compile(r"alc?[A-Z]\w*")
MARKER = re.compile(r'# \d+ "((?:[^"\\]|\\.)*)"((?: \d)*)$')
DIRECTIVE = re.compile(r"#\s*(include|include_next|import)\s+(.*?) /\* clang -E -dI \*/$")


class Unreadable(Exception):
    """The file's tree could not be had or read."""


def need(node, key):
    """node[key], or Unreadable when Clang's tree lacks it."""
    if not isinstance(node, dict) or key not in node:
        kind = node.get("kind", "?") if isinstance(node, dict) else type(node).__name__
        raise Unreadable(f"Clang's syntax tree has no '{key}' in a {kind}: this check does not know "
                         "this Clang's output")
    return node[key]


def run(command):
    """The command's output, or Unreadable with its errors when it fails."""
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise Unreadable(f"{' '.join(command)} failed (status {done.returncode}):\n{done.stderr}")
    return done.stdout


def system_includes(clang, args, source):
    """The include directives (as written, macros expanded) by which the file and the project's headers
    enter a system header, each header once, in the order they are entered."""
    out = run([clang] + args + ["-E", "-dI", source])
    stack = []
    system = set()
    written = None
    entries = []
    for line in out.splitlines():
        if not line.startswith("#"):
            continue
        directive = DIRECTIVE.match(line)
        if directive:
            written = f"#{directive.group(1)} {directive.group(2)}"
            continue
        marker = MARKER.match(line)
        if not marker:
            continue
        name = marker.group(1).replace('\\"', '"').replace("\\\\", "\\")
        flags = marker.group(2).split()
        if not stack:
            stack.append(name)
        elif "1" in flags:
            includer = stack[-1]
            if "3" in flags:
                system.add(name)
            pseudo = name.startswith("<") or includer.startswith("<")
            if not pseudo and includer not in system and name in system:
                if written is None:
                    raise Unreadable(f"{includer} enters {name} by no include directive that Clang "
                                     "printed")
                if written not in entries:
                    entries.append(written)
            stack.append(name)
            written = None
        elif "2" in flags:
            while len(stack) > 1 and stack[-1] != name:
                stack.pop()
    return entries


def syntax_tree(clang, args, source):
    """The file's syntax tree, the system's headers' declarations left out."""
    entries = system_includes(clang, args, source)
    with tempfile.TemporaryDirectory(prefix="vsm-lock-") as scratch:
        pch = []
        if entries:
            header = os.path.join(scratch, "system.h")
            with open(header, "w") as f:
                f.write("\n".join(entries) + "\n")
            pch = ["-include-pch", os.path.join(scratch, "system.pch")]
            run([clang] + args + ["-x", "c++-header", header, "-o", pch[1]])
        out = run([clang] + args + pch + ["-fsyntax-only", "-Xclang", "-ast-dump=json", source])
    try:
        tree = json.loads(out)
    except json.JSONDecodeError as error:
        raise Unreadable(f"Clang's syntax tree is not JSON: {error}")
    if need(tree, "kind") != "TranslationUnitDecl":
        raise Unreadable(f"Clang's syntax tree starts with a {tree['kind']}, not the translation unit")
    need(tree, "inner")
    return tree


def children(node):
    """The node's children, those that are not there left out."""
    inner = node.get("inner", [])
    if not isinstance(inner, list):
        raise Unreadable(f"Clang's syntax tree has an 'inner' in a {need(node, 'kind')} that is no list")
    # An empty object, or one of a null id, stands for a child that is not there (a for loop without
    # its condition, the declaration of catch (...)).
    return [child for child in inner if child not in ({}, {"id": "0x0"})]


def scope_name(node):
    """The name a declaration gives the declarations inside it, or None."""
    kind = need(node, "kind")
    if kind == "NamespaceDecl":
        return node.get("name", "(anonymous namespace)")
    if kind in ("CXXRecordDecl", "ClassTemplateDecl", "ClassTemplateSpecializationDecl"):
        return node.get("name", "(anonymous)")
    return None


def declarations(tree):
    """The marked declarations: id -> (qualified name, what marks it), a declaration marked when any
    declaration of the same entity is; and the ids of the fields."""
    marks = {}
    fields = set()
    previous = {}

    def visit(node, scope):
        kind = need(node, "kind")
        if kind == "FieldDecl":
            fields.add(need(node, "id"))
        if "previousDecl" in node:
            previous[need(node, "id")] = node["previousDecl"]
        for child in children(node):
            mark = MARKS.get(need(child, "kind"))
            if mark:
                marks[need(node, "id")] = ("::".join(scope + [need(node, "name")]), mark)
        inner = scope_name(node)
        for child in children(node):
            visit(child, scope + [inner] if inner else scope)

    visit(tree, [])
    changed = True
    while changed:
        changed = False
        for later, earlier in previous.items():
            for a, b in ((later, earlier), (earlier, later)):
                if a in marks and b not in marks:
                    marks[b] = marks[a]
                    changed = True
    return marks, fields


class Locator:
    """Clang's JSON names a location's file and line only where they change from the last one it
    printed, in the order it prints them: this follows them in that order."""

    def __init__(self):
        self.file = "?"
        self.line = 0

    def follow(self, loc):
        if not isinstance(loc, dict):
            return
        for part in ("spellingLoc", "expansionLoc"):
            self.follow(loc.get(part))
        if "file" in loc:
            self.file = loc["file"]
        if "line" in loc:
            self.line = loc["line"]

    def node(self, node):
        """Follows the node's locations; returns the file and line of its own (its "loc")."""
        self.follow(node.get("loc"))
        at = (self.file, self.line)
        span = node.get("range", {})
        self.follow(span.get("begin"))
        self.follow(span.get("end"))
        return at


def own_field(node, fields):
    """Whether a MemberExpr names a field of the object being made (this->field)."""
    if need(node, "referencedMemberDecl") not in fields:
        return False
    base = children(node)[0] if children(node) else {}
    while base.get("kind") in ("ImplicitCastExpr", "ParenExpr"):
        base = children(base)[0]
    return base.get("kind") == "CXXThisExpr"


def touches(tree, marks, fields):
    """(file, line, constructor or destructor, its name, what it touches, why) for each touch."""
    found = []
    where = Locator()

    def reference(node):
        """(id, kind, name) of the declaration an expression refers to, or None."""
        kind = node["kind"]
        if kind == "MemberExpr":
            return need(node, "referencedMemberDecl"), "member", need(node, "name")
        if kind == "DeclRefExpr":
            ref = need(node, "referencedDecl")
            return need(ref, "id"), need(ref, "kind"), need(ref, "name")
        return None

    # special: (what, name, whether in a member initialiser) of the member whose code this is.
    def visit(node, scope, special):
        at = where.node(node)
        kind = need(node, "kind")
        ref = reference(node) if special else None
        if ref:
            # A member initialiser sets up the new object, which no other thread sees yet: its own
            # fields are its to read.
            if ref[0] in marks and not (special[2] and kind == "MemberExpr" and own_field(node, fields)):
                found.append(at + special[:2] + marks[ref[0]])
            elif ref[1] == "FunctionDecl" and OPENAL.fullmatch(ref[2]):
                found.append(at + special[:2] + (ref[2], "is an OpenAL call"))
        inner = scope_name(node)
        inner = scope + [inner] if inner else scope
        for child in children(node):
            child_kind = need(child, "kind")
            if kind in SPECIAL:
                name = need(node, "name")
                owner = name.lstrip("~")
                full = "::".join(scope + ([name] if scope and scope[-1] == owner else [owner, name]))
                runs = not NOT_RUN.fullmatch(child_kind)
                visit(child, inner, (SPECIAL[kind], full, child_kind == "CXXCtorInitializer") if runs else None)
            elif special and kind in OWN_BODIES:
                visit(child, inner, None)
            else:
                visit(child, inner, special)

    visit(tree, [], None)
    return found


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    clang, args, source = sys.argv[1], sys.argv[2:-1], sys.argv[-1]
    # The walks recurse once a level of the tree: a long chain of operators is deep.
    sys.setrecursionlimit(20000)
    try:
        tree = syntax_tree(clang, args, source)
        found = touches(tree, *declarations(tree))
    except Unreadable as error:
        print(f"{source}: error: the OpenAL lock check could not read it: {error}", file=sys.stderr)
        return 2
    for file, line, special, name, what, why in sorted(set(found)):
        print(f"{file}:{line}: error: {special} {name} touches '{what}', which {why}: the lock check "
              "reads no constructor or destructor; do it in a method it calls", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
