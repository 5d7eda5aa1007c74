# SPDX-License-Identifier: MIT
"""The one-token mutants of a C++ source file.

Kinds, each a single change a slip of the hand could make:
- relational: < and <=, > and >=, == and != swapped;
- constant: the constant side of a comparison (a literal, or a name the
  sources declare constexpr) moved by one, up and down;
- logical: && and || swapped;
- plus-one: a "+ 1" or "- 1" (also "1 +") dropped.

Comments, strings, #include lines and template brackets are left alone;
#if conditions are code and are mutated.
"""

import re
from dataclasses import dataclass

TOKEN = re.compile(
    r"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|[uUL])?'(?:\\.|[^'\\\n])*')
  | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<name>[A-Za-z_]\w*)
  | (?P<punct><<=|>>=|->\*|\.\.\.|<=>|::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||[-+*/%&|^!~=<>?:;,.(){}\[\]#])
  | (?P<other>.)
    """,
    re.VERBOSE | re.DOTALL,
)

RELATIONAL = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
LOGICAL = {"&&": "||", "||": "&&"}
COMPARISONS = set(RELATIONAL)
# Tokens that end a comparison's operand: every operator that binds less
# tightly than a comparison, and the brackets and separators.
OPERAND_ENDS = COMPARISONS | {"&&", "||", "?", ":", ";", ",", ")", "]", "}", "=", "{", "(",
                              "[", "#", "|", "&", "^", "<<=", ">>=", "+=", "-=", "*=",
                              "/=", "%=", "&=", "|=", "^="}
CONSTANT_PARTS = {"*", "/", "%", "+", "-", "(", ")", "{", "}", "::"}
ONE = re.compile(r"1[uUlL]*$")
OPERAND_END_BEFORE_MINUS = {")", "]", "}"}
TIGHTER_THAN_ADDITION = {"*", "/", "%", ".", "->", "[", "(", "{", "::", "++", "--"}


@dataclass
class Token:
    kind: str
    text: str
    start: int
    end: int
    directive: str  # "" outside a preprocessor line, else its word: if, include...


def tokenize(text):
    """The tokens of text, but spaces and comments, each with the directive
    of the preprocessor line it stands on."""
    tokens = []
    directive = ""
    at_line_start = True
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        value = match.group()
        if kind == "space" or kind == "comment":
            newlines = value.count("\n")
            if newlines and not (directive and text[match.start() - 1] == "\\"):
                directive = ""
                at_line_start = True
            continue
        if value == "#" and at_line_start:
            directive = "#"
        elif directive == "#":
            directive = value
        tokens.append(Token(kind, value, match.start(), match.end(), directive))
        at_line_start = False
    return tokens


def constant_names(texts):
    """The names the sources declare as numeric or character constants."""
    names = set()
    for text in texts:
        for match in re.finditer(r"\bconstexpr\s+(?:unsigned\s+)?\w+\s+(\w+)\s*=", text):
            names.add(match.group(1))
    return names


def template_brackets(tokens):
    """The places of the < and > that open and close template arguments."""
    brackets = set()
    for i, token in enumerate(tokens):
        if token.text != "<" or i == 0 or tokens[i - 1].kind != "name":
            continue
        if tokens[i - 1].text == "operator":
            continue
        depth = 0
        parens = 0
        for j in range(i, len(tokens)):
            text = tokens[j].text
            if text == "<":
                depth += 1
            elif text in (">", ">>"):
                depth -= 2 if text == ">>" else 1
                if depth <= 0:
                    after = tokens[j + 1].text if j + 1 < len(tokens) else ";"
                    if depth == 0 and (tokens[i - 1].text == "template" or after in (
                            "(", "{", "::", ">", ",", ")", ";", "&", "*", "&&", "=")
                            or tokens[j + 1].kind == "name"):
                        brackets.update((i, j))
                    break
            elif text in ("(", "["):
                parens += 1
            elif text in (")", "]"):
                parens -= 1
                if parens < 0:
                    break
            elif text in (";", "{", "}", "&&", "||", "?") and parens == 0:
                break
            elif text in ("<=", ">=", "==", "!="):
                break
    return brackets


def template_type_names(tokens):
    """Names bound by template <typename X> or <class X>: X&& is a reference."""
    names = {"auto"}
    for i, token in enumerate(tokens[:-1]):
        if token.text in ("typename", "class") and tokens[i + 1].kind == "name":
            names.add(tokens[i + 1].text)
    return names


@dataclass
class Mutant:
    path: str
    line: int  # where the change is, counting from 1
    kind: str
    original: str  # the line as it stands, stripped
    mutated: str  # the line as the mutant has it, stripped
    text: str  # the whole mutated file

    def key(self):
        return f"{self.path}: {self.original} -> {self.mutated}"


def operand_after(tokens, i):
    """The tokens right of the comparison at i, up to the end of the operand."""
    depth = 0
    j = i + 1
    while j < len(tokens):
        text = tokens[j].text
        if text in ("(", "[", "{"):
            depth += 1
        elif text in (")", "]", "}"):
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and text in OPERAND_ENDS:
            break
        j += 1
    return i + 1, j


def operand_before(tokens, i):
    depth = 0
    j = i - 1
    while j >= 0:
        text = tokens[j].text
        if text in (")", "]", "}"):
            depth += 1
        elif text in ("(", "[", "{"):
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and (text in OPERAND_ENDS or text == "return"):
            break
        j -= 1
    return j + 1, i


def is_constant(tokens, start, end, constants):
    if start >= end:
        return False
    for at in range(start, end):
        token = tokens[at]
        if token.kind in ("number", "char") or tokens[at - 1].text == "sizeof":
            continue
        if token.kind == "name" and (token.text in constants or token.text in (
                "size_t", "uint64_t", "uint32_t", "unsigned", "sizeof")):
            continue
        if token.text in CONSTANT_PARTS:
            continue
        return False
    return any(t.kind in ("number", "char") or t.text in constants for t in tokens[start:end])


def is_one(tokens, start):
    """Whether a 1 starts at start: 1, 1u, size_t{1}, uint64_t{1}; its end."""
    token = tokens[start]
    if token.kind == "number" and ONE.match(token.text):
        return start + 1
    if (token.kind == "name" and start + 3 < len(tokens) and tokens[start + 1].text == "{"
            and ONE.match(tokens[start + 2].text) and tokens[start + 3].text == "}"):
        return start + 4
    return None


def moved_by_one(operand, text):
    """The operand one more and one less: a literal rewritten, else "+ 1", "- 1"."""
    literal = re.fullmatch(r"(0[xX][0-9a-fA-F]+|\d+)([uUlL]*)", text)
    if len(operand) == 1 and literal:
        digits, suffix = literal.groups()
        value = int(digits, 0)
        hexadecimal = digits[:2].lower() == "0x"
        for moved in (value + 1, value - 1):
            if moved < 0:
                yield f"-1{suffix}" if not suffix else f"{text} - 1"
            elif hexadecimal:
                yield f"0x{moved:0{len(digits) - 2}X}{suffix}"
            else:
                yield f"{moved}{suffix}"
        return
    if len(operand) > 1:
        text = f"({text})"
    yield f"{text} + 1"
    yield f"{text} - 1"


def ends_operand(token):
    return token.kind in ("name", "number", "char") or token.text in OPERAND_END_BEFORE_MINUS


def mutants(path, text, constants):
    tokens = tokenize(text)
    brackets = template_brackets(tokens)
    type_names = template_type_names(tokens)
    lines = text.split("\n")
    made = []
    seen = {}

    def make(kind, start, end, replacement):
        # start, end: character offsets in text
        mutated_text = text[:start] + replacement + text[end:]
        line = text.count("\n", 0, start) + 1
        last = line + text.count("\n", start, end)
        original = " ".join(l.strip() for l in lines[line - 1:last])
        mutated_lines = mutated_text.split("\n")
        mutated_last = last + replacement.count("\n") - text.count("\n", start, end)
        mutated = " ".join(l.strip() for l in mutated_lines[line - 1:mutated_last])
        mutant = Mutant(path, line, kind, original, mutated, mutated_text)
        key = mutant.key()
        # The same change twice in one line is told apart by its place.
        if key in seen:
            seen[key] += 1
            mutant.mutated += f"  [{seen[key]}]"
        else:
            seen[key] = 1
        made.append(mutant)

    for i, token in enumerate(tokens):
        if token.directive in ("include", "define", "error", "pragma", "line", "undef"):
            continue
        if token.directive and token.directive not in ("if", "elif"):
            continue
        if token.text in RELATIONAL and i not in brackets:
            if token.directive and "__has_include" in (t.text for t in tokens[max(0, i - 3):i]):
                continue
            make("relational", token.start, token.end, RELATIONAL[token.text])
            if token.directive:
                continue
            start, end = operand_after(tokens, i)
            if not is_constant(tokens, start, end, constants):
                start, end = operand_before(tokens, i)
                if not is_constant(tokens, start, end, constants):
                    continue
            begin, finish = tokens[start].start, tokens[end - 1].end
            for moved in moved_by_one(tokens[start:end], text[begin:finish]):
                make("constant", begin, finish, moved)
        elif token.text in LOGICAL:
            if token.text == "&&" and i > 0 and tokens[i - 1].text in type_names:
                continue
            make("logical", token.start, token.end, LOGICAL[token.text])
        elif token.text in ("+", "-") and not token.directive and i > 0 and i + 1 < len(tokens):
            # "x + 1", "x - 1": binary, and the 1 a whole term.
            one_end = is_one(tokens, i + 1)
            if (one_end is not None and ends_operand(tokens[i - 1])
                    and tokens[i - 1].text not in ("return",)
                    and (one_end >= len(tokens) or tokens[one_end].text not in TIGHTER_THAN_ADDITION)):
                make("plus-one", tokens[i - 1].end, tokens[one_end - 1].end, "")
        one_end = is_one(tokens, i) if not token.directive else None
        if (one_end is not None and one_end < len(tokens) and tokens[one_end].text == "+"
                and i > 0 and not ends_operand(tokens[i - 1])
                and tokens[i - 1].text not in TIGHTER_THAN_ADDITION - {"(", "{", "["}):
            # "1 + x": the 1 and its plus dropped.
            make("plus-one", token.start, tokens[one_end + 1].start, "")
    return made
