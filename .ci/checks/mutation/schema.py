# SPDX-License-Identifier: MIT
"""One file with every mutant of a source file in it, each chosen at run
time (mutant_switch.h), so that the mutation check builds every file once."""

import zlib


def file_key(path):
    """The number that names a file's mutants at run time."""
    return zlib.crc32(path.encode()) & 0x7FFFFFFF


def schema_of(path, text, chosen, bodies, modes):
    """The file with every mutant of chosen in it, each taken where
    TAZBEL_MUTANT(file, number) is true: (text, spans, left out), where
    spans lists (start, end, numbers, rank) for the stretches of the schema
    that belong to mutants, so that a compiler's complaint there names them:
    a switch (rank 0), a mutant's own text (1), a site as a whole (2)."""
    key = file_key(path)
    sites = sorted((m for m in chosen if m.site is not None),
                   key=lambda m: (m.site.start, -m.site.end, m.number))
    # Nest the sites: each holds the sites within it; one that crosses
    # another's edge is left out, to be compiled on its own.
    roots = []
    stack = []  # [start, end, [mutants], children]
    left_out = []
    for mutant in sites:
        s, e = mutant.site.start, mutant.site.end
        while stack and stack[-1][1] <= s:
            stack.pop()
        if stack and stack[-1][0] == s and stack[-1][1] == e:
            group = stack[-1][2]
            # A dropped ! and an expression cannot share a site: the one
            # leaves the ! out of what it compares, the other keeps it.
            forms = {m.site.form for m in group} | {mutant.site.form}
            if {"not", "expression"} <= forms:
                left_out.append(mutant)
            else:
                group.append(mutant)
            continue
        if stack and e > stack[-1][1]:
            left_out.append(mutant)
            continue
        node = [s, e, [mutant], []]
        (stack[-1][3] if stack else roots).append(node)
        stack.append(node)
    spans = []
    out = []
    position = [0]  # characters written

    def write(piece):
        out.append(piece)
        position[0] += len(piece)

    def switch(mutant):
        began = position[0]
        write(f"TAZBEL_MUTANT({key}, {mutant.number})")
        spans.append((began, position[0], [mutant.number], 0))

    def emit(start, end, nodes):
        at = start
        for node in nodes:
            write(text[at:node[0]])
            emit_node(node)
            at = node[1]
        write(text[at:end])

    def emit_node(node):
        s, e, group, children = node
        began = position[0]
        statements = [m for m in group if m.site.form == "statement"]
        conditions = [m for m in group if m.site.form == "condition"]
        nots = [m for m in group if m.site.form == "not"]
        expressions = [m for m in group if m.site.form == "expression"]
        for mutant in statements:
            write("{ if (!")
            switch(mutant)
            write(") { ")
        for mutant in conditions + nots:
            write("(static_cast<bool>(")
        for mutant in expressions:
            write("(")
            switch(mutant)
            write(" ? (")
            mark = position[0]
            write(mutant.site.replacement)
            spans.append((mark, position[0], [mutant.number], 1))
            write(") : ")
        # A statement's text stands as it is; an expression's in brackets.
        bracket = "" if statements else "("
        write(bracket)
        if nots:
            # The ! stays out: its operand alone, compared with the switch.
            bang = text.index("!", s)
            emit(bang + 1, e, children)
        else:
            emit(s, e, children)
        write(")" if bracket else "")
        for mutant in expressions:
            write(")")
        for mutant in reversed(nots):
            write(") == ")
            switch(mutant)
            write(")")
        for mutant in reversed(conditions):
            write(") != ")
            switch(mutant)
            write(")")
        for mutant in reversed(statements):
            write(" } }")
        spans.append((began, position[0], [m.number for m in group], 2))

    # A function with mutants stands twice: as it is, which every run but
    # its own mutants' takes at full speed, and with its mutants, in a
    # branch of its own ("twice"); or once, its mutants' switches in it
    # ("inline"), where the compiler refuses the first.
    at = 0
    for index, (start, end) in enumerate(bodies):
        inside = [n for n in roots if start <= n[0] and n[1] <= end]
        if not inside or modes.get(index, "twice") == "inline":
            continue
        emit(at, start, [n for n in roots if at <= n[0] and n[1] <= start])
        began = position[0]
        write(f" if (__builtin_expect(TAZBEL_FUNCTION({key}, {index}), 0)) {{")
        spans.append((began, position[0], [("function", index)], 3))
        copy = position[0]
        emit(start, end, inside)
        spans.append((copy, position[0], [("function", index)], 4))
        began = position[0]
        write("} else {")
        spans.append((began, position[0], [("function", index)], 3))
        write(text[start:end])
        write("} ")
        at = end
    emit(at, len(text), [n for n in roots if at <= n[0]])
    return "".join(out), spans, left_out
